// How a window game ends when it is not closed: a hang-up or quit signal from the desktop
// session, and a second game started on progress that one already plays. Real processes of
// the built game on this process's Xvfb.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/host/PipedGame.h"
#include "tests/sdl/SdlTestSupport.h"
#include "tests/support/Scenario.h"

namespace sdl_test {
namespace {

namespace fs = std::filesystem;
using host_test::PipedGame;

std::size_t countLines(const std::string& text, const std::string& prefix) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (text.compare(at, prefix.size(), prefix) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

// The session's recording keeps every frame, and the window its size and place.
TEST(WindowEnds, AHangUpOrQuitSignalSavesWhatAQuitSaves) {
    if (!ensureDisplay()) GTEST_SKIP() << displayProblem();
    for (const int signal : {SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        scenario::Scenario game;
        useWindowEnvironment(game);
        game.seedProgress(1);
        const std::string script = game.directory() + "/session.script";
        scenario::writeFile(script, "wait 0.5\n" + PipedGame::pauseHere() + "wait 60\n");
        const std::string recording = game.directory() + "/session.replay";
        PipedGame window(game, {"--window", "640x480", "--store", game.storePath(), "--record", recording, "--script", script,
                                "--trace", "-"});
        ASSERT_TRUE(window.readUntil("\"kind\":\"state\"")) << window.stderrText();
        ASSERT_EQ(::kill(window.pid(), signal), 0);
        window.drain();
        EXPECT_EQ(window.wait(), 128 + signal) << window.stderrText();

        const std::vector<scenario::Event> events = scenario::parseTrace(window.traceText());
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(countLines(scenario::readFile(recording), "step "), static_cast<std::size_t>(events.back().f))
            << "one step in the recording for every frame that ran";
        const std::string settings = scenario::readFile(game.directory() + "/home/.local/share/pelagor/desktop.conf");
        EXPECT_NE(settings.find("window"), std::string::npos) << "the window's size and place:\n"
                                                              << settings;
        EXPECT_FALSE(fs::exists(game.storePath() + "-wal")) << "the store was closed";
    }
}

// A second window on the same progress says so in a box (closed here with Return, as a player
// would) and on stderr, and shows no game.
TEST(WindowEnds, ASecondWindowOnTheSameProgressSaysSoAndExits) {
    if (!ensureDisplay()) GTEST_SKIP() << displayProblem();
    scenario::Scenario game;
    useWindowEnvironment(game);
    game.seedProgress(1);
    const std::string script = game.directory() + "/first.script";
    scenario::writeFile(script, "wait 0.1\n" + PipedGame::pauseHere() + "wait 1\n");
    PipedGame first(game, {"--headless", "--store", game.storePath(), "--script", script, "--trace", "-"});
    ASSERT_TRUE(first.readUntil("\"kind\":\"state\"")) << first.stderrText();

    PipedGame second(game, {"--window", "640x480", "--store", game.storePath(), "--trace", "-"});
    // The box is up when the X server has a window of that title (and no class, which the
    // game's own window has); Return closes it.
    const std::string display = displayName();
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!closed) {
            std::string tree;
            if (FILE* in = ::popen(("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null").c_str(), "r")) {
                char buffer[4096];
                while (std::size_t n = std::fread(buffer, 1, sizeof buffer, in)) tree.append(buffer, n);
                ::pclose(in);
            }
            const std::size_t at = tree.find("\"Pelagor\": ()");
            if (at != std::string::npos) {
                const std::size_t start = tree.rfind("0x", at);
                const std::string id = tree.substr(start, tree.find(' ', start) - start);
                closed = std::system(("DISPLAY=" + display + " xdotool key --window " + id + " Return >/dev/null 2>&1").c_str()) == 0;
            }
        }
        if (second.hasEnded(status)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(closed) << "no box titled 'Pelagor' came up";
    EXPECT_EQ(status, 1);
    EXPECT_NE(second.stderrText().find("pelagor: Pelagor is already running with this progress: "), std::string::npos)
        << second.stderrText();
    second.drain();
    first.drain();
    EXPECT_EQ(first.wait(), 0) << first.stderrText();
}

}  // namespace
}  // namespace sdl_test
