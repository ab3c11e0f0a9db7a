// The result screen: presentations, spinning clock, buttons, the total score.

#include <climits>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "game/screens/RingAlert.h"
#include "tests/game/HuntTestFixture.h"
#include "tests/support/Scenario.h"

using engine::Vec2;

namespace {

// Checks the result screen in two ways. The fixture tests work inside the process: they set the
// globals and store values the screen reads (ResultStatus, Hunt, deviceCheck, the scores), open it
// with openResult(), and then inspect its members or tap its buttons. Those inputs have to be in
// place before the opening, because the screen picks its pictures, count and total while it is
// being set up. The scenario test at the end plays a whole lost hunt through the headless host and
// checks the state dump, the Java calls and the store.
class RingAlertTest : public hunt_test::HuntTest {
protected:
    // Starts the scene if the director has none yet and replaces the running one otherwise, so a
    // test can open the screen repeatedly. One step is taken before returning, so the screen has
    // already run a frame. The result is null if the scene's screen is not a RingAlert.
    RingAlert* openResult() {
        engine::Scene* scene = RingAlert::scene();
        engine::Director* director = engine::Director::getInstance();
        if (director->runningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        step();
        return dynamic_cast<RingAlert*>(scene->screen());
    }
};

}  // namespace

TEST_F(RingAlertTest, TheSceneBuilderWrapsOneResultScreen) {
    // No director runs this scene, so the Ref holds it for as long as the checks need it.
    engine::Ref<engine::Scene> scene(RingAlert::scene());
    ASSERT_EQ(scene->childCount(), 1u);
    EXPECT_STREQ(scene->screen()->typeName(), "RingAlert");
}

TEST_F(RingAlertTest, TheOutcomeChoosesTheBadgeAndTheNextButton) {
    struct Case {
        bool won;
        const char* badge;
        const char* next;
    };
    for (const Case c : {Case{true, "BT_Level_Completed_1_1-ipad.png", "BT_Next_1_1-ipad.png"},
                         Case{false, "BT_Game_Over_1_1-ipad.png", "BT_Restart_1_1-ipad.png"}}) {
        start(1024, 768);
        // Set before openResult(), which chooses the badge and the next button's picture from it.
        ResultStatus = c.won;
        Hunt = c.won ? 6 : 0;
        RingAlert* result = openResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->OutcomeBadge->file(), c.badge);
        EXPECT_EQ(result->NextItem->normalImage()->file(), c.next);
        EXPECT_EQ(result->ScoreLabel->string(), c.won ? "6" : "0");
        EXPECT_FLOAT_EQ(result->ScoreLabel->fontSize(), 46.0f);
        // At 1024x768 both scales are 1 and the shift is 0, so these are the plain layout
        // coordinates.
        EXPECT_EQ(result->OutcomeBadge->position(), Vec2(512, 695));
        EXPECT_EQ(result->ResetItem->position(), Vec2(135, 210));
        EXPECT_EQ(result->NextItem->position(), Vec2(885, 100));
        // The fish has an enlargement of its own, 1.25, on top of the window's scale of 1.
        EXPECT_FLOAT_EQ(result->FishPicture->scaleX(), 1.25f);
        // Drawn in the order of adding: background, badge, fish, clock, buttons, count.
        const std::vector<engine::Node*>& drawn = result->children();
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn[0], result->Background);
        // The four buttons are children of MenuBar and take a single place here, which is why the
        // screen has six children.
        EXPECT_EQ(drawn[4], result->MenuBar);
        EXPECT_EQ(drawn[5], result->ScoreLabel);
    }
}

