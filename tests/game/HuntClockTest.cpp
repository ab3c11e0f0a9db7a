// The levelled hunt's clock, outcome, back button and pause, in-process.

#include <functional>

#include "engine/Label.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "game/hunt/Screen1.h"
#include "tests/game/HuntTestFixture.h"

using engine::Vec2;

namespace {

// Lets the tests measure events in frames, 60 to the second, so an expected delay of half a second
// reads as 30. The tolerances of a few frames allow for the frame in which a timer happens to
// fire.
class HuntClockTest : public hunt_test::HuntTest {
protected:
    // Steps until `done` holds; the number of frames that took, or -1 after `limit`.
    int stepUntil(const std::function<bool()>& done, int limit) {
        // The condition is tested before the first step, so one that already holds gives 0 and the
        // result equals the number of steps made.
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            step();
        }
        // No real count is negative, so a caller can check with ASSERT_GE(..., 0) that the event
        // came in time.
        return -1;
    }
    // The transition counts as the result screen, because while it runs it is the running scene
    // and RingAlert is not yet. The tests thus time the start of the change, not its end.
    bool resultScreenUp() const {
        engine::Scene* scene = running();
        if (!scene) return false;
        if (std::string(scene->typeName()) == "TransitionMoveInL") return true;
        return std::string(runningScreen()) == "RingAlert";
    }
    // Keeps the water empty so that no shark wanders under the zone.
    void noSharks(Screen1* hunt) {
        // This stops new arrivals and nothing else; whatever is already in the water stays there.
        hunt->unschedule("AddFishesLeft");
        hunt->unschedule("AddFishesRight");
    }
};

}  // namespace

// Follows a lost hunt from opening to result screen: about 60 frames until the clock shows 00:30,
// 30 seconds down to 00:00, one more second until the time-up sound, then 30 frames. That is some
// 32.5 seconds in all.
TEST_F(HuntClockTest, LevelOneRunsOutOfTimeAndOpensTheResultScreenHalfASecondLater) {
    Screen1* hunt = open<Screen1>(1);
    const int first = stepUntil([&] { return hunt->TimeLabel->string() == "00:30"; }, 200);
    EXPECT_NEAR(first, 60, 2);
    const int zero = stepUntil([&] { return hunt->TimeLabel->string() == "00:00"; }, 40 * 60);
    // Added to the first wait so that the time counts from the opening: 1 + 30 seconds = 31 * 60 =
    // 1860 frames.
    EXPECT_NEAR(first + zero, 31 * 60, 3);
    const int up = stepUntil([&] { return played("yourtimeisup1.mp3"); }, 200);
    EXPECT_NEAR(up, 60, 2);
    EXPECT_FALSE(ResultStatus);
    EXPECT_FALSE(hunt->isScheduled("UpdateTimer"));
    EXPECT_FALSE(hunt->isScheduled("AddFishesLeft"));
    EXPECT_FALSE(hunt->isScheduled("AddFishesRight"));
    EXPECT_TRUE(hunt->isScheduled("SniperUpdateCheck"));  // aiming goes on
    EXPECT_TRUE(hunt->TouchListener->isEnabled());
    const int result = stepUntil([&] { return resultScreenUp(); }, 200);
    EXPECT_NEAR(result, 30, 2);
    EXPECT_FALSE(engine::Device::isAccelerometerEnabled());
    EXPECT_TRUE(store->values().empty()) << "a lost hunt writes no key";
}

// Level 1 needs 6, and the best score kept is the larger of the stored one and this hunt's: 6 over
// no key or 4, 8 over 6, 7 over 6.
TEST_F(HuntClockTest, ReachingTheTargetWinsAndSavesInTheSameFrame) {
    struct Case {
        int hunt;
        int storedBest;  // -1: no key
        int expectedBest;
    };
    for (const Case c : {Case{6, -1, 6}, Case{6, 4, 6}, Case{6, 6, 6}, Case{6, 8, 8}, Case{7, 6, 7}}) {
        start(1024, 768);
        if (c.storedBest >= 0) store->setInt("CCC_Score1", c.storedBest);
        Screen1* hunt = open<Screen1>(1);
        // Takes the hunt past its first second, before which a reached target is not yet noticed.
        stepSeconds(1.5);
        noSharks(hunt);
        // The count is set directly, the captured effects are cleared and exactly one frame runs,
        // so everything checked next, saving included, must have happened in that frame.
        Hunt = c.hunt;
        clearCaptured();
        step();
        EXPECT_FALSE(hunt->TouchListener->isEnabled());
        EXPECT_TRUE(ResultStatus);
        EXPECT_EQ(effects(), std::vector<std::string>{"NewLevel.mp3"});
        EXPECT_EQ(store->getInt("CCC_Score1"), c.expectedBest) << c.storedBest;
        EXPECT_EQ(store->getInt("CCC_Level"), 2);
        EXPECT_FALSE(hunt->isScheduled("SniperUpdateCheck"));
        EXPECT_FALSE(hunt->isScheduled("UpdateTimer"));
        EXPECT_FALSE(hunt->isScheduled("AddFishesLeft"));
        const int result = stepUntil([&] { return resultScreenUp(); }, 200);
        EXPECT_NEAR(result, 30, 2);
        // Gives the transition time to end, so that RingAlert itself is the running screen.
        stepSeconds(0.6);
        EXPECT_EQ(std::string(runningScreen()), "RingAlert");
    }
}

