#pragma once
// The infinite hunt, level 22: no clock limit and no target. It counts the seconds spent,
// praises 50, 100, 150 and 200 kills, and saves its best count every second. The only way
// out is the back button.

#include "game/hunt/HuntScreen.h"

class Screen22 : public HuntScreen {
public:
    static Screen22* create();  // autoreleased; nullptr if the layer cannot initialise
    const char* typeName() const override { return "Screen22"; }

    void UpdateTimer() override;  // compass, milestones, best score, elapsed seconds

    int ElapsedTime = 0;

    Screen22() = default;

protected:
    void SetUpClock() override;
    void AfterListeners() override;
    int SpawnPhase() const override;
    std::string InitialTargetText() const override;
    std::string InitialTimeText() const override;
    std::string TargetText() const override;
    void WriteClockMembers(engine::StateWriter& out) const override;
};