TEST_F(RingAlertTest, TheBackgroundDependsOnTheDeviceClass) {
    start(1280, 720);
    deviceCheck = 0;
    RingAlert* result = openResult();
    EXPECT_EQ(result->Background->file(), "BG_Game_Over.jpg");
    // The background is stretched on each axis separately to fill the window: 1280 / 1024 = 1.25
    // and 720 / 768 = 0.9375.
    EXPECT_FLOAT_EQ(result->Background->scaleX(), 1.25f);
    EXPECT_FLOAT_EQ(result->Background->scaleY(), 0.9375f);
    // The uniform mapping shifts the badge; the buttons use the per-axis one.
    EXPECT_EQ(result->OutcomeBadge->position(), Vec2(512 * 0.9375f + 132.8125f, 695 * 0.9375f));
    EXPECT_EQ(result->BackItem->position(), Vec2(135 * 1.25f, 100 * 0.9375f));

    start(1136, 640);
    // With this device class the screen takes another picture, which is drawn at its own size in
    // the middle of the window, 1136 / 2 and 640 / 2. The screen has to be opened again, since the
    // one already open keeps its background.
    deviceCheck = 5;
    result = openResult();
    EXPECT_EQ(result->Background->file(), "i_BG_Game_Over-hd.jpg");
    EXPECT_FLOAT_EQ(result->Background->scaleX(), 1.0f);
    EXPECT_EQ(result->Background->position(), Vec2(568, 320));
}

TEST_F(RingAlertTest, EveryElementHasItsMappingAndScaleOnAWideWindow) {
    // 1280 x 720: ScaleX 1.25, ScaleY = ScaleMin = 0.9375, uniform shift 132.8125.
    start(1280, 720);
    Hunt = 12;
    RingAlert* result = openResult();
    const auto perAxis = [](float x, float y) { return Vec2(x * 1.25f, y * 0.9375f); };
    // Keeps the proportions by using the smaller scale on both axes, then shifts to the right. The
    // fish goes from (455, 285) to (559.375, 267.1875). Both factors and the shift are exact in
    // binary, so positions can be compared without a tolerance.
    const auto uniform = [](float x, float y) { return Vec2(x * 0.9375f + 132.8125f, y * 0.9375f); };
    struct Element {
        const engine::Node* node;
        Vec2 at;
        float scale;
    };
    // The buttons are placed per axis but scaled uniformly, so they spread out with the window
    // without being distorted. The label has scale 1 because the window's scale goes into its font
    // size instead, 46 * 0.9375 = 43.125.
    const Element elements[] = {
        {result->OutcomeBadge, uniform(512, 695), 0.9375f},
        {result->FishPicture, uniform(455, 285), static_cast<float>(0.9375f * 1.25)},
        {result->ClockPicture, uniform(512, 525), 0.9375f},
        {result->ResetItem, perAxis(135, 210), 0.9375f},
        {result->BackItem, perAxis(135, 100), 0.9375f},
        {result->LeaderboardItem, perAxis(885, 210), 0.9375f},
        {result->NextItem, perAxis(885, 100), 0.9375f},
        {result->ScoreLabel, uniform(550, 322), 1.0f},
    };
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        const Element& e = elements[i];
        EXPECT_EQ(e.node->position(), e.at) << "element " << i;
        EXPECT_FLOAT_EQ(e.node->scaleX(), e.scale) << "element " << i;
        EXPECT_FLOAT_EQ(e.node->scaleY(), e.scale) << "element " << i;
    }
    EXPECT_EQ(result->ScoreLabel->string(), "12");
    EXPECT_FLOAT_EQ(result->ScoreLabel->fontSize(), 46 * 0.9375f);
    EXPECT_EQ(result->ScoreLabel->fontFile(), "fonts/Britannic Bold.ttf");
    EXPECT_FLOAT_EQ(result->MinOffsetX, 132.8125f);

    // The menu holds back, next, reset, leaderboard, in that order, at the origin.
    EXPECT_EQ(result->MenuBar->position(), Vec2(0, 0));
    const std::vector<engine::Node*>& items = result->MenuBar->children();
    // Asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], result->BackItem);
    EXPECT_EQ(items[1], result->NextItem);
    EXPECT_EQ(items[2], result->ResetItem);
    EXPECT_EQ(items[3], result->LeaderboardItem);
    EXPECT_EQ(result->ResetItem->normalImage()->file(), "BT_Reset_1_1-ipad.png");
    EXPECT_EQ(result->ResetItem->selectedImage()->file(), "BT_Reset_1_1-ipad.png");
    EXPECT_EQ(result->BackItem->normalImage()->file(), "BT_Back_1_1-ipad.png");
    EXPECT_EQ(result->LeaderboardItem->normalImage()->file(), "BT_Game_Center_2_1-ipad.png");
    EXPECT_EQ(result->LeaderboardItem->selectedImage()->file(), "BT_Game_Center_2_1-ipad.png");
}

