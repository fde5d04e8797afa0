/*
 * When an arrow enters this trigger, the bodies listed in Triggers become dynamic, so physics
 * starts to move them. Objects on other layers are ignored.
 */
#include "playfield/MTrigger.h"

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

#include "playfield/PropSupport.h"
#include "playfield/PropTouch.h"

using namespace engine;
using prop::AnimatorOf;
using prop::BodyOf;

void MTrigger::OnTriggerEnter2D(Collider2D& other) {
    if (other.gameObject().layer() != LayerMask::NameToLayer("Arrow")) return;
    PropTouch::Report("MTrigger", gameObject(), "Arrow");
    bool released = false;
    for (auto& t : Triggers)
        if (auto* body = BodyOf(t)) {
            // The old body type has to be read before the next line overwrites it. One body that
            // was not yet dynamic is enough to set the flag, and entries without a body are
            // skipped.
            released = released || body->bodyType() != RigidbodyType2D::Dynamic;
            body->SetBodyType(RigidbodyType2D::Dynamic);
        }
    // The latch sounds when it lets something go, not for every later arrow.
    if (released) MusicManager::Instance().PlaySound(Audio::Switch);
}
