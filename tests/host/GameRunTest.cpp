// The real game through the headless host: what a launch traces, and that a seed and a script
// reproduce a run byte for byte.

#include <gtest/gtest.h>

#include "tests/support/DesignPoints.h"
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
    // Play, the first gun, then a hunt with its sharks and random draws, aimed and fired by
    // the autoplayer and by the script's own tilt.
    const std::string script =
        "wait 1\n" +
        design::kTapPlay +
        "wait 0.5\n" +
        design::kTapUpperGun +
        "wait 2\n"
        "tilt 0.2 -0.1\n"
        "wait 8\n"
        "state\n";
    scenario::Scenario first, second;
    first.seed(2024).arg("--autoplay");
    second.seed(2024).arg("--autoplay");
    const scenario::Run a = first.run(script);
    const scenario::Run b = second.run(script);
    ASSERT_EQ(a.exitStatus, 0) << a.describe();
    ASSERT_EQ(b.exitStatus, 0) << b.describe();
    ASSERT_NE(a.last("state"), nullptr) << a.describe();
    EXPECT_EQ((*a.last("state"))["screen"].str(), "Screen1") << a.describe();
    EXPECT_FALSE(a.all("effect").empty()) << "the autoplayer fired: " << a.describe();
    EXPECT_EQ(a.comparableTrace(), b.comparableTrace());
    EXPECT_NE(a.comparableTrace().find("\"mID: *\""), std::string::npos) << "the bridge's method IDs are masked";
}

}  // namespace
