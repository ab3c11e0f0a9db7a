// The real game through the headless host: what a launch traces, and that a seed and a script
// reproduce a run byte for byte.

#include <gtest/gtest.h>

#include "tests/support/Scenario.h"

namespace {

TEST(GameRun, LaunchShowsTheMainMenuAndSeedsTheStore) {
    scenario::Scenario game;
    const scenario::Run r = game.run("state\nframes 1\nstate\n");
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_TRUE(r.traceErrors.empty()) << r.describe();

    const scenario::Event* scene = r.first("scene");
    ASSERT_NE(scene, nullptr) << r.describe();
    EXPECT_EQ((*scene)["screen"].str(), "MainMenu");
    EXPECT_EQ((*scene)["transition"].str(), "none");
    EXPECT_EQ(scene->f, 1);

    const scenario::Event* state = r.last("state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ((*state)["screen"].str(), "MainMenu");
    EXPECT_FALSE((*state)["paused"].boolean());
    EXPECT_EQ((*state)["shared"]["deviceCheck"].num(), 0) << state->fields.dump();
    EXPECT_TRUE((*state)["members"].isObject()) << state->fields.dump();

    EXPECT_EQ(game.storeValue("InitFirst"), 1);
    EXPECT_EQ(game.storeValue("CCC_Bullet1"), 15);
    EXPECT_EQ(game.storeValue("CCC_Level"), 1);
}

TEST(GameRun, TheWindowSizeIsTheDirectorsWindowSize) {
    scenario::Scenario game;
    game.arg("--window").arg("1136x640");
    const scenario::Run r = game.run("frames 1\nstate\n");
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    const scenario::Event* state = r.last("state");
    ASSERT_NE(state, nullptr) << r.describe();
    EXPECT_EQ((*state)["shared"]["deviceCheck"].num(), 5) << state->fields.dump();
}

TEST(GameRun, TheSameScriptAndSeedGiveTheSameTrace) {
    // Into a hunt and a few seconds of it: sharks, random draws, taps on the screen.
    const char* script =
        "wait 1\n"
        "tap 512 200\n"
        "wait 1\n"
        "tap 300 400\n"
        "wait 1\n"
        "tilt 0.2 -0.1\n"
        "wait 3\n"
        "tap 900 100\n"
        "wait 2\n"
        "state\n";
    scenario::Scenario first, second;
    first.seed(2024);
    second.seed(2024);
    const scenario::Run a = first.run(script);
    const scenario::Run b = second.run(script);
    ASSERT_EQ(a.exitStatus, 0) << a.describe();
    ASSERT_EQ(b.exitStatus, 0) << b.describe();
    EXPECT_FALSE(a.events.empty());
    EXPECT_EQ(a.traceText, b.traceText);
}

}  // namespace
