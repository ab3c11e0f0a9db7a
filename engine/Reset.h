#pragma once
// Puts the engine's process-wide state back as a fresh process has it, so the game can run
// again in the same process: the host's runner calls it when a run ends, and every in-process
// test fixture when it sets up and tears down.
//
// Reset: the director (scenes, timers, actions, listeners, texture cache, GL view, the
// scene-started listener; running and not paused, the next step as it would be), the
// autorelease pool, the message boxes, the music state, the device accelerometer (off) and the
// random source (the system's). With `Backends::Null`, every seam also goes back to its null
// backend (installNullPlatform).
//
// Left to their owners: the store (the runner closes it once the game is gone), the trace
// sink and the log sinks (whoever added one removes it), and the resource root (every run
// sets its own). Call it on the render thread, between frames.

namespace engine {

enum class Backends {
    Keep,  // the installed backends stay (the headless runner's offscreen renderer serves the next run)
    Null,  // back to the null backends
};

void resetForNextRun(Backends backends);

}  // namespace engine
