#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the game the way quitting does: the run leaves its
// loop before the next frame, and everything the player keeps is written (progress, the
// recording, the window's place, the trace) before the process exits with 128 + the signal's
// number. A second one of the same signal takes its default action at once.
//
// Until the run arms them (once its script is read, before it opens anything) the signals keep
// their default action, so a start that waits for a script on stdin still ends at Ctrl-C.
// Only the executable installs the handlers; a run in a test process never sees a stop.

namespace host {

// Installs the handlers (the executable's main, before any thread starts).
void installStopSignals();
// From now on a stop signal ends the run instead of the process.
void armStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();

}  // namespace host
