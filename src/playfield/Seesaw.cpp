/*
 * Reacts to the first collision with an object on the Stone layer: it stops the target's animator,
 * reports the touch, plays the sound and shake, and starts a coroutine that throws the target and
 * later restarts the animator.
 */
#include "playfield/Seesaw.h"

#include <cmath>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

#include "playfield/Fx.h"
#include "playfield/PropSupport.h"
#include "playfield/PropTouch.h"

using namespace engine;
using prop::AnimatorOf;
using prop::BodyOf;

void Seesaw::Start() { mRig = GetComponent<Rigidbody2D>(); }

void Seesaw::OnCollisionEnter2D(Collision2D& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != LayerMask::NameToLayer("Stone") || mIsTrigger) return;
    // Stays off until SetVelocity turns it on again about 1.1 seconds later, so the animation
    // doesn't compete with the throw.
    if (Component* anim = AnimatorOf(target.Get())) anim->SetEnabled(false);
    mIsTrigger = true;
    PropTouch::Report("Seesaw", gameObject(), "Stone");
    MusicManager::Instance().PlaySound(Audio::Seesaw);
    // The stone's own landing puffs the dust; the plank's slap adds to the jolt.
    Fx::Shake(0.12f);
    StartCoroutine(SetVelocity());
}

Routine Seesaw::SetVelocity() {
    co_await WaitForSeconds{0.1f};
    // The target is looked up afresh after each wait, so one whose handle has become empty is
    // skipped.
    if (auto* body = BodyOf(target)) body->SetVelocity({direction.x, direction.y});
    co_await WaitForSeconds{1.0f};
    if (Component* anim = AnimatorOf(target.Get())) anim->SetEnabled(true);
}
