#pragma once
// SIGTERM and SIGINT for runs without a window. SDL turns both into a quit
// event, which only a window's event loop reads; a headless run (autoplay, a
// script, CI, `timeout`, a service manager) takes them here instead and ends
// after the frame it is in, saving as it always does.

namespace engine {

/// Takes SIGTERM and SIGINT from now on (and keeps SDL from taking them when it
/// starts later). The first one is only noted; a second one ends the process
/// at once, as if nothing had caught the first.
void CatchStopSignals();
/// The signal that asked the run to stop (SIGTERM or SIGINT), 0 while none has.
int StopSignal();
/// The signal's name ("SIGTERM"), for the line that says why the run ended.
const char* StopSignalName(int signal);

}  // namespace engine
