/*
 * Reports an arrow that enters a rope knot's trigger and ignores objects on other layers. The
 * report carries the knot itself, not the arrow, as the touched object; neither of them is changed
 * here.
 */
#include "playfield/Jiedian.h"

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
#include "playfield/PropTouch.h"

using namespace engine;
using prop::AnimatorOf;
using prop::BodyOf;

void Jiedian::OnTriggerEnter2D(Collider2D& other) {
    // Knots only tell arrows apart; they do nothing with them.
    if (other.gameObject().layer() == LayerMask::NameToLayer("Arrow"))
        PropTouch::Report("Jiedian", gameObject(), "Arrow");
}
