#pragma once
// Tells when a level can no longer be finished, so the player is offered a
// retry instead of watching a dead end: a needed animal was lost below the
// world, or the pairs in love have come no nearer each other for a while
// although nothing else moves and nothing is left to shoot that could change
// it (an uncut rope, an unsprung switch, an unfired seesaw). Play control
// opens the fail window; the next arrow shot looks again.

#include <vector>

#include "platform/core/Component.h"

class Animal;
class Arrow;
class MTrigger;
class Rope;
class Seesaw;
namespace engine {
class Rigidbody2D;
}

class DeadEndWatch : public engine::Behaviour {
public:
    /// Seconds a pair may come no nearer before it counts as stuck.
    static constexpr float kStuckSeconds = 5.0f;
    /// Seconds a loss is shown before it is announced (the fall is seen first).
    static constexpr float kLostSeconds = 1.0f;

    void Start() override;
    void FixedUpdate() override;

    /// Why the level cannot be finished ("lost", "stuck"), or null while it can.
    const char* verdict() const { return mVerdict; }

private:
    struct Pair {
        engine::Handle<engine::GameObject> a, b;
        float nearest = 0.0f;  // the nearest the partners have come
        float since = 0.0f;    // seconds since they came nearer
    };
    void Look(float dt);
    bool SomethingElseMoves() const;
    bool SomethingLeftToShoot() const;
    Pair& Track(Animal& a, Animal& b);

    // What the level holds, taken once at its start (arrows come later and are looked up).
    std::vector<engine::Handle<Animal>> mAnimals;
    std::vector<engine::Handle<engine::Rigidbody2D>> mBodies;  // neither animals nor arrows
    std::vector<engine::Handle<Rope>> mRopes;
    std::vector<engine::Handle<Seesaw>> mSeesaws;
    std::vector<engine::Handle<MTrigger>> mSwitches;
    mutable std::vector<Arrow*> mArrows;  // reused: a look allocates nothing once warm
    std::vector<Pair> mPairs;
    int mStep = 0;
    int mArrowsSeen = 0;
    float mDeadFor = 0.0f;
    bool mAnnounced = false;
    const char* mVerdict = nullptr;
};
