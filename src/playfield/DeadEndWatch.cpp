#include "playfield/DeadEndWatch.h"

#include <algorithm>
#include <cmath>

#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/MTrigger.h"
#include "playfield/PropSupport.h"
#include "playfield/Rope.h"
#include "playfield/Seesaw.h"
#include "playfield/WorldEdges.h"

using namespace engine;

namespace {
constexpr int kLookEvery = 10;      // physics steps between looks (0.2 s)
constexpr float kNearer = 0.1f;     // world units that count as coming nearer
constexpr float kWent = 0.3f;       // world units a body must go to count as going somewhere
constexpr float kTurned = 15.0f;    // degrees a body must turn to count as going somewhere
constexpr float kReach = 2.0f;      // world units beyond a pair a body let go may still reach
constexpr float kBelowFeet = 1.0f;  // world units under the lower partner that still count

GameObject* LevelRoot(const GameObject& self) {
    Transform* p = self.transform().parent();
    return p ? &p->gameObject() : nullptr;
}
}  // namespace

namespace {
template <class T>
void Take(const GameObject& root, std::vector<Handle<T>>& into) {
    std::vector<T*> found;
    root.GetComponentsInChildren<T>(found);
    for (T* t : found) into.emplace_back(t);
}
}  // namespace

void DeadEndWatch::Start() {
    GameObject* root = LevelRoot(gameObject());
    if (!root) return;
    Take(*root, mAnimals);
    Take(*root, mRopes);
    Take(*root, mSeesaws);
    Take(*root, mSwitches);
    std::vector<Rigidbody2D*> bodies;
    root->GetComponentsInChildren<Rigidbody2D>(bodies);
    // A rope's segments are left out: what a rope holds moves with it, and
    // a loose segment kicked about by the lovers changes nothing.
    for (Rigidbody2D* b : bodies) {
        const Transform* parent = b->transform().parent();
        if (b->GetComponent<Animal>() || b->GetComponent<Arrow>() ||
            (parent && parent->gameObject().GetComponent<Rope>()))
            continue;
        mBodies.emplace_back(b);
    }
    mRest.resize(mBodies.size());
    Settle();
    mArrows.reserve(64);
    mPairs.reserve(4);
}

void DeadEndWatch::FixedUpdate() {
    if (++mStep % kLookEvery != 0) return;
    Look(Time::fixedDeltaTime() * kLookEvery);
}

DeadEndWatch::Pair& DeadEndWatch::Track(Animal& a, Animal& b) {
    GameObject* x = &a.gameObject();
    GameObject* y = &b.gameObject();
    if (y < x) std::swap(x, y);
    for (Pair& p : mPairs)
        if (p.a.Get() == x && p.b.Get() == y) return p;
    Pair p;
    p.a = x;
    p.b = y;
    p.nearest = Vec3::Distance(x->transform().position(), y->transform().position());
    mPairs.push_back(p);
    return mPairs.back();
}

void DeadEndWatch::Look(float dt) {
    GameControl& control = GameControl::Instance();
    if (control.levelPassed()) return;
    // A new arrow may have changed everything: look afresh.
    if (control.arrowsUsed() != mArrowsSeen) {
        mArrowsSeen = control.arrowsUsed();
        Settle();
        for (Pair& p : mPairs) p.since = 0.0f;
        if (mAnnounced) {
            mAnnounced = false;
            for (auto& a : mAnimals)
                if (a && !a->lost()) a->Halt(false);
        }
    }
    const bool still = !SomethingElseMoves();
    int free = 0, walking = 0;
    bool anyLost = false, anyStuck = false;
    for (auto& h : mAnimals) {
        Animal* a = h.Get();
        if (!a) continue;
        if (a->lost()) {
            anyLost = true;
            continue;
        }
        if (a->state == AnimalState::MatchEnd) continue;
        if (a->state != AnimalState::Match) {
            ++free;
            continue;
        }
        Transform* partnerNode = a->matchTrans();
        Animal* partner = partnerNode ? partnerNode->gameObject().GetComponent<Animal>() : nullptr;
        if (!partner || partner->lost() || partner->state == AnimalState::MatchEnd) continue;  // a broken pair
        if (&a->gameObject() > &partner->gameObject()) continue;                               // each pair once
        Pair& p = Track(*a, *partner);
        const Vec3 pa = a->transform().position(), pb = partner->transform().position();
        const float d = Vec3::Distance(pa, pb);
        Span span;
        span.a = &a->gameObject();
        span.b = &partner->gameObject();
        span.left = std::min(pa.x, pb.x) - kReach;
        span.right = std::max(pa.x, pb.x) + kReach;
        span.bottom = std::min(pa.y, pb.y) - kBelowFeet;
        if (d < p.nearest - kNearer) {
            p.nearest = d;
            p.since = 0.0f;
        } else if (still && !SomethingLeftFor(span)) {
            p.since += dt;
        } else {
            p.since = 0.0f;
        }
        if (p.since >= kStuckSeconds)
            anyStuck = true;
        else
            ++walking;
    }
    const int target = LevelManager::Instance().GetLevelTargetCount();
    const int possible = control.matchNum() / 2 + walking + free / 2;
    // A level short of animals from the start (a broken template) is not a dead end of play.
    if (possible >= target || (!anyLost && !anyStuck)) {
        mDeadFor = 0.0f;
        mVerdict = nullptr;
        return;
    }
    mVerdict = anyLost ? "lost" : "stuck";
    mDeadFor += dt;
    // A stuck verdict has waited its seconds already; a loss is seen falling first.
    if (mAnnounced || (anyLost && mDeadFor < kLostSeconds)) return;
    mAnnounced = true;
    // Nobody walks on toward a partner who can never be reached: the footsteps stop.
    for (auto& a : mAnimals)
        if (a && a->state == AnimalState::Match) a->Halt(true);
    control.LevelDeadEnd(mVerdict);
}

