// The levelled hunt through the whole game: launch, menus, hunt, result screen.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/HuntTestFixture.h"

namespace {

using hunt_test::kToTheHunt;

// Seconds from `from` to `to`.
double Since(const scenario::Event* from, const scenario::Event* to) { return to->t - from->t; }

}  // namespace

TEST(HuntScenario, LevelOneWithNoKillRunsOutAndSlidesToTheResult) {
    scenario::Scenario game;
    game.seedProgress(1);
    // The waits add up, so the four snapshots fall about 1.05, 31.05, 32.15 and 33.15 s into the
    // hunt. The third lands between the time-up sound at 32.0 s and the result screen at 32.5 s,
    // the fourth after both.
    const scenario::Run run = game.run(std::string(kToTheHunt) +
                                       "wait 1.05\nstate\n"  // 1 s after the hunt is built
                                       "wait 30\nstate\n"    // 31 s
                                       "wait 1.1\nstate\n"   // 32.15 s
                                       "wait 1\nstate\n");   // 33.15 s
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const scenario::Event* built = run.find("scene", "screen", "Screen1");
    ASSERT_NE(built, nullptr) << run.describe();
    EXPECT_EQ((*built)["transition"].str(), "none");
    const std::vector<const scenario::Event*> states = run.all("state");
    ASSERT_EQ(states.size(), 4u) << run.describe();

    EXPECT_EQ((*states[0])["screen"].str(), "Screen1");
    EXPECT_EQ((*states[0])["members"]["TimeLabel"].str(), "00:30");
    // The level 1 clock starts at 31, so one tick after the hunt is built it reads 30.
    EXPECT_EQ((*states[0])["members"]["TimeLeft"].integer(), 30);
    EXPECT_EQ((*states[0])["members"]["Target"].integer(), 6);
    EXPECT_EQ((*states[0])["members"]["TargetLabel"].str(), "0/6");
    EXPECT_EQ((*states[0])["members"]["LevelLabel"].str(), "1");
    EXPECT_EQ((*states[1])["members"]["TimeLabel"].str(), "00:00");
    EXPECT_EQ((*states[2])["screen"].str(), "Screen1");
    EXPECT_FALSE((*states[2])["shared"]["ResultStatus"].boolean());

    const scenario::Event* timeUp = run.find("effect", "file", "yourtimeisup1.mp3");
    ASSERT_NE(timeUp, nullptr);
    // Times are taken from the event that built the hunt, so however long the launch and the menus
    // took has no effect on the result.
    EXPECT_NEAR(Since(built, timeUp), 32.0, 0.05);
    const scenario::Event* result = run.find("scene", "screen", "RingAlert");
    ASSERT_NE(result, nullptr) << run.describe();
    EXPECT_EQ((*result)["transition"].str(), "move-in-left");
    EXPECT_NEAR(Since(built, result), 32.5, 0.05);
    EXPECT_EQ((*states[3])["screen"].str(), "RingAlert");
    EXPECT_EQ((*states[3])["members"]["OutcomeBadge"]["file"].str(), "BT_Game_Over_1_1-ipad.png");

    // The hunt writes no key when it is lost.
    for (const scenario::Event* e : run.all("store"))
        EXPECT_LT(e->t, built->t) << "store write during the hunt: " << e->fields.dump();
    // The hunt hides the banner as it is built.
    bool hidden = false;
    // The banner may be hidden at other moments of the run too, so a call counts here when it lies
    // within 0.02 s of the hunt being built.
    for (const scenario::Event* e : run.all("java"))
        if ((*e)["method"].str() == "BannerHide" && std::fabs(e->t - built->t) < 0.02) hidden = true;
    EXPECT_TRUE(hidden) << run.describe();
}

TEST(HuntScenario, ASeedReproducesTheHunt) {
    scenario::Scenario game;
    game.seedProgress(2);
    const std::string script = std::string(kToTheHunt) + "tilt 0.3 -0.2\nwait 8\nstate\nwait 8\nstate\n";
    // The seed is set once, ahead of both runs, and both play the same script. Any difference
    // between their sharks then comes from something other than the seed or the input.
    game.seed(1234);
    const scenario::Run first = game.run(script);
    const scenario::Run second = game.run(script);
    ASSERT_EQ(first.exitStatus, 0) << first.describe();
    const std::vector<const scenario::Event*> a = first.all("state");
    const std::vector<const scenario::Event*> b = second.all("state");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ((*a[i])["members"]["Fishes"].dump(), (*b[i])["members"]["Fishes"].dump());
    // Two empty lists would also compare equal, so at least one snapshot must hold a shark. The
    // sizes are added because either snapshot alone may fall in a gap with no shark.
    EXPECT_GT((*a[1])["members"]["Fishes"].size() + (*a[0])["members"]["Fishes"].size(), 0u);
    // The tilt reached the hunt: the sea moved off its home.
    EXPECT_NE((*a[1])["members"]["Background"]["x"].num(), 512.0);
}
