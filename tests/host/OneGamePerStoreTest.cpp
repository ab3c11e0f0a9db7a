// Two games on one store, and the ways a game ends: real processes of the built game, paused
// at a chosen point through their trace pipe (PipedGame.h) while the test starts another,
// kills one or sends a signal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/host/PipedGame.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

namespace fs = std::filesystem;
using host_test::PipedGame;

// The last value the trace's `store set` lines give each key.
std::map<std::string, std::int64_t> lastTracedValues(const std::vector<scenario::Event>& events) {
    std::map<std::string, std::int64_t> values;
    for (const scenario::Event& e : events) {
        if (e.kind != "store" || e["op"].str() != "set") continue;
        const scenario::Json& v = e["value"];
        values[e["key"].str()] = v.isBool() ? (v.boolean() ? 1 : 0) : v.integer();
    }
    return values;
}

// Each traced key as the file holds it.
void expectFileHoldsTheTrace(const scenario::Scenario& game, const std::vector<scenario::Event>& events) {
    const std::map<std::string, std::int64_t> file = game.storeValues();
    for (const auto& [key, value] : lastTracedValues(events)) {
        const auto it = file.find(key);
        EXPECT_TRUE(it != file.end() && it->second == value)
            << key << ": traced " << value << ", the file holds " << (it == file.end() ? std::string("nothing") : std::to_string(it->second));
    }
}

std::vector<std::string> gameArgs(const scenario::Scenario& game, const std::string& script) {
    return {"--headless", "--autoplay", "--store", game.storePath(), "--script", script, "--trace", "-", "--seed", "3"};
}

std::string writeScript(const scenario::Scenario& game, const std::string& name, const std::string& text) {
    const std::string path = game.directory() + "/" + name;
    scenario::writeFile(path, text);
    return path;
}

// A second game on the same progress would play on a copy of it and undo the first game's
// saves when it writes: it does not start, and says why in one line.
TEST(OneGamePerStore, ASecondGameOnTheSameProgressDoesNotStart) {
    scenario::Scenario game;
    game.seedProgress(1);
    // The first game wins level 1 (the autoplayer), reaches the result screen and waits there.
    const std::string script = writeScript(game, "first.script",
                                           "wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 40\n" + PipedGame::pauseHere() + "wait 1\n");
    PipedGame first(game, gameArgs(game, script));
    ASSERT_TRUE(first.readUntil("\"kind\":\"state\"")) << first.stderrText();
    const std::map<std::string, std::int64_t> before = game.storeValues();
    ASSERT_EQ(before.at("CCC_Level"), 2) << "the first game won level 1";

    const scenario::Run second = game.run("wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 40\n");
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.stderrText, "pelagor: Pelagor is already running with this progress: '" + game.storePath() +
                                     "' is in use by another program (its lock '" + game.storePath() + ".lock' is held)\n");
    EXPECT_TRUE(second.all("store").empty()) << "the second game wrote nothing";
    EXPECT_TRUE(second.all("scene").empty()) << "nor showed anything";
    EXPECT_EQ(game.storeValues(), before);

    first.drain();
    EXPECT_EQ(first.wait(), 0) << first.stderrText();
    EXPECT_EQ(first.stderrText(), "");
    const std::vector<scenario::Event> events = scenario::parseTrace(first.traceText());
    expectFileHoldsTheTrace(game, events);
    EXPECT_EQ(game.storeValue("CCC_Level"), 2);
}

TEST(OneGamePerStore, TheLockOfAKilledGameNeverBlocks) {
    scenario::Scenario game;
    game.seedProgress(1);
    const std::string script = writeScript(game, "killed.script", "wait 1\n" + PipedGame::pauseHere() + "wait 1\n");
    PipedGame killed(game, gameArgs(game, script));
    ASSERT_TRUE(killed.readUntil("\"kind\":\"state\"")) << killed.stderrText();
    ::kill(killed.pid(), SIGKILL);
    EXPECT_EQ(killed.wait(), 128 + SIGKILL);

    const scenario::Run next = game.run("frames 2\nstate\n");
    EXPECT_EQ(next.exitStatus, 0) << next.describe();
    EXPECT_EQ(next.stderrText, "");
}