// The target is reached one frame after the opening, yet the win comes only about 60 frames later.
TEST_F(HuntClockTest, TheWinTestWaitsForStartGame) {
    Screen1* hunt = open<Screen1>(1);
    step();
    noSharks(hunt);
    Hunt = 6;
    const int won = stepUntil([] { return ResultStatus; }, 200);
    EXPECT_NEAR(won, 60, 3) << "a level cannot be completed in its first second";
    EXPECT_EQ(store->getInt("CCC_Level"), 2);
}

// Level 21 needs 300, and winning it saves 22 as the next level, the one for which the gun
// selection opens Screen22.
TEST_F(HuntClockTest, CompletingLevelTwentyOneUnlocksTheInfiniteHunt) {
    open<Screen1>(21);
    stepSeconds(1.5);
    Hunt = 300;
    step();
    EXPECT_EQ(store->getInt("CCC_Level"), 22);
    EXPECT_EQ(store->getInt("CCC_Score21"), 300);
}

// Tampered progress: the highest stored level plays as the last row, and its win wraps the
// next level round instead of overflowing.
TEST_F(HuntClockTest, WinningTheHighestStoredLevelWrapsTheNextLevelRound) {
    Screen1* hunt = open<Screen1>(2147483647);
    // The same target as level 21, the last row.
    EXPECT_EQ(hunt->Target, 300);
    stepSeconds(1.5);
    Hunt = 300;
    step();
    EXPECT_TRUE(ResultStatus);
    // 2147483647 + 1 wraps to the lowest int. It is written as a subtraction because 2147483648
    // does not fit an int, so negating that literal would give a wider type.
    EXPECT_EQ(store->getInt("CCC_Level"), -2147483647 - 1);
    EXPECT_EQ(store->getInt("CCC_Score21"), 0) << "only levels 1 to 21 keep a best";
}

// Time-up leaves half a second in which the hunt still tests for a win. A win there changes the
// outcome and saves the level but does not move the opening of the result screen.
TEST_F(HuntClockTest, AWinInTheHalfSecondAfterTimeUpCompletesTheLevelAtTheTimeUpsTime) {
    Screen1* hunt = open<Screen1>(1);
    ASSERT_GE(stepUntil([&] { return played("yourtimeisup1.mp3"); }, 40 * 60), 0);
    noSharks(hunt);
    EXPECT_FALSE(ResultStatus);
    step(12);
    Hunt = 6;
    step();
    EXPECT_TRUE(ResultStatus);
    EXPECT_EQ(store->getInt("CCC_Level"), 2);
    EXPECT_TRUE(played("NewLevel.mp3"));
    // The result screen opens when the time-up said: 30 frames after it, not after the win.
    const int rest = stepUntil([&] { return resultScreenUp(); }, 200);
    // The 12 frames and the one that wins make 13, so about 17 should remain.
    EXPECT_NEAR(13 + rest, 30, 2);
    stepSeconds(1.0);
    // Time-up and win could each open the result screen; running on for a second and counting the
    // scenes started shows a second opening if there is one.
    int results = 0;
    for (const std::string& screen : scenesStarted)
        if (screen == "RingAlert") ++results;
    EXPECT_EQ(results, 1) << "the result screen opens once";
    EXPECT_EQ(std::string(runningScreen()), "RingAlert");
}

// The angle changes about once a second. From 90 it still goes on to 100, and the step after that
// gives 10, not 0.
TEST_F(HuntClockTest, TheCompassTurnsByTenAndStartsAgainAfterNinety) {
    Screen1* hunt = open<Screen1>(2);
    step(5);
    hunt->ScopePoint = Vec2(600, 384);  // right of the centre; nothing tilts it back
    std::vector<int> angles;
    int last = hunt->CompassAngle;
    for (int frame = 0; frame < 13 * 60 + 5 && angles.size() < 12; ++frame) {
        step();
        // Records changes only, and updates last in the same expression, so an angle held for many
        // frames is listed once.
        if (hunt->CompassAngle != last) angles.push_back(last = hunt->CompassAngle);
    }
    EXPECT_EQ(angles, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10, 20}));
    // A new turn has to replace the one before it. Turns last longer than the second between them,
    // so they would otherwise pile up on the needle.
    EXPECT_EQ(hunt->CompassNeedle->numberOfRunningActions(), 1u);

    // Left of (or on) the centre it falls with no lower bound.
    hunt->ScopePoint = Vec2(100, 384);
    const int before = hunt->CompassAngle;
    // Twelve seconds hold at least 11 steps of -10, wherever in its second the wait begins; hence
    // 110 and not 120. From 20 the angle reaches -90 or less.
    stepSeconds(12);
    EXPECT_LE(hunt->CompassAngle, before - 110);
}

