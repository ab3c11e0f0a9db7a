#pragma once
// The levelled hunt, levels 1 to 21: kill `Target` sharks before `TimeLeft` runs out. A won
// or lost hunt opens the result screen half a second after it ends.

#include "game/hunt/HuntScreen.h"

class Screen1 : public HuntScreen {
public:
    static Screen1* create();  // autoreleased; nullptr if the layer cannot initialise
    const char* typeName() const override { return "Screen1"; }

    void StartGame() override;
    void UpdateTimer() override;        // compass, clock label, time-up
    void SniperUpdateCheck() override;  // win test, then the aiming step
    void ChangeScene();                 // to the result screen

    // One row of the level table.
    struct LevelRow {
        int clockStart;
        int target;
        int phaseTwoOffset;
        int phaseThreeOffset;
    };
    // The row a level plays: levels outside 1..21 play the nearest row.
    static const LevelRow& RowForLevel(int level);

    int TimeLeft = 0;
    int PhaseTwoTime = 0;
    int PhaseThreeTime = 0;
    int Target = 0;

    Screen1() = default;

protected:
    void SetUpClock() override;
    int SpawnPhase() const override;
    std::string InitialTargetText() const override;
    std::string InitialTimeText() const override;
    std::string TargetText() const override;
    void WriteClockMembers(engine::StateWriter& out) const override;
};
