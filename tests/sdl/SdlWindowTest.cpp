// The built `pelagor` in a window (under Xvfb when there is no display), driven by a script:
// what it draws, checked by pixel probes with a tolerance (the GL and software outputs differ
// a little), never against golden files.

#include "tests/sdl/SdlTestSupport.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace sdl_test {
namespace {

class PelagorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ensureDisplay()) PELAGOR_SKIP_WITHOUT_TOOL(displayProblem());
        useWindowEnvironment(game);
    }

    // Runs the window game on `script`; the trace lands in the scenario's folder.
    scenario::Run play(const std::string& script) {
        const std::string scriptPath = game.directory() + "/window.script";
        const std::string tracePath = game.directory() + "/window.trace";
        writeFile(scriptPath, script);
        scenario::Run run = game.runRaw({"--script", scriptPath, "--trace", tracePath, "--store", game.storePath(), "--seed", "3"});
        run.traceText = readFile(tracePath);
        run.events = scenario::parseTrace(run.traceText);
        return run;
    }

    Picture load(const std::string& name) {
        Picture p;
        std::string error;
        EXPECT_TRUE(p.load(game.directory() + "/" + name, error)) << error;
        return p;
    }

    scenario::Scenario game;
};

TEST_F(PelagorWindow, PlaysTheMenusIntoAHuntAndShowsItThroughTheScope) {
    const scenario::Run run = play("wait 1\n" +
                                   design::kTapPlay +
                                   "wait 1\n" +
                                   design::kTapUpperGun +  // the first gun
                                   "wait 2\n"
                                   "screenshot " +
                                   game.directory() +
                                   "/hunt.png\n"
                                   "state\n");
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    const scenario::Event* state = run.last("state");
    ASSERT_NE(state, nullptr) << run.describe();
    ASSERT_EQ((*state)["screen"].str(), "Screen1") << run.describe();

    const Picture shot = load("hunt.png");
    ASSERT_EQ(shot.width(), 1024);
    ASSERT_EQ(shot.height(), 768);
    // The sea under the scope's clear circle (a shark may cross one probe).
    const int seaProbes[][2] = {{400, 300}, {650, 250}, {350, 520}, {650, 520}, {512, 200}};
    int sea = 0;
    for (const auto& p : seaProbes) sea += isSea(shot.mean(p[0], p[1], 3)) ? 1 : 0;
    EXPECT_GE(sea, 4) << "sea inside the circle";
    // Black outside it, clear of the HUD.
    // (The bottom band between the bullet box and FIRE holds the first-run hint.)
    for (const auto& p : {std::pair{15, 300}, {1005, 420}, {100, 400}, {60, 500}})
        EXPECT_TRUE(isBlack(shot.mean(p.first, p.second, 3))) << "(" << p.first << ", " << p.second << "): " << shot.mean(p.first, p.second, 3);
    // The three HUD plates along the top, each with its caption band.
    for (int x : {165, 512, 860}) {
        const Rgb band = shot.mean(x - 65, 52, 2);
        EXPECT_TRUE(near(band, Rgb{23, 85, 128}, 35)) << "plate at x " << x << ": " << band;
    }
}

TEST_F(PelagorWindow, TheLeaderboardButtonOpensTheLeaderboardOverTheMenu) {
    const scenario::Run run = play("wait 1\n" +
                                   design::kTapLeaderboard +  // the trophy
                                   "wait 0.5\n"
                                   "screenshot " +
                                   game.directory() + "/board.png\n");
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    ASSERT_NE(run.find("java", "method", "showLeaderboards"), nullptr) << run.describe();
    const Picture shot = load("board.png");
    EXPECT_TRUE(near(shot.mean(1024 / 2 - 280, 384, 2), Rgb{11, 34, 54}, 12)) << shot.mean(1024 / 2 - 280, 384, 2);
}

// SDL would fall back to a driver that draws nowhere; the game says why it cannot start. A
// scenario's game starts with no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER (Scenario.h).
TEST(PelagorWithoutDisplay, SaysSoAndExitsInsteadOfRunningUnseen) {
    scenario::Scenario game;
    const scenario::Run run = game.runRaw({"--store", game.storePath()});
    EXPECT_EQ(run.exitStatus, 1) << run.stderrText;
    EXPECT_EQ(run.stderrText.rfind("pelagor: cannot open a window: no display", 0), 0u) << "the game's own message comes first:\n"
                                                                                        << run.stderrText;
    EXPECT_NE(run.stderrText.find("--headless"), std::string::npos) << run.stderrText;
}

}  // namespace
}  // namespace sdl_test
