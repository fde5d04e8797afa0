/*
 * Builds a rope as a chain of hinged segments and parts it where an arrow passes. Start moves the
 * rope to StartPos, removes old children and creates the segments, each hinged to the one before
 * it, with EndPos hinged to the last. A cut disables the touched segment's own hinge, so the chain
 * opens between that segment and its predecessor, or StartPos for the first.
 */
#include "playfield/Rope.h"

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

using namespace engine;
using prop::AnimatorOf;
using prop::BodyOf;

void Rope::Start() {
    if (StartPos) transform().SetPosition(StartPos->transform().position());
    if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->SetEnabled(false);
    ClearAll();
    CreateRope();
}

void Rope::ClearAll() {
    // Counts down because each immediate destruction shortens the child list.
    for (int i = transform().childCount() - 1; i >= 0; --i) DestroyImmediate(&transform().GetChild(i)->gameObject());
    ropes.clear();
}

void Rope::CreateRope() {
    if (!StartPos || !EndPos) return;
    const Vec3 a = StartPos->transform().position(), b = EndPos->transform().position();
    const float dist = Vec3::Distance(a, b);
    const Vec3 n = (b - a).Normalized();
    // Rounded up: a distance of 1.0 at a Rate of 0.3 gives 4 segments, at 0, 0.3, 0.6 and 0.9.
    // Coinciding ends give none.
    const int count = static_cast<int>(std::ceil(dist / Rate));
    const Vec3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        GameObject* seg = Instantiate(LoadResUrl::Rope, &transform());
        if (!seg) return;  // the segment template is missing (logged)
        seg->transform().SetPosition(n * (static_cast<float>(i) * Rate) + origin);
        seg->transform().SetUp(n);
        ropes.emplace_back(seg);
        if (auto* c = seg->GetComponent<Collider2D>()) c->SetIsTrigger(IsTrigger);
    }
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        auto* joint = ropes[i]->GetComponent<HingeJoint2D>();
        if (!joint) continue;
        if (i == 0) {
            joint->SetConnectedBody(BodyOf(StartPos));
            joint->SetUseLimits(false);
        } else {
            // Local up points towards EndPos, so the negative y puts the hinge on the side of the
            // previous segment; 0.15 is half the default Rate.
            joint->SetAnchor({0, -0.15f});
            joint->SetConnectedBody(BodyOf(ropes[i - 1]));
        }
    }
    auto* end = EndPos->GetComponent<HingeJoint2D>();
    if (!end) end = EndPos->AddComponent<HingeJoint2D>();
    if (!ropes.empty()) end->SetConnectedBody(BodyOf(ropes.back()));
    // Holds EndPos still until OncollisionRope makes its body dynamic again.
    if (IsKinematic)
        if (auto* body = BodyOf(EndPos)) body->SetBodyType(RigidbodyType2D::Kinematic);
}

void Rope::OncollisionRope(Transform& rope) {
    if (IsKinematic)
        if (auto* body = BodyOf(EndPos)) body->SetBodyType(RigidbodyType2D::Dynamic);
    for (auto& seg : ropes)
        if (auto* body = BodyOf(seg)) body->SetMass(0.1f);
    if (auto* joint = rope.gameObject().GetComponent<HingeJoint2D>()) {
        // Only a joint that still holds makes the snap: an arrow crossing
        // segments already parted is silent.
        if (joint->enabled() && (mLastSnap < 0.0f || Time::time() - mLastSnap > 0.3f)) {
            mLastSnap = Time::time();
            MusicManager::Instance().PlaySound(Audio::RopeCut);
        }
        // Must read the joint before the next line disables it; once set, the flag stays set.
        mCut = mCut || joint->enabled();
        joint->SetEnabled(false);
    }
    if (Transform* first = transform().GetChild(0))
        if (auto* joint = first->gameObject().GetComponent<HingeJoint2D>()) joint->SetUseLimits(false);
    if (EndPos) {
        if (auto* joint = EndPos->GetComponent<HingeJoint2D>()) {
            joint->SetUseLimits(false);
            // With IsFall, a cut anywhere also frees EndPos from the last segment.
            if (IsFall) joint->SetEnabled(false);
        }
    }
}
