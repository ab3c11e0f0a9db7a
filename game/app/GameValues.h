#pragma once
// The shared game values: process-wide plain globals through which the screens hand
// information to each other. None is saved; the durable counterparts live in the store
// (SavedProgress.h). All are touched on the render thread only.

#include <cstdint>

namespace engine {
class StateWriter;
}

// Device class from the window size at launch: 5 for 568x320, 320x568, 640x1136 and 1136x640;
// 4 for 960x640 (that orientation only); otherwise 0. Only 5 changes behaviour.
extern std::int32_t deviceCheck;
// Level being played: 1 to 21 a levelled hunt, 22 the infinite hunt.
extern std::int32_t LevelNo;
// Gun chosen on the gun selection, 1 to 4 (0 before any choice).
extern std::int32_t GunNo;
// Seconds during which a hunt ignores touches after a shot: 1.2, 0.8, 0.6, 0.3 for guns 1–4.
extern float FireDelay;
// Bullets in the magazine, 0 to 15: the working copy of "CCC_Bullet1".
extern std::int32_t BulletVal;
// Sharks hit in the current hunt.
extern std::int32_t Hunt;
// Outcome of the last levelled hunt: true = completed.
extern bool ResultStatus;
// Class path of the Java activity the bridge calls.
extern const char* AppActivityClassName;

// Writes every shared value by its name into the open object of `out` (the `state` trace).
void WriteSharedValues(engine::StateWriter& out);
// Back to the initial values (tests; a process starts with them).
void ResetSharedValues();