TEST_F(RingAlertTest, TheClockSpinsThenRests) {
    RingAlert* result = openResult();
    stepSeconds(0.75);
    // The three readings fit a full turn in 1.5 s followed by 1 s of rest: half a turn after 0.75
    // s, at rest after 2 s, and halfway through the second turn after 3.25 s. At 240 degrees a
    // second the tolerance of 5 degrees is about 0.02 s, room for the frame openResult() has
    // already used.
    EXPECT_NEAR(result->ClockPicture->rotation(), 180, 5);
    stepSeconds(1.25);
    EXPECT_NEAR(result->ClockPicture->rotation(), 360, 0.01);
    stepSeconds(1.25);
    // The angle keeps growing from turn to turn and is not set back to 0.
    EXPECT_NEAR(result->ClockPicture->rotation(), 360 + 180, 5);
}

TEST_F(RingAlertTest, TheTotalIsRaisedOnlyWhenHigherAndWrapsIn32Bits) {
    struct Case {
        std::vector<std::pair<int, std::int32_t>> scores;
        std::int32_t storedTotal;
        std::int32_t expectedTotal;
    };
    // The first row shows that levels without a score add nothing and that level 22 counts: 6 + 14
    // + 80 = 100. The third has a sum equal to the stored total, the fourth is one above it. In
    // the last two the wrapped sums, INT_MIN and 0, are below 5, so the stored total stays.
    const Case cases[] = {
        {{{1, 6}, {2, 14}, {22, 80}}, 0, 100},
        {{{1, 6}}, 300, 300},
        {{{3, 150}, {4, 150}}, 300, 300},
        {{{3, 150}, {4, 151}}, 300, 301},
        {{{1, INT_MAX}, {2, 1}}, 5, 5},                        // the sum wraps to INT_MIN
        {{{1, INT_MAX}, {2, 1}, {3, INT_MAX}, {4, 1}}, 5, 5},  // ... and round to 0
    };
    for (const Case& c : cases) {
        // Each case needs an empty store. If the scores of the earlier rows stayed behind, the
        // third case would add up to 6 + 14 + 80 + 300 = 400 instead of 300.
        start(1024, 768);
        for (const auto& [level, score] : c.scores) store->setInt("CCC_Score" + std::to_string(level), score);
        // Written before the opening, because that is when the screen adds up the scores and
        // compares the sum with this value.
        store->setInt("CCC_TotalScore", c.storedTotal);
        openResult();
        EXPECT_EQ(store->getInt("CCC_TotalScore"), c.expectedTotal);
    }
}

TEST_F(RingAlertTest, LeaderboardStaysQuietAndResetStays) {
    ResultStatus = true;
    Hunt = 6;
    RingAlert* result = openResult();
    // Written after the opening, so that what is read back later shows the work of the reset
    // button alone: the level returns to 1 and the total stays.
    store->setInt("CCC_Level", 9);
    store->setInt("CCC_TotalScore", 300);
    clearCaptured();
    tap(result->LeaderboardItem->position());
    step();
    // Exactly one entry, the Java call: unlike the other buttons tapped in these tests, this one
    // plays no click.
    ASSERT_EQ(capture.timeline.size(), 1u);
    EXPECT_NE(capture.timeline[0].find("showLeaderboards"), std::string::npos) << capture.timeline[0];
    EXPECT_EQ(std::string(runningScreen()), "RingAlert");
    clearCaptured();
    tap(result->ResetItem->position());
    step();
    EXPECT_EQ(std::string(runningScreen()), "RingAlert");
    // A lower bound, since the test fixes just the first two entries and leaves room for others
    // after them.
    ASSERT_GE(capture.timeline.size(), 2u);
    EXPECT_EQ(capture.timeline[0], "effects-stopped");
    EXPECT_EQ(capture.timeline[1], "effect:buttonclick12.mp3");
    EXPECT_EQ(store->getInt("CCC_Level"), 1);
    EXPECT_EQ(store->getInt("CCC_TotalScore"), 300);
    EXPECT_EQ(engine::topMessageBox().text, "Game reset succesfully");
    // The screen keeps showing the finished run.
    EXPECT_EQ(result->ScoreLabel->string(), "6");
    EXPECT_EQ(result->OutcomeBadge->file(), "BT_Level_Completed_1_1-ipad.png");
}

