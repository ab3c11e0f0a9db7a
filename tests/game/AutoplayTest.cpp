// The built-in player: it wins level 1 through the real game, and an hour of infinite hunt
// under it keeps the scene's node count bounded.

#include <algorithm>
#include <chrono>

#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "game/hunt/Screen1.h"
#include "game/hunt/Screen22.h"
#include "host/run/Autoplay.h"
#include "tests/game/HuntTestFixture.h"
#include "tests/support/Scenario.h"

namespace {

class AutoplayTest : public hunt_test::HuntTest {
protected:
    // Runs `seconds` of game time with the player (who also presses OK on message boxes);
    // records the largest node count of the running scene.
    void play(double seconds) {
        const long frames = std::lround(seconds * 60);
        for (long f = 0; f < frames; ++f) {
            player.beforeFrame();
            step();
            if (f % 60 == 0 && running()) largestNodeCount = std::max(largestNodeCount, running()->countNodesInTree());
        }
    }
    std::size_t boxesShown() const {
        std::size_t n = 0;
        for (const hunt_test::Traced& t : capture.events)
            if (t.kind == "messagebox") ++n;
        return n;
    }
    host::Autoplay player;
    std::size_t largestNodeCount = 0;
};

}  // namespace

TEST_F(AutoplayTest, HuntsThroughInputOnly) {
    GunNo = 4;
    FireDelay = 0.3f;
    store->setInt("CCC_Bullet1", 15);
    Screen1* hunt = open<Screen1>(2);
    play(40);
    EXPECT_GE(Hunt, 3) << "the player hits sharks";
    EXPECT_TRUE(loggedLine("Capture   !!!!"));
    // It never pressed a menu button: the hunt is still on and not paused.
    EXPECT_EQ(std::string(runningScreen()), "Screen1");
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    (void)hunt;
}

TEST_F(AutoplayTest, DoesNothingOutsideAHunt) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    engine::Director::getInstance()->runWithScene(scene);
    engine::Device::setAccelerometerEnabled(true);
    step();
    for (int i = 0; i < 30; ++i) {
        player.beforeFrame();
        EXPECT_FALSE(player.drivesTilt());
        step();
    }
    EXPECT_TRUE(logs.empty());
}

// The infinite hunt praises a milestone at every clock step while the count stays there, and a
// box takes the touches: the player reads each box, presses OK and hunts on past it.
TEST_F(AutoplayTest, PressesOkOnPraiseBoxesAndHuntsPastTheMilestone) {
    GunNo = 1;
    FireDelay = 1.2f;
    store->setInt("CCC_Bullet1", 15);
    open<Screen22>(22);
    step();
    Hunt = 50;
    play(3);
    EXPECT_GE(boxesShown(), 1u) << "the milestone box was shown";
    for (int second = 0; second < 120 && Hunt == 50; ++second) play(1);
    EXPECT_GT(Hunt, 50) << "the player got past the milestone";
    play(1);
    EXPECT_LE(engine::messageBoxCount(), 1u) << "boxes do not pile up";
}

// An hour of the infinite hunt, sharks coming every few seconds in all three phases. Sprites
// that piled up (dropped sharks, blood, falling bullets) would show as a growing node count.
TEST_F(AutoplayTest, AnHourOfInfiniteHuntKeepsTheNodeCountBounded) {
    GunNo = 4;
    FireDelay = 0.3f;
    store->setInt("CCC_Bullet1", 15);
    Screen22* hunt = open<Screen22>(22);
    step();
    const std::size_t atStart = running()->countNodesInTree();
    const auto began = std::chrono::steady_clock::now();
    play(3600);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    RecordProperty("seconds_for_one_game_hour", std::to_string(took));
    std::printf("[ info ] one hour of infinite hunt took %.1f s; nodes at start %zu, at most %zu, kills %d\n", took,
                atStart, largestNodeCount, Hunt);
    EXPECT_NEAR(hunt->ElapsedTime, 3600, 1);
    EXPECT_GT(Hunt, 200) << "the player kept hunting";
    EXPECT_LE(largestNodeCount, atStart + 40) << "sprites pile up";
    EXPECT_LE(hunt->DroppedFishes.size(), 12u);
    EXPECT_TRUE(played("Reload Gun.mp3"));
    EXPECT_FALSE(played("Empty GUN.mp3")) << "it reloads before the magazine runs dry";
    // The best is saved as it goes (a kill after the last clock step waits for the next).
    EXPECT_LE(store->getInt("CCC_Score22"), Hunt);
    EXPECT_GE(store->getInt("CCC_Score22"), Hunt - 5);
}

// ---- Through the whole game -----------------------------------------------------------------------

TEST(AutoplayScenario, CompletesLevelOneFromAFreshStore) {
    scenario::Scenario game;
    game.arg("--autoplay");
    const scenario::Run run = game.run(std::string(hunt_test::kToTheHunt) + "wait 36\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_NE(run.find("scene", "screen", "Screen1"), nullptr) << run.describe();
    const scenario::Event* won = run.find("effect", "file", "NewLevel.mp3");
    ASSERT_NE(won, nullptr) << run.describe();
    EXPECT_EQ(run.find("effect", "file", "yourtimeisup1.mp3"), nullptr);
    const scenario::Event* score = run.find("store", "key", "CCC_Score1");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ((*score)["value"].integer(), 6);
    EXPECT_EQ(game.storeValue("CCC_Level"), 2);
    const scenario::Event* result = run.find("scene", "screen", "RingAlert");
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->t - won->t, 0.5, 0.05);
    const scenario::Event* state = run.last("state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ((*state)["screen"].str(), "RingAlert");
    EXPECT_EQ((*state)["members"]["OutcomeBadge"]["file"].str(), "BT_Level_Completed_1_1-ipad.png");
    EXPECT_EQ((*state)["members"]["NextItem"]["file"].str(), "BT_Next_1_1-ipad.png");
    EXPECT_EQ((*state)["members"]["ScoreLabel"].str(), "6");
    const scenario::Event* submit = run.find("java", "method", "submitscore");
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ((*submit)["args"][0].str(), "6");

    // A second win with a higher stored best leaves that best alone.
    game.setStoreValue("CCC_Level", 1);
    game.setStoreValue("CCC_Score1", 50);
    const scenario::Run again = game.run(std::string(hunt_test::kToTheHunt) + "wait 36\n");
    ASSERT_NE(again.find("effect", "file", "NewLevel.mp3"), nullptr) << again.describe();
    EXPECT_EQ(again.find("store", "key", "CCC_Score1"), nullptr);
    EXPECT_EQ(game.storeValue("CCC_Score1"), 50);
    EXPECT_EQ(game.storeValue("CCC_Level"), 2);
}
