#pragma once
// The beats of the celebration after a kiss, in seconds: the heart flying to
// the bar, the baby shown and sent after it, and the pass. Together they keep
// a level's last kiss at most 2.5 s from its success card (1.5 s when the
// last pair makes a baby, 1.15 s when it makes none).

namespace Celebration {

/// The heart pops in over the kiss ...
constexpr float kHeartPop = 0.35f;
/// ... waits this long where it popped ...
constexpr float kHeartWait = 0.25f;
/// ... and flies into its slot of the heart bar in this time; its arrival runs the pair's baby step.
constexpr float kHeartFlight = 0.55f;
/// The baby moves from the kiss to where everyone sees it ...
constexpr float kBabyMove = 0.4f;
/// ... stays there this long ...
constexpr float kBabyHold = 0.35f;
/// ... then shrinks into the heart bar in this time, and its step is over.
constexpr float kBabyShrink = 0.45f;
/// The pass check after the last step of the queue.
constexpr float kPassCheckDelay = 0.25f;
/// The baby of the pair that completes the level: the card opens this long
/// after it has arrived where everyone sees it (the card shows it again).
constexpr float kLastBabyHold = 0.3f;

}  // namespace Celebration
