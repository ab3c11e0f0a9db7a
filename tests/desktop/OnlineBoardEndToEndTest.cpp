// The online board end to end: the real `pelagor-board` on loopback, the real game with the
// real JVM and activity, and a won level that appears on the board with its verified count.
//
// The board's seed is unpredictable, so the session is played for it in two steps, as a
// player's would be replayed: a window session on that seed (the autoplayer wins level 1,
// recorded with --record), then the recording as the script of a headless session that plays
// for the board (PELAGOR_BOARD_SERVER): it takes the issued seed, wins, queues its replay and
// sends it as the run ends; the server replays it and credits level 1.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/java/OnlineBoard.h"
#include "tests/board/BoardHarness.h"
#include "tests/desktop/XServer.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"
#include "tests/support/ToolCheck.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(OnlineBoardEndToEnd, AWonLevelAppearsOnTheBoardWithItsVerifiedCount) {
    const std::string board = std::string(PELAGOR_BINARY_DIR) + "/pelagor-board";
    if (::access(board.c_str(), X_OK) != 0) PELAGOR_SKIP_WITHOUT_TOOL("pelagor-board is not built in " PELAGOR_BINARY_DIR);
    XServer x(1280, 1024, false);
    if (!x.ready()) GTEST_SKIP() << x.problem();

    scenario::Scenario game;
    game.noSeed();
    const std::string boardDir = host::boardDirFor(game.storePath());

    // The server, on a data folder of its own; its scratch folder is one the verifier's
    // unprivileged game can reach.
    const std::string data = game.directory() + "/board-data";
    fs::create_directories(data);
    const board_test::TempDir scratch;
    std::vector<std::string> args = {"--data", data};
#ifdef PELAGOR_BOARD_TEST_SANITIZED
    // A sanitised game reserves terabytes of address space for its shadow memory.
    args.insert(args.end(), {"--verify-memory", "0"});
#endif
    const board_test::BoardProcess server(scratch.path(), args);
    ASSERT_TRUE(server.started()) << server.output();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    game.env("PELAGOR_BOARD_SERVER", url).env("PELAGOR_BOARD_NAME", "Ahab");
    const std::string game_ = scenario::pelagorBinary();

    const std::unique_ptr<httplib::Client> client = server.client();
    auto boardAnswer = [&]() -> std::string {
        const auto res = client->Get("/v1/board?limit=10");
        return res && res->status == 200 ? res->body : std::string();
    };
    ASSERT_NE(boardAnswer(), "") << "pelagor-board did not answer on " << url << "\n"
                                 << server.log();

    // Launches of the game until its client has registered and holds a seed for the next one.
    const auto seededBy = Clock::now() + std::chrono::seconds(120);
    while (!fs::exists(boardDir + "/seed") && Clock::now() < seededBy) {
        const scenario::Run run = game.run("wait 1\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
    }
    ASSERT_TRUE(fs::exists(boardDir + "/seed"));
    const std::string seedFile = scenario::readFile(boardDir + "/seed");
    const std::string seed = seedFile.substr(0, seedFile.find('\n'));

    // The autoplayer wins level 1 on that seed in a window, recorded.
    const std::string recording = game.directory() + "/won.replay";
    const std::string script = game.directory() + "/window.script";
    scenario::writeFile(script, "wait 1\n" + design::kTapPlay + "wait 0.5\n" + design::kTapUpperGun + "wait 40\nquit\n");
    ASSERT_EQ(x.run({game_, "--autoplay", "--seed", seed, "--store", game.directory() + "/window.db", "--record", recording,
                     "--script", script}),
              0);
    ASSERT_NE(scenario::readFile(recording).find("--seed " + seed), std::string::npos);

    // The same input as a session that plays for the board.
    const scenario::Run played = game.run(scenario::readFile(recording));
    ASSERT_EQ(played.exitStatus, 0) << played.describe();
    ASSERT_NE(played.find("java", "method", "submitscore"), nullptr) << played.describe();
    ASSERT_TRUE(played.logged("board: the session's replay is queued")) << played.describe();
    const auto sentBy = Clock::now() + std::chrono::seconds(120);
    auto queueEmpty = [&] {
        std::error_code ec;
        return fs::is_empty(boardDir + "/queue", ec);
    };
    // The run's end gives the client a moment to send it; later launches send what is left.
    while (!queueEmpty() && Clock::now() < sentBy) {
        const scenario::Run run = game.run("wait 1\n");
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
    }
    EXPECT_TRUE(queueEmpty()) << "the replay was sent";
    EXPECT_TRUE(!fs::exists(boardDir + "/refused") || fs::is_empty(boardDir + "/refused"))
        << scenario::readFile(boardDir + "/refused");

    scenario::Json answer;
    std::string error;
    ASSERT_TRUE(scenario::Json::parse(boardAnswer(), answer, error)) << error;
    ASSERT_EQ(answer["players"].integer(), 1) << answer.dump();
    EXPECT_EQ(answer["entries"][0]["name"].str(), "Ahab");
    EXPECT_EQ(answer["entries"][0]["total"].integer(), 6) << "level 1's verified count";
    EXPECT_EQ(answer["entries"][0]["rank"].integer(), 1);
}

}  // namespace
}  // namespace desktop_test
