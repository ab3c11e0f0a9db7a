#pragma once
// The script's `state` command: one trace line (kind "state") with the screen shown (the
// incoming one during a transition), whether the director is paused, the game's shared values
// and the screen's own members.

namespace host {

void traceGameState();

}  // namespace host