TEST_F(RingAlertTest, BackNextAndRestartAskForAnInterstitialThenLeadToTheGunSelection) {
    struct Case {
        bool won;
        bool useNext;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
        start(1024, 768);
        ResultStatus = c.won;
        RingAlert* result = openResult();
        clearCaptured();
        tap((c.useNext ? result->NextItem : result->BackItem)->position());
        // Checked before any step, so these three happen within the tap itself, while the change
        // of screen is looked for after step().
        ASSERT_GE(capture.timeline.size(), 3u);
        EXPECT_NE(capture.timeline[0].find("IntertialCall"), std::string::npos) << capture.timeline[0];
        // Effects are stopped before the click is played; the other way round the stop would cut
        // the click off.
        EXPECT_EQ(capture.timeline[1], "effects-stopped");
        EXPECT_EQ(capture.timeline[2], "effect:buttonclick12.mp3");
        step();
        EXPECT_EQ(std::string(runningScreen()), "ChooseGun") << c.won << c.useNext;
    }
}

TEST_F(RingAlertTest, TouchesAreLogged) {
    RingAlert* result = openResult();
    clearCaptured();
    touchDown(Vec2(10, 20));
    step();
    EXPECT_EQ(logs, std::vector<std::string>{"X=10.000000 ,Y=20.000000"});
    EXPECT_EQ(result->TouchPoint, Vec2(10, 20));
    // The queue takes UI coordinates, so the point is converted first; the screen then logs the
    // same (30, 40) again.
    engine::Director::getInstance()->eventDispatcher()->queueTouches(
        engine::TouchPhase::Moved, {{1, engine::Director::getInstance()->convertToUI(Vec2(30, 40))}});
    step();
    EXPECT_EQ(logs.back(), "X=30.000000 ,Y=40.000000");
    EXPECT_EQ(result->TouchPoint, Vec2(10, 20)) << "a move does not change it";
    EXPECT_TRUE(effects().empty());
}

// ---- Through the whole game -----------------------------------------------------------------------

using hunt_test::kToTheHunt;

TEST(RingAlertScenario, AfterAResetTheSumIsSubmittedAndTheHigherTotalKept) {
    struct Case {
        int best3;  // CCC_Score3 before the run
        const char* submitted;
        std::int64_t total;  // CCC_TotalScore afterwards
    };
    for (const Case c : {Case{0, "0", 300}, Case{12, "12", 300}, Case{301, "301", 301}}) {
        scenario::Scenario game;
        game.seedProgress(1);
        // Clears whatever scores seedProgress() left, so that the sum is exactly best3. The order
        // matters: CCC_Score3 gets its value after this loop, which would otherwise wipe it.
        for (int level = 1; level <= 22; ++level) game.setStoreValue("CCC_Score" + std::to_string(level), 0);
        game.setStoreValue("CCC_Score3", c.best3);
        game.setStoreValue("CCC_TotalScore", 300);
        // After reaching the hunt the script just waits, so the hunt ends lost with a count of 0
        // and the result screen is up when the state is dumped.
        const scenario::Run run = game.run(std::string(kToTheHunt) + "wait 34\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        const scenario::Event* state = run.last("state");
        ASSERT_NE(state, nullptr) << run.describe();
        EXPECT_EQ((*state)["screen"].str(), "RingAlert") << run.describe();
        EXPECT_EQ((*state)["members"]["OutcomeBadge"]["file"].str(), "BT_Game_Over_1_1-ipad.png");
        EXPECT_EQ((*state)["members"]["NextItem"]["file"].str(), "BT_Restart_1_1-ipad.png");
        EXPECT_EQ((*state)["members"]["ScoreLabel"].str(), "0");
        const scenario::Event* submit = run.find("java", "method", "submitscore");
        ASSERT_NE(submit, nullptr) << run.describe();
        // The fresh sum is submitted, not the stored total: with best3 = 12 the call carries "12"
        // while the store keeps 300. At 301 the sum is higher and becomes the total as well.
        EXPECT_EQ((*submit)["args"][0].str(), c.submitted);
        EXPECT_NE(run.find("java", "method", "BannerShow_Footer"), nullptr);
        EXPECT_EQ(game.storeValue("CCC_TotalScore"), c.total);
    }
}
