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
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/java/OnlineBoard.h"
#include "tests/desktop/XServer.h"
#include "tests/support/Scenario.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string boardBinary() {
    for (const char* place : {"/pelagor-board", "/board/pelagor-board"}) {
        const std::string path = std::string(PELAGOR_BINARY_DIR) + place;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// A port on loopback that was free a moment ago.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

TEST(OnlineBoardEndToEnd, AWonLevelAppearsOnTheBoardWithItsVerifiedCount) {
    const std::string board = boardBinary();
    if (board.empty()) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "pelagor-board is not built in " << PELAGOR_BINARY_DIR;
        GTEST_SKIP() << "pelagor-board is not built in " << PELAGOR_BINARY_DIR;
    }
    XServer x(1280, 1024, false);
    if (!x.ready()) GTEST_SKIP() << x.problem();

    scenario::Scenario game;
    game.noSeed();
    const int port = freeLoopbackPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    game.env("PELAGOR_BOARD_SERVER", url).env("PELAGOR_BOARD_NAME", "Ahab");
    const std::string boardDir = host::boardDirFor(game.storePath());

    // The server, on a data folder of its own.
    const std::string data = game.directory() + "/board-data";
    fs::create_directories(data);
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::string game_ = scenario::pelagorBinary();
    std::vector<std::string> args = {board, "--data", data, "--listen", listen, "--game", game_};
#ifdef PELAGOR_BOARD_TEST_SANITIZED
    // A sanitised game reserves terabytes of address space for its shadow memory.
    args.insert(args.end(), {"--verify-memory", "0"});
#endif
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = -1;
    ASSERT_EQ(posix_spawn(&server, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } stop{server};

    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    auto boardAnswer = [&]() -> std::string {
        const auto res = client.Get("/v1/board?limit=10");
        return res && res->status == 200 ? res->body : std::string();
    };
    const auto upBy = Clock::now() + std::chrono::seconds(60);
    int exited = 0;
    while (boardAnswer().empty() && Clock::now() < upBy) {
        ASSERT_EQ(::waitpid(server, &exited, WNOHANG), 0) << "pelagor-board ended at start";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(boardAnswer(), "") << "pelagor-board did not answer on " << url;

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
    scenario::writeFile(script, "wait 1\ntap 578 135\nwait 0.5\ntap 512 395\nwait 40\nquit\n");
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
