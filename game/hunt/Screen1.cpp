#include "game/hunt/Screen1.h"

#include <cstdint>
#include <cstdio>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"

namespace {

// Clock start, target, phase-two offset, phase-three offset of levels 1 to 21. Level 3 starts
// at 100 and level 18's phase-three offset is 921: both are the game's own tuning.
constexpr Screen1::LevelRow kLevels[21] = {
    {31, 6, 15, 30},
    {61, 14, 20, 40},
    {100, 25, 25, 75},
    {181, 45, 30, 140},
    {241, 60, 30, 200},
    {291, 75, 45, 200},
    {361, 90, 20, 260},
    {401, 105, 25, 320},
    {451, 120, 30, 380},
    {541, 135, 35, 440},
    {601, 150, 35, 500},
    {661, 165, 35, 560},
    {721, 180, 35, 620},
    {781, 195, 30, 680},
    {841, 210, 35, 740},
    {901, 225, 45, 800},
    {961, 240, 40, 860},
    {1021, 255, 50, 921},
    {1081, 270, 45, 960},
    {1141, 285, 45, 1020},
    {1201, 300, 60, 1080},
};

}  // namespace

Screen1* Screen1::create() { return CreateScreen<Screen1>(); }

const Screen1::LevelRow& Screen1::RowForLevel(int level) {
    if (level < 1) level = 1;
    if (level > 21) level = 21;
    return kLevels[level - 1];
}

void Screen1::SetUpClock() {
    // A level outside the table plays its nearest row rather than having no target, which
    // would win the hunt in its first frame. LevelNo itself is left as it is.
    const LevelRow& row = RowForLevel(LevelNo);
    TimeLeft = row.clockStart;
    Target = row.target;
    PhaseTwoTime = row.clockStart - row.phaseTwoOffset;
    PhaseThreeTime = row.clockStart - row.phaseThreeOffset;
}

int Screen1::SpawnPhase() const {
    if (TimeLeft >= PhaseTwoTime) return 1;
    if (TimeLeft >= PhaseThreeTime) return 2;
    return 3;
}

std::string Screen1::InitialTargetText() const { return "0/" + std::to_string(Target); }
std::string Screen1::InitialTimeText() const { return ""; }
std::string Screen1::TargetText() const { return std::to_string(Hunt) + "/" + std::to_string(Target); }

void Screen1::StartGame() {
    // The director's first step after a resume is 0 s long, so from here on the levelled
    // hunt's timers and actions run one frame behind the wall clock. That frame is part of
    // the game's timing and is kept.
    engine::Director* director = engine::Director::getInstance();
    director->pause();
    director->resume();
    PlayOnce("beattentive2.mp3");
    HuntScreen::StartGame();
}

void Screen1::UpdateTimer() {
    TurnCompass();
    if (TimeLeft > 0) {
        TimeLeft = TimeLeft - 1;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", TimeLeft / 60, TimeLeft % 60);
        TimeLabel->setString(text);
        return;
    }
    ResultStatus = false;
    unschedule("UpdateTimer");
    StopSpawning();
    scheduleOnce(
        "ChangeScene", [this](float) { ChangeScene(); }, 0.5f);
    PlayOnce("yourtimeisup1.mp3");
}

void Screen1::SniperUpdateCheck() {
    if (Hunt >= Target) {
        TouchEnable(false);
        ResultStatus = true;
        unschedule("SniperUpdateCheck");
        unschedule("UpdateTimer");
        StopSpawning();
        // After a time-up this key is already pending; scheduling it again keeps its time,
        // so the result screen still opens once, when the time-up said.
        scheduleOnce(
            "ChangeScene", [this](float) { ChangeScene(); }, 0.5f);
        PlayOnce("NewLevel.mp3");
        if (LevelNo >= 1 && LevelNo <= 21) progress::UpdateBestScore(LevelNo, Hunt);
        // The level reached only rises. A tampered level of 2147483647 wraps round, as the
        // total score's sum does, rather than overflowing, and the store keeps the higher one.
        engine::store().raiseInt(progress::kLevel,
                                 static_cast<std::int32_t>(static_cast<std::uint32_t>(LevelNo) + 1u));
    }
    AimStep();
}

void Screen1::ChangeScene() {
    engine::Device::setAccelerometerEnabled(false);
    SceneManager::OnRingAlert();
}

void Screen1::WriteClockMembers(engine::StateWriter& out) const {
    out.field("TimeLeft", TimeLeft);
    out.field("PhaseTwoTime", PhaseTwoTime);
    out.field("PhaseThreeTime", PhaseThreeTime);
    out.field("Target", Target);
}
