#pragma once
// Puts every game singleton back to its first-use state (tests start clean;
// a new engine in the same process starts a new run).
void ResetGameSingletons();
