#include "game/hunt/Screen22.h"

#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/StateWriter.h"
#include "game/app/GameValues.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"

namespace {

// The two phase bounds of the infinite hunt, in seconds of running time.
constexpr int kPhaseTwoAfter = 120;
constexpr int kPhaseThreeAfter = 720;

const char* MilestoneText(int hunt) {
    switch (hunt) {
        case 50: return "You have killed 50 Sharks ...Welldone";
        case 100: return "You have killed 100 Sharks ...Superb";
        case 150: return "Now you are reach at 150 hunting score..Fantastic!!!!";
        case 200: return "Your hunting Score is now 200..Excellent..Great Progress!";
        default: return nullptr;
    }
}

}  // namespace

Screen22* Screen22::create() { return CreateScreen<Screen22>(); }

void Screen22::AfterListeners() {
    PlayOnce("beattentive2.mp3");
}

void Screen22::SetUpClock() { ElapsedTime = 0; }

int Screen22::SpawnPhase() const {
    if (ElapsedTime <= kPhaseTwoAfter) return 1;
    if (ElapsedTime <= kPhaseThreeAfter) return 2;
    return 3;
}

std::string Screen22::InitialTargetText() const { return "0/N"; }
std::string Screen22::InitialTimeText() const { return "Infinite"; }
std::string Screen22::TargetText() const { return std::to_string(Hunt) + "/N"; }

void Screen22::UpdateTimer() {
    TurnCompass();
    // Tested at every step, so a count that stays on a milestone is praised again each
    // second, and one passed between two steps is not praised at all.
    if (const char* text = MilestoneText(Hunt)) engine::showMessageBox(text, "Pelagor");
    progress::UpdateBestScore(progress::kLevelCount, Hunt);
    ElapsedTime = ElapsedTime + 1;
    if (ElapsedTime % 60 == 0) engine::logLine("Totat Minutes = %d", ElapsedTime / 60);
}

void Screen22::WriteClockMembers(engine::StateWriter& out) const { out.field("ElapsedTime", ElapsedTime); }