// An aim exactly on the centre turns left: at a width of 1024, 512 gives -10 and 513 gives 10. The
// aim at 500 on 1280 x 720 lies between 480 and 640, so it tells the two scales apart.
TEST_F(HuntClockTest, TheCompassTurnsRightOnlyWhenTheAimIsRightOfTheWindowsCentre) {
    struct Case {
        float w, h, aimX;
        int firstAngle;
    };
    // On 1280 x 720 the centre is ScaleX x 512 = 640 (ScaleY x 512 would be 480).
    for (const Case c : {Case{1024, 768, 512, -10}, Case{1024, 768, 513, 10}, Case{1280, 720, 640, -10},
                         Case{1280, 720, 641, 10}, Case{1280, 720, 500, -10}}) {
        start(c.w, c.h);
        Screen1* hunt = open<Screen1>(1);
        hunt->ScopePoint = Vec2(c.aimX, c.h / 2);
        ASSERT_GE(stepUntil([&] { return hunt->CompassAngle != 0; }, 100), 0);
        EXPECT_EQ(hunt->CompassAngle, c.firstAngle) << c.w << " aim " << c.aimX;
    }
}

// After 0.9 of the 5 seconds an even turn to 10 degrees has reached 10 * 0.9 / 5 = 1.8. The bounds
// 0.5 and 3 leave room around that and rule out both a needle that stands still and one that jumps
// to 10.
TEST_F(HuntClockTest, TheNeedleTurnsToTheAngleOverFiveSeconds) {
    Screen1* hunt = open<Screen1>(2);
    step(5);
    hunt->ScopePoint = Vec2(600, 384);
    ASSERT_GE(stepUntil([&] { return hunt->CompassAngle == 10; }, 100), 0);
    stepSeconds(0.9);  // the next step restarts the turn before it ends
    EXPECT_GT(hunt->CompassNeedle->rotation(), 0.5f);
    EXPECT_LT(hunt->CompassNeedle->rotation(), 3.0f);
}

TEST_F(HuntClockTest, BackLeavesForTheGunSelectionAndSavesNothing) {
    Screen1* hunt = open<Screen1>(1);
    stepSeconds(2);
    // Set by hand so that the check at the end can tell whether leaving the hunt changes it.
    ResultStatus = true;
    clearCaptured();
    tap(hunt->BackItem->position());
    // The interstitial request first, then the click over silenced effects.
    ASSERT_GE(capture.timeline.size(), 3u);
    EXPECT_NE(capture.timeline[0].find("IntertialCall"), std::string::npos) << capture.timeline[0];
    EXPECT_EQ(capture.timeline[1], "effects-stopped");
    EXPECT_EQ(capture.timeline[2], "effect:buttonclick12.mp3");
    step();
    EXPECT_EQ(std::string(runningScreen()), "ChooseGun");
    EXPECT_TRUE(ResultStatus);
    EXPECT_TRUE(store->values().empty());
}

// ---- Pause ----------------------------------------------------------------------------------------