// A stop signal ends the game as quitting does: the trace complete, the store closed (no log
// left beside it) with every traced write in it, status 128 + the signal, and nothing of the
// Java VM's left in /tmp.
TEST(StopSignals, EndTheGameAsQuittingDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        scenario::Scenario game;
        game.seedProgress(1);
        const std::string script =
            writeScript(game, "hunt.script", "wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 4\n" + PipedGame::pauseHere() + "wait 100\n");
        PipedGame hunt(game, gameArgs(game, script));
        ASSERT_TRUE(hunt.readUntil("\"kind\":\"state\"")) << hunt.stderrText();
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(hunt.pid()) + "/task", ec))
            EXPECT_NE(scenario::readFile(task.path().string() + "/comm"), "Attach Listener\n") << "the VM waits for debuggers";
        ASSERT_EQ(::kill(hunt.pid(), signal), 0);
        hunt.drain();
        EXPECT_EQ(hunt.wait(), 128 + signal) << hunt.stderrText();
        EXPECT_EQ(hunt.stderrText(), "");

        std::vector<std::string> errors;
        const std::vector<scenario::Event> events = scenario::parseTrace(hunt.traceText(), &errors);
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back()["text"].str(), std::string("host: SIG") + sigabbrev_np(signal) + ": the game ends as if quit");
        EXPECT_LT(events.back().t, 20) << "it ended at the signal, not after the script's wait";
        EXPECT_FALSE(lastTracedValues(events).empty()) << "the hunt saved its shots";
        EXPECT_FALSE(fs::exists(game.storePath() + "-wal")) << "the store was closed";
        expectFileHoldsTheTrace(game, events);
        EXPECT_FALSE(fs::exists("/tmp/.java_pid" + std::to_string(hunt.pid())));
    }
}

TEST(StopSignals, AReplayRemovesItsThrowawayFolder) {
    scenario::Scenario game;
    const std::string temp = game.directory() + "/tmp";
    fs::create_directory(temp);
    game.env("TMPDIR", temp);
    const std::string recording = writeScript(game, "session.replay",
                                              "# pelagor " PELAGOR_TEST_VERSION
                                              " --window 1024x768 --seed 5\n"
                                              "set InitFirst 1\nset CCC_Bullet1 15\nset CCC_Level 4\n"
                                              "frames 10\n" +
                                                  PipedGame::pauseHere() + "frames 100000\n");
    PipedGame replay(game, {"--replay", recording, "--trace", "-"});
    ASSERT_TRUE(replay.readUntil("\"kind\":\"state\"")) << replay.stderrText();
    EXPECT_FALSE(fs::is_empty(temp)) << "the replay's store is in its throwaway folder";
    ::kill(replay.pid(), SIGTERM);
    replay.drain();
    EXPECT_EQ(replay.wait(), 128 + SIGTERM) << replay.stderrText();
    EXPECT_TRUE(fs::is_empty(temp)) << "left behind: " << fs::directory_iterator(temp)->path();
}

// Temporaries a game killed while saving left of its own files go at the next start; those of
// a save that may be running now, and other files, stay.
TEST(Leftovers, TemporariesOfAGameStoppedWhileSavingAreRemovedAtStart) {
    scenario::Scenario game;
    const std::string data = game.directory() + "/home/.local/share/pelagor";
    fs::create_directories(data + "/replays");
    const std::string board = game.directory() + "/progress-leaderboard.tsv";
    const std::vector<std::string> stale = {board + ".Ab12Cd", data + "/desktop.conf.x9Y8z7",
                                            data + "/replays/pelagor-20260101-101010.replay.Qw3Er4"};
    const std::vector<std::string> kept = {board + ".Zz99Zz" /* fresh */, board + ".bak", data + "/desktop.conf.toolong7",
                                           data + "/replays/notes.txt.Qw3Er4", data + "/desktop.conf"};
    const std::time_t hourAgo = std::time(nullptr) - 3600;
    for (const std::string& path : stale) {
        scenario::writeFile(path, "half");
        const utimbuf times{hourAgo, hourAgo};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
    for (const std::string& path : kept) {
        scenario::writeFile(path, "keep");
        if (path != board + ".Zz99Zz") {
            const utimbuf times{hourAgo, hourAgo};
            ::utime(path.c_str(), &times);
        }
    }
    const scenario::Run run = game.run("frames 1\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(run.logged("host: removed '" + stale[0] + "'")) << run.describe();
}

}  // namespace