void DeadEndWatch::Settle() {
    for (std::size_t i = 0; i < mBodies.size(); ++i)
        if (const Rigidbody2D* b = mBodies[i].Get())
            mRest[i] = {b->position().x, b->position().y, b->rotation(), 0.0f, 0.0f};
}

bool DeadEndWatch::SomethingElseMoves() {
    GameObject* root = LevelRoot(gameObject());
    if (!root) return false;
    auto moving = [](const Arrow& a) {
        return !a.mStop && (a.state() == Arrow::State::Flying || a.state() == Arrow::State::Bounced);
    };
    if (const PhysicsScene2D* physics = Physics2D::Scene()) {
        // An arrow in flight is a body in the physics (one that missed, stuck or fades has
        // none): the bodies are looked at, not every arrow the level keeps.
        for (const Rigidbody2D* b : physics->bodies()) {
            const Arrow* a = b->GetComponent<Arrow>();
            if (a && moving(*a) && b->transform().IsChildOf(root->transform())) return true;
        }
    } else {
        mArrows.clear();
        root->GetComponentsInChildren<Arrow>(mArrows);
        for (const Arrow* a : mArrows)
            if (moving(*a)) return true;
    }
    // A body goes somewhere when it gets farther from where it stood at the
    // last shot than it has been so far: a crate rocked on the spot by the
    // lovers' hops goes nowhere, nor does anything that fell out of the world.
    bool moved = false;
    for (std::size_t i = 0; i < mBodies.size(); ++i) {
        const Rigidbody2D* b = mBodies[i].Get();
        if (!b || b->bodyType() != RigidbodyType2D::Dynamic) continue;
        const Vec2 at = b->position();
        if (at.y < WorldEdges::kLostBelow) continue;
        Rest& r = mRest[i];
        const float went = std::hypot(at.x - r.x, at.y - r.y);
        const float turned = std::fabs(b->rotation() - r.angle);
        if (went > r.farthest + kWent) {
            r.farthest = went;
            moved = true;
        }
        if (turned > r.turned + kTurned) {
            r.turned = turned;
            moved = true;
        }
    }
    return moved;
}

bool DeadEndWatch::Near(const GameObject& body, const Span& pair) {
    if (&body == pair.a || &body == pair.b) return true;
    const Vec3 p = body.transform().position();
    return p.x >= pair.left && p.x <= pair.right && p.y >= pair.bottom;
}

bool DeadEndWatch::CouldReach(const GameObject& body, const Span& pair, bool viaSeesaw) const {
    if (Near(body, pair)) return true;
    // A stone let go may fire a seesaw, which launches its target wherever it is.
    if (!viaSeesaw || body.layer() != LayerMask::NameToLayer("Stone")) return false;
    for (const auto& s : mSeesaws)
        if (s && !s->mIsTrigger && s->target && Near(*s->target.Get(), pair)) return true;
    return false;
}

bool DeadEndWatch::SomethingLeftFor(const Span& pair) const {
    for (const auto& r : mRopes)
        if (r && !r->Cut() && r->EndPos && CouldReach(*r->EndPos.Get(), pair, true)) return true;
    for (const auto& m : mSwitches) {
        if (!m) continue;
        for (const auto& t : m->Triggers)
            if (const Rigidbody2D* body = prop::BodyOf(t);
                body && body->bodyType() != RigidbodyType2D::Dynamic && CouldReach(*t.Get(), pair, true))
                return true;
    }
    return false;
}
