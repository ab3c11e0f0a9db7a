/*
 * Defines the globals the screens share, with one function that writes them to a trace and one
 * that restores them.
 */
#include "game/app/GameValues.h"

#include "engine/StateWriter.h"

std::int32_t deviceCheck = 0;
std::int32_t LevelNo = 0;
std::int32_t GunNo = 0;
float FireDelay = 0.0f;
std::int32_t BulletVal = 0;
std::int32_t Hunt = 0;
bool ResultStatus = false;
const char* AppActivityClassName = "com/quorvane/pelagor/AppActivity";

void WriteSharedValues(engine::StateWriter& out) {
    out.field("deviceCheck", deviceCheck);
    out.field("LevelNo", LevelNo);
    out.field("GunNo", GunNo);
    out.field("FireDelay", FireDelay);
    out.field("BulletVal", BulletVal);
    out.field("Hunt", Hunt);
    out.field("ResultStatus", ResultStatus);
    out.field("AppActivityClassName", AppActivityClassName);
}

// Repeats the initialisers above by hand, so a new or changed global must be updated here too, and
// in `WriteSharedValues` if it should appear in the trace.
void ResetSharedValues() {
    deviceCheck = 0;
    LevelNo = 0;
    GunNo = 0;
    FireDelay = 0.0f;
    BulletVal = 0;
    Hunt = 0;
    ResultStatus = false;
    AppActivityClassName = "com/quorvane/pelagor/AppActivity";
}
