// The online board from the game's side: the issued seed taken at launch, a won session's
// replay queued, and the activity's board client delivering the queue to a server — after the
// server was down, after a kill -9 of the game, with refusals moved aside, Retry-After
// honoured, and the game's frames going on while the server stalls.
// One concern, kept whole past 500 lines: every case talks to the same fake server.
//
// The server here is a fake on loopback (cpp-httplib) that answers what each test tells it and
// stops answering after a bounded number of requests. The client runs in the real game (the
// headless host opts in through PELAGOR_BOARD_SERVER) or alone in the JDK's `java` through
// BoardProbe (tests/host/java), where a test needs to wait on the client rather than the game.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/java/OnlineBoard.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/Process.h"
#include "tests/support/Scenario.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kToken = "tok-9f2c41d0e7a35b68";  // must never show in a trace or a log
const std::string kFixture = std::string(PELAGOR_SOURCE_DIR) + "/tests/host/fixtures/level1-won-seed5.replay";

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// ---- The fake board server ---------------------------------------------------------------------
class FakeBoard {
public:
    static constexpr int kMaxRequests = 400;  // then every answer is 503 and nothing is recorded

    struct Request {
        std::string method, path, body, authorization;
        Clock::time_point when;
    };
    using Answer = std::function<void(const httplib::Request&, httplib::Response&, int sessionNumber)>;

