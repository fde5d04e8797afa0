#pragma once
// Tells when a level can no longer be finished, so the player is offered a
// retry instead of watching a dead end: a needed animal was lost below the
// world, or a pair in love has come no nearer for a while although nothing
// else goes anywhere and nothing is left to shoot that could reach that pair.
// What is left to shoot is judged prop by prop: an uncut rope or an unsprung
// switch lets a body go, which can reach the pair when it is one of the two,
// or hangs above the ground they stand on between them (or a little beyond),
// or is a stone and some unfired seesaw would launch one of the two or
// something near them. A prop far away from a stuck pair changes nothing for
// it; a body jostled on the spot by the lovers' hops, or one that fell out of
// the world, goes nowhere. Play control opens the fail window; the next arrow
// shot looks again.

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
    /// Where the two partners stand: the ground between them and a little beyond.
    struct Span {
        const engine::GameObject* a = nullptr;
        const engine::GameObject* b = nullptr;
        float left = 0, right = 0, bottom = 0;
    };
    void Look(float dt);
    /// Whether a body other than animals and arrows went somewhere since the last look.
    bool SomethingElseMoves();
    /// Where every body stands now is where it rests: from here on, going somewhere is measured.
    void Settle();
    /// Whether a prop still to be shot could reach the pair.
    bool SomethingLeftFor(const Span& pair) const;
    /// Whether `body`, let go, could reach the pair (`viaSeesaw`: also through a seesaw it may fire).
    bool CouldReach(const engine::GameObject& body, const Span& pair, bool viaSeesaw) const;
    static bool Near(const engine::GameObject& body, const Span& pair);
    Pair& Track(Animal& a, Animal& b);

    // What the level holds, taken once at its start (arrows come later and are looked up).
    std::vector<engine::Handle<Animal>> mAnimals;
    std::vector<engine::Handle<engine::Rigidbody2D>> mBodies;  // neither animals nor arrows
    struct Rest {
        float x = 0, y = 0, angle = 0;   // where the body stood at the last shot
        float farthest = 0, turned = 0;  // the farthest it has gone and turned since
    };
    std::vector<Rest> mRest;  // one for each of mBodies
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
