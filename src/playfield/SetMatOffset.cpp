/*
 * Moves the mesh material's texture offset a little each frame, through the material pointer that
 * Start caches; without a MeshRenderer, Update does nothing.
 */
#include "playfield/SetMatOffset.h"

#include <cmath>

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

using namespace engine;
using prop::AnimatorOf;
using prop::BodyOf;

void SetMatOffset::Start() {
    if (auto* mesh = GetComponent<MeshRenderer>()) mat = &mesh->material();
}

void SetMatOffset::Update() {
    if (!mat) return;
    // Scaled by frame time, so speed doesn't depend on frame rate: at 0.05, a 0.02 second frame
    // adds 0.001.
    const float step = Time::deltaTime() * time;
    mat->SetTextureOffset("_MainTex", mat->GetTextureOffset("_MainTex") + Vec2{step, step});
}