    FakeBoard() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!server_.is_running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FakeBoard() {
        release();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // How POST /v1/sessions is answered (the default: 200, level 1 credited with 6).
    void onSession(Answer answer) {
        std::lock_guard lock(mutex_);
        sessionAnswer_ = std::move(answer);
    }
    // Every request waits until release() (or 60 s) before it is answered.
    void stall() {
        std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        stalled_ = false;
        released_.notify_all();
    }
    std::vector<Request> requests(const std::string& path = {}) const {
        std::lock_guard lock(mutex_);
        std::vector<Request> out;
        for (const Request& r : requests_)
            if (path.empty() || r.path == path) out.push_back(r);
        return out;
    }
    bool waitForRequest(const std::string& path, double seconds) const {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            if (!requests(path).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    void serve(const httplib::Request& req, httplib::Response& res) {
        Answer session;
        int number = 0;
        {
            std::unique_lock lock(mutex_);
            if (requests_.size() >= kMaxRequests) {
                res.status = 503;
                return;
            }
            requests_.push_back({req.method, req.path, req.body, req.get_header_value("Authorization"), Clock::now()});
            released_.wait_for(lock, std::chrono::seconds(60), [this] { return !stalled_; });
            session = sessionAnswer_;
            if (req.path == "/v1/sessions") number = ++sessions_;
        }
        const std::string json = "application/json";
        if (req.method == "POST" && req.path == "/v1/players") {
            res.status = 201;
            res.set_content(R"({"id": 7, "name": "Ahab", "token": ")" + kToken + "\"}", json);
        } else if (req.method == "POST" && req.path == "/v1/seeds") {
            res.status = 201;
            res.set_content(R"({"seed": "77", "expires": )" + std::to_string(unixNow() + 86400) + "}", json);
        } else if (req.method == "POST" && req.path == "/v1/sessions") {
            if (session) {
                session(req, res, number);
            } else {
                res.status = 200;
                res.set_content(R"({"credited": [{"level": 1, "hunted": 6}], "total": 6, "rank": 1})", json);
            }
        } else if (req.method == "GET" && req.path == "/v1/board") {
            res.status = 200;
            res.set_content(R"({"players": 1, "entries": [{"rank": 1, "name": "Ahab", "total": 6}]})", json);
        } else if (req.method == "GET" && req.path.rfind("/v1/players/", 0) == 0) {
            res.status = 200;
            res.set_content(R"({"id": 7, "name": "Ahab", "rank": 1, "total": 6, "neighbours": []})", json);
        } else {
            res.status = 404;
            res.set_content(R"({"error": "not-found", "message": "no such thing"})", json);
        }
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stalled_ = false;
    std::vector<Request> requests_;
    Answer sessionAnswer_;
    int sessions_ = 0;
};

// A loopback address nobody listens on (a server was there a moment ago).
std::string deadServerUrl() {
    FakeBoard gone;
    return gone.url();
}

// ---- Files -----------------------------------------------------------------------------------
// A file still being written: "<name>.<ext>.XXXXXX", the temporary a file is written to before
// it is renamed into place (SafeFile.h), which the queue's reader never takes.
bool beingWritten(const std::string& name) {
    if (name.size() < 8 || name[name.size() - 7] != '.') return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return name.find('.') < name.size() - 7;
}

// The finished files of a folder (not hidden, not still being written), in order.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.front() != '.' && !beingWritten(name)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

template <class Predicate>
bool waitFor(Predicate done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// ---- Processes -------------------------------------------------------------------------------
struct Child {
    pid_t pid = -1;
    std::string outputPath;
};

// Standard output and error both to `outputPath`.
Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& outputPath) {
    test_support::ProcessCommand command;
    command.args = args;
    command.env = env;
    command.out = test_support::Stream::file(outputPath);
    command.err = test_support::Stream::descriptor(STDOUT_FILENO);
    return Child{test_support::startProcess(command), outputPath};
}

// The exit status, or -1 when it had to be killed at the deadline.
int waitChild(const Child& child, double seconds) { return test_support::waitProcessFor(child.pid, seconds); }

// The board client alone on `dir` until its queue is empty (or `seconds`); what it printed.
std::string runProbe(const scenario::Scenario& game, const std::string& dir, const std::string& server, double seconds) {
    const std::string out = game.directory() + "/probe.out";
    const Child child = spawn({PELAGOR_TEST_JAVA, "-Xrs", "-XX:-UsePerfData", "-cp", PELAGOR_TEST_BOARD_PROBE,
                               "com.quorvane.pelagor.BoardProbe", dir, server, "Ahab",
                               std::to_string(static_cast<int>(seconds))},
                              game.environment(), out);
    EXPECT_GT(child.pid, 0);
    EXPECT_EQ(waitChild(child, seconds + 120), 0) << scenario::readFile(out);
    return scenario::readFile(out);
}

// ---- Fixture ---------------------------------------------------------------------------------
class OnlineBoard : public ::testing::Test {
protected:
    void SetUp() override {
        game_.noSeed();
        game_.env("PELAGOR_BOARD_NAME", "Ahab");
        dir_ = host::boardDirFor(game_.storePath());
    }
    void pointAt(const std::string& url) { game_.env("PELAGOR_BOARD_SERVER", url); }
    void issueSeed(std::uint64_t seed) {
        fs::create_directories(dir_);
        scenario::writeFile(dir_ + "/seed", std::to_string(seed) + "\n" + std::to_string(unixNow() + 3600) + "\n");
    }
    void giveToken() {
        fs::create_directories(dir_);
        scenario::writeFile(dir_ + "/token", "7\n" + kToken + "\n");
    }
    fs::path queue() const { return fs::path(dir_) / "queue"; }
    fs::path refused() const { return fs::path(dir_) / "refused"; }
    // Short runs of the game until its client has sent the queue (each run's end gives it a moment).
    bool runUntilQueueIsSent(std::vector<scenario::Run>* runs = nullptr) {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline) {
            scenario::Run run = game_.run("wait 1\n");
            EXPECT_EQ(run.exitStatus, 0) << run.describe();
            if (runs) runs->push_back(std::move(run));
            if (filesIn(queue()).empty()) return true;
        }
        return false;
    }

    scenario::Scenario game_;
    std::string dir_;
};

// ---- The files ---------------------------------------------------------------------------------

TEST_F(OnlineBoard, TheIssuedSeedIsReadOnlyWhileItHolds) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> seed;
        const char* why;
    };
    const std::string later = std::to_string(unixNow() + 60), earlier = std::to_string(unixNow() - 60);
    const Case cases[] = {
        {nullptr, std::nullopt, "no file"},
        {"18446744073709551615\n", 18446744073709551615ull, "no expiry, the largest seed"},
        {"42\n", 42, "no expiry"},
        {"nonsense\n", std::nullopt, "not a seed"},
        {"-1\n", std::nullopt, "negative"},
        {"18446744073709551616\n", std::nullopt, "too large"},
    };
    for (const Case& c : cases) {
        fs::create_directories(dir_);
        if (c.text) scenario::writeFile(dir_ + "/seed", c.text);
        EXPECT_EQ(host::readIssuedSeed(dir_, unixNow()), c.seed) << c.why;
        EXPECT_EQ(fs::exists(dir_ + "/seed"), c.seed.has_value()) << c.why << ": a bad seed goes, a good one waits";
        host::discardIssuedSeed(dir_);
    }
    scenario::writeFile(dir_ + "/seed", "9\n" + later + "\n");
    EXPECT_EQ(host::readIssuedSeed(dir_, unixNow()), 9u);
    scenario::writeFile(dir_ + "/seed", "9\n" + earlier + "\n");
    EXPECT_EQ(host::readIssuedSeed(dir_, unixNow()), std::nullopt) << "expired";
    EXPECT_FALSE(fs::exists(dir_ + "/seed"));
    EXPECT_EQ(host::boardDirFor("/x/run.db"), "/x/run-board");
}