TEST_F(HuntClockTest, APauseAtTwelveSecondsLeftHoldsTheClock) {
    Screen1* hunt = open<Screen1>(1);
    ASSERT_GE(stepUntil([&] { return hunt->TimeLabel->string() == "00:12"; }, 30 * 60), 0);
    // Moves the pause into the middle of a second, so that part of that second is still to run
    // after the resume.
    step(10);
    clearCaptured();
    tap(hunt->PauseItem->position());
    engine::Director* director = engine::Director::getInstance();
    ASSERT_TRUE(director->isPaused());
    EXPECT_EQ(capture.timeline, (std::vector<std::string>{"effects-stopped", "effect:buttonclick12.mp3"}));
    EXPECT_EQ(hunt->PauseItem->normalImage()->file(), "BT_Play_Area_Play_1_1-ipad.png");
    EXPECT_EQ(hunt->PauseItem->selectedImage()->file(), "BT_Play_Area_Play_1_1-ipad.png");
    EXPECT_FALSE(hunt->BackItem->isEnabled());
    EXPECT_FALSE(hunt->TouchListener->isEnabled());
    std::vector<Vec2> sharks;
    for (const engine::Sprite* fish : hunt->Fishes) sharks.push_back(fish->position());
    // With no sharks the loop over their positions would check nothing.
    ASSERT_FALSE(sharks.empty());
    const float needle = hunt->CompassNeedle->rotation();
    const Vec2 sea = hunt->Background->position();
    // A tilt still moves the aim point, but the view follows only after the resume.
    tilt(0.5, 0);
    // An unpaused clock would be down to about 00:02 by then.
    stepSeconds(10);
    EXPECT_EQ(hunt->TimeLabel->string(), "00:12");
    for (std::size_t i = 0; i < sharks.size(); ++i) EXPECT_EQ(hunt->Fishes[i]->position(), sharks[i]) << i;
    EXPECT_EQ(hunt->CompassNeedle->rotation(), needle);
    EXPECT_EQ(hunt->Background->position(), sea);
    // The tilt moved the aim point while the mask stayed behind, so the two differ until the
    // resume.
    EXPECT_NE(hunt->ScopePoint, hunt->ScopeMask->position());
    // Back and the fire button do nothing while paused.
    tap(hunt->BackItem->position());
    tap(hunt->ShootButton->position());
    step();
    EXPECT_EQ(std::string(runningScreen()), "Screen1");
    EXPECT_FALSE(played("snipershot.mp3"));

    tap(hunt->PauseItem->position());
    EXPECT_FALSE(director->isPaused());
    EXPECT_NE(hunt->Background->position(), sea);
    EXPECT_EQ(hunt->PauseItem->normalImage()->file(), "BT_Pause_1_1-ipad.png");
    EXPECT_EQ(hunt->PauseItem->selectedImage()->file(), "BT_Pause_1_1-ipad.png");
    EXPECT_TRUE(hunt->BackItem->isEnabled());
    EXPECT_TRUE(hunt->TouchListener->isEnabled());
    const int shown = stepUntil([&] { return hunt->TimeLabel->string() == "00:11"; }, 120);
    // The next second must come within 60 frames: the paused time is not made up, and the second
    // under way is not lengthened.
    EXPECT_GE(shown, 0);
    EXPECT_LE(shown, 60);
}

TEST_F(HuntClockTest, APauseBeforeStartGameDelaysIt) {
    Screen1* hunt = open<Screen1>(1);
    // Half of the first second has passed. The three paused seconds are far longer than the rest
    // of it, so a timer that kept running would be heard.
    stepSeconds(0.5);
    tap(hunt->PauseItem->position());
    stepSeconds(3);
    EXPECT_FALSE(played("beattentive2.mp3"));
    tap(hunt->PauseItem->position());
    const int started = stepUntil([&] { return played("beattentive2.mp3"); }, 200);
    EXPECT_NEAR(started, 30, 3);  // the rest of the second, counted while running
}

TEST_F(HuntClockTest, ResumingAfterAWinSwitchesTouchesOnAndTheResultScreenStillWaitsItsHalfSecond) {
    Screen1* hunt = open<Screen1>(1);
    stepSeconds(1.5);
    noSharks(hunt);
    Hunt = 6;
    // The first of these frames wins the hunt, which switches touches off and starts the half
    // second.
    step(6);
    tap(hunt->PauseItem->position());
    stepSeconds(2);
    EXPECT_FALSE(resultScreenUp());
    tap(hunt->PauseItem->position());
    // Resuming switches touches on whatever had switched them off, here the win.
    EXPECT_TRUE(hunt->TouchListener->isEnabled());
    const int rest = stepUntil([&] { return resultScreenUp(); }, 200);
    // Six frames before the pause, one for each of the two taps, and the rest should make 30; the
    // two paused seconds do not count.
    EXPECT_NEAR(6 + 1 + 1 + rest, 30, 3);
}

// The shot locks touches for the 1.2 seconds of FireDelay. Pausing and resuming straight away ends
// the lock, so a second shot goes through and the bullets fall from 15 to 13.
TEST_F(HuntClockTest, ResumingDuringTheFireLockUnlocksAtOnce) {
    FireDelay = 1.2f;
    store->setInt("CCC_Bullet1", 15);
    Screen1* hunt = open<Screen1>(1);
    stepSeconds(1.5);
    tap(hunt->ShootButton->position());
    EXPECT_FALSE(hunt->TouchListener->isEnabled());
    tap(hunt->PauseItem->position());
    tap(hunt->PauseItem->position());
    EXPECT_TRUE(hunt->TouchListener->isEnabled());
    tap(hunt->ShootButton->position());
    EXPECT_EQ(store->getInt("CCC_Bullet1"), 13);
}
