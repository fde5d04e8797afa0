#include "playfield/DeadEndWatch.h"

#include <algorithm>
#include <cmath>

#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/MTrigger.h"
#include "playfield/PropSupport.h"
#include "playfield/Rope.h"
#include "playfield/Seesaw.h"

using namespace engine;

namespace {
constexpr int kLookEvery = 10;             // physics steps between looks (0.2 s)
constexpr float kNearer = 0.1f;            // world units that count as coming nearer
constexpr float kStill = 0.2f;             // world units per second below which a body rests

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
    for (Rigidbody2D* b : bodies)
        if (!b->GetComponent<Animal>() && !b->GetComponent<Arrow>()) mBodies.emplace_back(b);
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
        for (Pair& p : mPairs) p.since = 0.0f;
        if (mAnnounced) {
            mAnnounced = false;
            for (auto& a : mAnimals)
                if (a && !a->lost()) a->Halt(false);
        }
    }
    const bool quiet = !SomethingElseMoves() && !SomethingLeftToShoot();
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
        if (&a->gameObject() > &partner->gameObject()) continue;  // each pair once
        Pair& p = Track(*a, *partner);
        const float d = Vec3::Distance(a->transform().position(), partner->transform().position());
        if (d < p.nearest - kNearer) {
            p.nearest = d;
            p.since = 0.0f;
        } else if (quiet) {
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

bool DeadEndWatch::SomethingElseMoves() const {
    GameObject* root = LevelRoot(gameObject());
    if (!root) return false;
    mArrows.clear();
    root->GetComponentsInChildren<Arrow>(mArrows);
    for (const Arrow* a : mArrows)
        if (!a->mStop && (a->state() == Arrow::State::Flying || a->state() == Arrow::State::Bounced)) return true;
    for (const auto& h : mBodies) {
        const Rigidbody2D* b = h.Get();
        if (!b || b->bodyType() != RigidbodyType2D::Dynamic) continue;
        if (b->velocity().Magnitude() > kStill || std::fabs(b->angularVelocity()) > 20.0f) return true;
    }
    return false;
}

bool DeadEndWatch::SomethingLeftToShoot() const {
    for (const auto& r : mRopes)
        if (r && !r->Cut()) return true;
    for (const auto& s : mSeesaws)
        if (s && !s->mIsTrigger) return true;
    for (const auto& m : mSwitches) {
        if (!m) continue;
        for (const auto& t : m->Triggers)
            if (const Rigidbody2D* body = prop::BodyOf(t); body && body->bodyType() != RigidbodyType2D::Dynamic)
                return true;
    }
    return false;
}