// ---- The game ----------------------------------------------------------------------------------

TEST_F(OnlineBoard, AWonSessionIsQueuedAndDeliveredOnceTheServerIsUp) {
    issueSeed(5);
    pointAt(deadServerUrl());
    const scenario::Run played = game_.run(scenario::readFile(kFixture));
    ASSERT_EQ(played.exitStatus, 0) << played.describe();
    ASSERT_NE(played.find("java", "method", "submitscore"), nullptr) << played.describe();
    EXPECT_FALSE(fs::exists(dir_ + "/seed")) << "the seed goes with the launch";
    EXPECT_TRUE(played.logged("board: the session's replay is queued as ")) << played.describe();
    EXPECT_TRUE(played.logged("board: 1 replay(s) wait in the queue for the next launch")) << played.describe();

    const std::vector<fs::path> queued = filesIn(queue());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_NE(queued[0].filename().string().find("-5.replay"), std::string::npos) << queued[0];
    const std::string replay = scenario::readFile(queued[0].string());
    EXPECT_EQ(replay.rfind("# pelagor " PELAGOR_TEST_VERSION " --window 1024x768 --seed 5\n", 0), 0u) << replay.substr(0, 200);
    // The queued replay plays the won session again.
    const scenario::Run again = game_.runRaw({"--replay", queued[0].string(), "--trace", "-"});
    ASSERT_EQ(again.exitStatus, 0) << again.describe();
    EXPECT_NE(again.stdoutText.find(R"("method":"submitscore","args":["6"])"), std::string::npos);

    FakeBoard board;
    pointAt(board.url());
    std::vector<scenario::Run> runs;
    ASSERT_TRUE(runUntilQueueIsSent(&runs)) << runs.back().describe();
    const std::vector<FakeBoard::Request> sent = board.requests("/v1/sessions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, replay);
    EXPECT_EQ(sent[0].authorization, "Bearer " + kToken);
    EXPECT_TRUE(filesIn(refused()).empty());

    // Registered on the way: the token is the player's alone and never told.
    struct stat info {};
    ASSERT_EQ(::stat((dir_ + "/token").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(scenario::readFile(dir_ + "/token"), "7\n" + kToken + "\n");
    for (const scenario::Run* run : std::vector<const scenario::Run*>{&played, &runs.front(), &runs.back()}) {
        EXPECT_EQ(run->traceText.find(kToken), std::string::npos);
        EXPECT_EQ(run->stderrText.find(kToken), std::string::npos);
    }
    // The next launch's seed, issued on the way.
    ASSERT_FALSE(board.requests("/v1/seeds").empty());
    EXPECT_EQ(scenario::readFile(dir_ + "/seed").rfind("77\n", 0), 0u);
}

TEST_F(OnlineBoard, AReplayQueuedWhenTheGameIsKilledIsDeliveredByTheNextLaunch) {
    issueSeed(5);
    FakeBoard board;
    pointAt(board.url());
    const std::string script = game_.directory() + "/long.script";
    scenario::writeFile(script, scenario::readFile(kFixture) + "wait 3600\n");
    const Child child = spawn({scenario::pelagorBinary(), "--headless", "--script", script, "--store", game_.storePath()},
                              game_.environment(), game_.directory() + "/killed.out");
    ASSERT_GT(child.pid, 0);
    const bool queuedInTime = waitFor([&] { return !filesIn(queue()).empty(); }, 120);
    ::kill(child.pid, SIGKILL);
    EXPECT_EQ(waitChild(child, 60), 128 + SIGKILL);
    ASSERT_TRUE(queuedInTime) << scenario::readFile(game_.directory() + "/killed.out");
    EXPECT_TRUE(board.requests("/v1/sessions").empty()) << "the running session holds its replay back";

    const std::vector<fs::path> queued = filesIn(queue());
    ASSERT_EQ(queued.size(), 1u);
    const std::string replay = scenario::readFile(queued[0].string());
    ASSERT_TRUE(runUntilQueueIsSent());
    // A send whose answer came too late for the client (a busy machine) is sent again; the
    // board answers a resent file with its first verdict, so only the same file may repeat.
    const std::vector<FakeBoard::Request> sent = board.requests("/v1/sessions");
    ASSERT_FALSE(sent.empty()) << "the queue emptied without a send";
    for (const FakeBoard::Request& request : sent) EXPECT_EQ(request.body, replay);
    EXPECT_TRUE(filesIn(refused()).empty());
}

TEST_F(OnlineBoard, TheGameGoesOnWhileTheServerStalls) {
    issueSeed(5);
    FakeBoard board;
    board.stall();
    pointAt(board.url());
    // The won level, then hours of game time with a state line a minute (the trace is flushed
    // at every line).
    std::string text = scenario::readFile(kFixture);
    for (int minute = 0; minute < 600; ++minute) text += "wait 60\nstate\n";
    const std::string script = game_.directory() + "/stall.script", trace = game_.directory() + "/stall.trace";
    scenario::writeFile(script, text);
    const Child child = spawn({scenario::pelagorBinary(), "--headless", "--script", script, "--trace", trace, "--store",
                               game_.storePath()},
                              game_.environment(), game_.directory() + "/stall.out");
    ASSERT_GT(child.pid, 0);
    auto lastFrame = [&] {
        const std::vector<scenario::Event> events = scenario::parseTrace(scenario::readFile(trace));
        return events.empty() ? std::int64_t{0} : events.back().f;
    };
    // Once the client waits on the server, the game's frames still go on: a minute of game
    // time and more.
    const bool asked = board.waitForRequest("", 120);
    const std::int64_t then = lastFrame();
    const bool wentOn = waitFor([&] { return lastFrame() >= then + 3600; }, 120);
    ::kill(child.pid, SIGKILL);
    waitChild(child, 60);
    ASSERT_TRUE(asked) << scenario::readFile(game_.directory() + "/stall.out");
    EXPECT_TRUE(wentOn) << "frames stopped at " << lastFrame() << " while the server stalled";
    EXPECT_EQ(board.requests("/v1/sessions").size(), 0u);
    EXPECT_EQ(filesIn(queue()).size(), 1u) << "the won session's replay waits in the queue";
}

TEST_F(OnlineBoard, SessionsThatAreNotThePlayersOwnAreNotSent) {
    struct Case {
        std::vector<std::string> args;
        const char* logged;
    };
    const Case cases[] = {
        {{"--seed", "5"}, "board: --seed is given; this session is not sent"},
        {{"--autoplay"}, "board: the autoplayer plays this session; it is not sent"},
    };
    FakeBoard board;
    pointAt(board.url());
    for (const Case& c : cases) {
        issueSeed(5);
        game_.clearArgs();
        for (const std::string& a : c.args) game_.arg(a);
        const scenario::Run run = game_.run(scenario::readFile(kFixture));
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        EXPECT_TRUE(run.logged(c.logged)) << run.describe();
        EXPECT_TRUE(fs::exists(dir_ + "/seed")) << "the issued seed is kept for a session of the player's";
        EXPECT_TRUE(filesIn(queue()).empty()) << c.logged;
    }
    game_.clearArgs();
    // Without the opt-in a headless run never reaches a server.
    game_.env("PELAGOR_BOARD_SERVER", "");
    const std::size_t before = board.requests().size();
    const scenario::Run plain = game_.run(scenario::readFile(kFixture));
    ASSERT_EQ(plain.exitStatus, 0) << plain.describe();
    EXPECT_FALSE(plain.logged("board:")) << plain.describe();
    EXPECT_EQ(board.requests().size(), before);
    EXPECT_TRUE(fs::exists(dir_ + "/seed"));
}

TEST_F(OnlineBoard, ALaunchThatCannotRunKeepsTheSeedForOneThatCan) {
    // Another game holds the progress (this test, as that game would): this launch ends at once
    // and must not use up the seed.
    std::string error;
    const std::unique_ptr<platform::SqliteStore> holder = platform::SqliteStore::open(game_.storePath(), error);
    ASSERT_TRUE(holder) << error;
    issueSeed(5);
    FakeBoard board;
    pointAt(board.url());
    const scenario::Run second = game_.run(scenario::readFile(kFixture));
    EXPECT_EQ(second.exitStatus, 1) << second.describe();
    EXPECT_EQ(scenario::readFile(dir_ + "/seed").rfind("5\n", 0), 0u) << "the seed waits for the next launch";
    EXPECT_TRUE(board.requests().empty());
}

// ---- The client on its own ------------------------------------------------------------------

TEST_F(OnlineBoard, RefusedReplaysAreMovedAsideWithTheirReasonAndTheRestWait) {
    giveToken();
    fs::create_directories(queue());
    struct Case {
        const char* file;
        int status;
        const char* body;
        const char* why;  // the .why file; nullptr: kept in the queue
    };
    const Case cases[] = {
        {"a.replay", 422, R"({"error": "replay-refused", "message": "the seed was already used"})",
         "HTTP 422 replay-refused: the seed was already used\n"},
        {"b.replay", 413, R"({"error": "too-large", "message": "over 8 MiB"})", "HTTP 413 too-large: over 8 MiB\n"},
        {"c.replay", 400, R"({"error": "bad-request", "message": "no\tbody\nhere"})",
         "HTTP 400 bad-request: no?body?here\n"},
        {"d.replay", 503, "", nullptr},
        {"e.replay", 200, R"({"credited": [], "total": 0, "rank": 0})", nullptr},
    };
    for (const Case& c : cases) scenario::writeFile((queue() / c.file).string(), std::string("# replay ") + c.file + "\n");
    // What a killed write leaves is not a replay to send.
    scenario::writeFile((queue() / "half.replay.Ab12Cd").string(), "# half");
    FakeBoard board;
    board.onSession([&](const httplib::Request& req, httplib::Response& res, int) {
        for (const Case& c : cases)
            if (req.body.find(c.file) != std::string::npos) {
                res.status = c.status;
                res.set_content(c.body, "application/json");
            }
    });
    const std::string printed = runProbe(game_, dir_, board.url(), 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.why) {
            EXPECT_TRUE(fs::exists(refused() / c.file)) << printed;
            EXPECT_EQ(scenario::readFile((refused() / (std::string(c.file) + ".why")).string()), c.why);
            EXPECT_FALSE(fs::exists(queue() / c.file));
        } else {
            EXPECT_FALSE(fs::exists(refused() / c.file));
        }
    }
    EXPECT_TRUE(fs::exists(queue() / "d.replay")) << "a server error keeps the replay";
    EXPECT_FALSE(fs::exists(queue() / "e.replay")) << "an accepted replay is removed";
    EXPECT_NE(printed.find("left 1"), std::string::npos) << printed;
    for (const FakeBoard::Request& sent : board.requests("/v1/sessions")) EXPECT_NE(sent.body, "# half");
    EXPECT_TRUE(fs::exists(queue() / "half.replay.Ab12Cd"));
    EXPECT_EQ(printed.find(kToken), std::string::npos);
}

TEST_F(OnlineBoard, RetryAfterIsHonouredAndServerErrorsBackOff) {
    struct Case {
        int status;
        const char* retryAfter;
        double atLeastSeconds;
    };
    const Case cases[] = {{429, "3", 3.0}, {503, nullptr, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        giveToken();
        fs::create_directories(queue());
        scenario::writeFile((queue() / "one.replay").string(), "# one\n");
        FakeBoard board;
        board.onSession([&](const httplib::Request&, httplib::Response& res, int number) {
            if (number == 1) {
                res.status = c.status;
                if (c.retryAfter) res.set_header("Retry-After", c.retryAfter);
                res.set_content(R"({"error": "later", "message": "not now"})", "application/json");
            } else {
                res.status = 200;
                res.set_content(R"({"credited": [], "total": 0, "rank": 0})", "application/json");
            }
        });
        const std::string printed = runProbe(game_, dir_, board.url(), 60);
        EXPECT_NE(printed.find("left 0"), std::string::npos) << printed;
        const std::vector<FakeBoard::Request> tries = board.requests("/v1/sessions");
        ASSERT_EQ(tries.size(), 2u) << printed;
        EXPECT_GE(std::chrono::duration<double>(tries[1].when - tries[0].when).count(), c.atLeastSeconds - 0.05);
    }
}

TEST_F(OnlineBoard, ARefusedNameStopsRegisteringUntilTheNextLaunch) {
    fs::create_directories(queue());
    scenario::writeFile((queue() / "one.replay").string(), "# one\n");
    httplib::Server server;
    std::atomic<int> registrations{0};
    server.Post("/v1/players", [&](const httplib::Request&, httplib::Response& res) {
        ++registrations;
        res.status = 409;
        res.set_content(R"({"error": "name-taken", "message": "someone has that name"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string printed = runProbe(game_, dir_, "http://127.0.0.1:" + std::to_string(port), 4);
    server.stop();
    serving.join();
    EXPECT_EQ(registrations.load(), 1);
    EXPECT_NE(printed.find("the server refused the name 'Ahab': someone has that name"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(dir_ + "/token"));
    EXPECT_TRUE(fs::exists(queue() / "one.replay"));
}

}  // namespace
