// The board end to end: a real pelagor-board on loopback, on SQLite and on PostgreSQL,
// verifying replays of real sessions with the real game. The replays in data/ were recorded
// by the game in window sessions (pelagor --record); each wins level 1 hunting 6 sharks with
// the seed its name gives. Tests issue those seeds straight into the storage, as if the
// board had drawn them, since the board's own draws are unpredictable.
//
// Should the game ever play differently, record them again (about 35 s each, on SDL's dummy
// video driver, the built-in player acting through the window's input), e.g. for seed 7:
//   printf 'wait 1.5\ntap 578 135\nwait 1\ntap 512 395\nwait 35\n' > /tmp/level1.script
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/dev/pelagor --autoplay --seed 7
//     --store "$(mktemp -d)/p.db" --script /tmp/level1.script --record tests/board/data/level1-seed7.replay
// (one command) and check that replaying it stores CCC_Score1.

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "BoardTestSupport.h"

namespace {

using nlohmann::json;
using board_test::BoardProcess;

// What the tests look at in a response. status stays 0 when no answer came, and retryAfter is
// empty when the header is missing.
struct Answer {
    int status = 0;
    json body;
    std::string retryAfter;
};

struct Player {
    std::int64_t id = 0;
    std::string token;
};

// Replaces the first seed alone, which is the one in the header: with 7, "--seed 12" becomes
// "--seed 7". A replay without a seed comes back unchanged.
std::string withSeed(const std::string& replay, std::uint64_t seed) {
    return std::regex_replace(replay, std::regex("--seed [0-9]+"), "--seed " + std::to_string(seed),
                              std::regex_constants::format_first_only);
}

// `lines` must bring its own final newline, or its last line would run into the replay's next one.
// "# h\nstep 1\n" with "x\n" gives "# h\nx\nstep 1\n".
std::string afterHeader(const std::string& replay, const std::string& lines) {
    const std::size_t end = replay.find('\n') + 1;
    return replay.substr(0, end) + lines + replay.substr(end);
}

// `line` put in place of the replay's Nth `step` line's neighbour: right before it.
std::string beforeStep(const std::string& replay, int n, const std::string& line) {
    // `at` ends on the newline before the Nth step line; the + 1 leaves that newline with the line
    // above. The replay must hold at least n step lines: a failed search gives npos, which wraps
    // to 0 and puts the text in front of the header.
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = replay.find("\nstep ", at + 1);
    return replay.substr(0, at + 1) + line + "\n" + replay.substr(at + 1);
}

// Runs a board on the storage named by the test parameter. SetUp prepares the storage, but each
// test calls start() itself because some need extra options. From then on `http` talks to the
// server, while `storage` reaches the same data directly.
class BoardService : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // An empty string means the storage is ready; otherwise it is the reason, and the test
        // body is skipped.
        if (const std::string why = backend.start(GetParam(), dir.path()); !why.empty()) GTEST_SKIP() << why;
    }
    // Returns false after recording a failure, so the test has to return at once: http and storage
    // are still null then.
    bool start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = backend.serverArgs;
        args.insert(args.end(), extra.begin(), extra.end());
#ifdef PELAGOR_BOARD_TEST_SANITIZED
        // A sanitised game reserves terabytes of address space for its shadow memory.
        args.insert(args.end(), {"--verify-memory", "0"});
#endif
        server = std::make_unique<BoardProcess>(dir.path(), args);
        EXPECT_TRUE(server->started()) << server->output();
        if (!server->started()) return false;
        http = server->client();
        storage = backend.open();
        return true;
    }
    // Checks what holds for every response, so the tests need not repeat it: the body is JSON, and
    // a status from 400 up comes with both "error" and "message".
    Answer answer(const httplib::Result& r) {
        Answer a;
        if (!r) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(r.error());
            return a;
        }
        a.status = r->status;
        // With exceptions off, a body that does not parse becomes a discarded value, which the
        // check below reports together with the raw text.
        a.body = json::parse(r->body, nullptr, false);
        a.retryAfter = r->get_header_value("Retry-After");
        EXPECT_FALSE(a.body.is_discarded()) << "not JSON: " << r->body;
        if (a.status >= 400) {
            EXPECT_TRUE(a.body.contains("error") && a.body.contains("message")) << r->body;
        }
        return a;
    }
    Answer get(const std::string& path) { return answer(http->Get(path.c_str())); }
    Answer post(const std::string& path, const std::string& body, const std::string& type, const std::string& token = "") {
        httplib::Headers headers;
        // An empty token sends no Authorization header at all, which is how the tests try a
        // request without one.
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return answer(http->Post(path.c_str(), headers, body, type.c_str()));
    }
    Player join(const std::string& name) {
        const Answer a = post("/v1/players", json{{"name", name}}.dump(), "application/json");
        EXPECT_EQ(a.status, 201) << a.body;
        return Player{a.body.value("id", std::int64_t{0}), a.body.value("token", std::string())};
    }
    // Puts a chosen seed into the storage, since a recorded session replays under the seed it was
    // recorded with. The default expiry lies far in the future; a small value such as 1000 makes
    // the seed expired. The assertion leaves this helper alone, not the calling test.
    void issue(std::uint64_t seed, const Player& p, std::int64_t expires = 4000000000) {
        ASSERT_TRUE(storage->addSeed(seed, p.id, 1, expires));
    }
    // Takes a seed the board draws itself, for tests that rewrite the replay's header. It arrives
    // as a decimal string, and stoull covers the full unsigned 64-bit range.
    std::uint64_t drawSeed(const Player& p) {
        const Answer a = post("/v1/seeds", "", "application/json", p.token);
        EXPECT_EQ(a.status, 201) << a.body;
        return std::stoull(a.body.value("seed", std::string("0")));
    }
    Answer submit(const Player& p, const std::string& replay) { return post("/v1/sessions", replay, "text/plain", p.token); }

    // Members are destroyed in reverse order: the storage handle and the client go first, then the
    // board stops, then the backend goes, and the folder they work in is removed last. Reordering
    // them could take the database or the folder from a running board.
    board_test::TempDir dir;
    board_test::BackendUnderTest backend;
    std::unique_ptr<BoardProcess> server;
    std::unique_ptr<httplib::Client> http;
    std::unique_ptr<board::Storage> storage;
};

// Follows two players through the whole path: join, submit, retry, and the resulting ranks. Both
// sessions win level 1 with 6 sharks, so the tie rules are tested as well.
TEST_P(BoardService, AWonLevelCountsWithItsVerifiedCountAndNothingElse) {
    if (!start()) return;
    EXPECT_EQ(get("/v1/board").body, (json{{"players", 0}, {"entries", json::array()}}));
    const Player ann = join("Ann"), bob = join("Bob");
    const std::string annSession = board_test::fixture("level1-seed7.replay");
    const std::string bobSession = board_test::fixture("level1-seed12.replay");
    issue(7, ann);
    issue(12, bob);

    // Claims of stored bests in `set` lines are the device's word: the board ignores them.
    const std::string claiming =
        afterHeader(annSession, "set CCC_Score1 60\nset CCC_Score5 99\nset CCC_Score22 500\nset CCC_TotalScore 999\n");
    Answer a = submit(ann, claiming);
    ASSERT_EQ(a.status, 200) << a.body;
    // The replay claimed 60 for level 1 and more elsewhere, yet 6 is credited: the count comes
    // from replaying the session.
    EXPECT_EQ(a.body, (json{{"credited", json::array({json{{"level", 1}, {"hunted", 6}}})}, {"total", 6}, {"rank", 1}}));

    // The same file again (a client retrying) is answered, and credits nothing twice; the
    // same seed with another file is refused; another player cannot hand in Ann's session.
    a = submit(ann, claiming);
    EXPECT_EQ(a.status, 200) << a.body;
    // The retry succeeds with an empty credit list while the total stays 6, so a client that lost
    // the first answer can send the file again.
    EXPECT_EQ(a.body["credited"], json::array());
    EXPECT_EQ(a.body["total"], 6);
    // Without the claiming lines this is a different file, though it carries the same seed 7.
    a = submit(ann, annSession);
    EXPECT_EQ(a.status, 422);
    EXPECT_EQ(a.body.value("error", ""), "replay-refused");
    EXPECT_NE(a.body.value("message", "").find("seed already used"), std::string::npos) << a.body;
    // Seed 7 is by now both used and Ann's; the answer to Bob names the ownership.
    a = submit(bob, annSession);
    EXPECT_EQ(a.status, 422);
    EXPECT_NE(a.body.value("message", "").find("seed of another player"), std::string::npos) << a.body;

    a = submit(bob, bobSession);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.body["credited"], json::array({json{{"level", 1}, {"hunted", 6}}}));
    EXPECT_EQ(a.body["rank"], 1) << "a tie shares the rank";
    // Equal totals share rank 1, and the order within the rank follows who got there first.
    EXPECT_EQ(get("/v1/board").body,
              (json{{"players", 2},
                    {"entries", json::array({json{{"rank", 1}, {"name", "Ann"}, {"total", 6}},
                                             json{{"rank", 1}, {"name", "Bob"}, {"total", 6}}})}}))
        << "Ann reached 6 first";
    // around=1 asks for one neighbour on either side, and the player is part of the list. Bob has
    // Ann before him and nobody after, so two entries come back.
    a = get("/v1/players/" + std::to_string(bob.id) + "/rank?around=1");
    EXPECT_EQ(a.body, (json{{"id", bob.id},
                            {"name", "Bob"},
                            {"rank", 1},
                            {"total", 6},
                            {"neighbours", json::array({json{{"rank", 1}, {"name", "Ann"}, {"total", 6}},
                                                        json{{"rank", 1}, {"name", "Bob"}, {"total", 6}}})}}));
}

// Each case spoils one thing in a session that is otherwise fine and expects the refusal to name
// it.
TEST_P(BoardService, EditedForgedAndUnissuedReplaysAreRefusedWithTheirReason) {
    if (!start()) return;
    const Player ann = join("Ann");
    const std::string session = board_test::fixture("level1-seed7.replay");
    struct Case {
        const char* what;
        // The edit works on the text after the new seed is in place, so a case can also remove the
        // seed.
        std::function<std::string(const std::string&)> edit;  // of the session under a fresh seed
        const char* reason;
    };
    // Reasons such as "autoplay", "screenshot" and "damaged" can be read off the text. "does not
    // replay" is for recordings that look well formed but that the game does not play through. A
    // `set CCC_Level` line is among them: directly after the header such lines are allowed, but
    // here it comes after hundreds of frames.
    const std::vector<Case> cases = {
        {"autoplay in the header",
         [](const std::string& r) { return std::regex_replace(r, std::regex("(--seed [0-9]+)"), "$1 --autoplay"); },
         "autoplay"},
        {"an autoplay line", [](const std::string& r) { return afterHeader(r, "# autoplay\n"); }, "autoplay"},
        {"a screenshot line",
         [](const std::string& r) { return beforeStep(r, 40, "screenshot /proc/self/fd/1"); }, "screenshot"},
        {"a spliced frame longer than any frame", [](const std::string& r) { return beforeStep(r, 500, "step 0.5"); },
         "does not replay"},
        {"a progress line spliced in after the first frame",
         [](const std::string& r) { return beforeStep(r, 500, "set CCC_Level 21"); }, "does not replay"},
        {"a line the game does not know", [](const std::string& r) { return beforeStep(r, 10, "teleport 1 2"); },
         "does not replay"},
        {"no seed in the header",
         [](const std::string& r) { return std::regex_replace(r, std::regex(" --seed [0-9]+"), ""); }, "damaged"},
        {"not a recording", [](const std::string&) { return std::string("hello\n"); }, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A newly drawn seed per case keeps a used or unknown seed from being the reason for the
        // refusal.
        const Answer a = submit(ann, c.edit(withSeed(session, drawSeed(ann))));
        EXPECT_EQ(a.status, 422) << a.body;
        EXPECT_EQ(a.body.value("error", ""), "replay-refused");
        EXPECT_NE(a.body.value("message", "").find(c.reason), std::string::npos) << a.body;
    }

    // Seeds the board did not issue, or no longer honours.
    Answer a = submit(ann, session);
    EXPECT_NE(a.body.value("message", "").find("unknown seed"), std::string::npos) << a.body;
    // Issuing it with an expiry long past changes the answer from unknown to expired, for the very
    // same file.
    issue(7, ann, 1000);
    a = submit(ann, session);
    EXPECT_EQ(a.status, 422);
    EXPECT_NE(a.body.value("message", "").find("seed expired"), std::string::npos) << a.body;
    // Ann has joined but has no verified total, so the board still counts no players.
    EXPECT_EQ(get("/v1/board").body["players"], 0) << "nothing refused counted";
}

TEST_P(BoardService, BadRequestsGetTheirDocumentedErrors) {
    // Both limits are set low so that a few small requests reach them. The order of requests with
    // Ann's token matters below: an added one would use up part of her four.
    if (!start({"--max-body", "4096", "--rate-per-token", "4"})) return;
    const Player ann = join("Ann");

    struct NameCase {
        json body;
        int status;
        const char* error;
    };
    const std::string twenty =
        "\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84"
        "\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84";
    // An empty error marks the case that succeeds. "Ann" is taken because she joined above. A name
    // of the wrong type or a missing "name" is a bad request, not a bad name.
    const std::vector<NameCase> names = {
        {json{{"name", twenty}}, 201, ""},  // 20 characters, 40 bytes
        {json{{"name", twenty + "x"}}, 400, "bad-name"},
        {json{{"name", ""}}, 400, "bad-name"},
        {json{{"name", " Cid"}}, 400, "bad-name"},
        {json{{"name", "Cid "}}, 400, "bad-name"},
        {json{{"name", "C\tid"}}, 400, "bad-name"},
        {json{{"name",
               "C\x7f"
               "id"}},
         400, "bad-name"},
        {json{{"name", "Ann"}}, 409, "name-taken"},
        {json{{"name", 5}}, 400, "bad-request"},
        {json{{"nom", "Cid"}}, 400, "bad-request"},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.body.dump());
        const Answer a = post("/v1/players", c.body.dump(), "application/json");
        EXPECT_EQ(a.status, c.status) << a.body;
        if (*c.error) {
            EXPECT_EQ(a.body.value("error", ""), c.error);
        }
    }
    // Written by hand because dump() throws on text that is not UTF-8.
    EXPECT_EQ(post("/v1/players", "{\"name\": \"\xff\"}", "application/json").status, 400) << "not UTF-8";

    // Changing the last digit to another hex digit keeps the token well formed, so the comparison
    // of the secret has to catch it.
    std::string wrongSecret = ann.token;
    wrongSecret.back() = wrongSecret.back() == '0' ? '1' : '0';
    // No token, one without the right form, a wrong secret, and Ann's secret under another id: the
    // same 401 and error for them all, so the answer does not tell which part was wrong.
    for (const std::string& token : {std::string(), std::string("nonsense"), wrongSecret,
                                     std::to_string(ann.id + 1) + ann.token.substr(ann.token.find('.'))}) {
        SCOPED_TRACE(token);
        const Answer a = post("/v1/sessions", "# pelagor 1.0.0 --seed 1\n", "text/plain", token);
        EXPECT_EQ(a.status, 401);
        EXPECT_EQ(a.body.value("error", ""), "bad-token");
    }
    // 5000 bytes exceed the 4096 allowed. This request does not count against the token, or the
    // third seed drawn below would already be held back.
    Answer a = post("/v1/sessions", std::string(5000, 'x'), "text/plain", ann.token);
    EXPECT_EQ(a.status, 413);
    EXPECT_EQ(a.body.value("error", ""), "too-large");
    a = post("/v1/sessions", "# pelagor 1.0.0 --seed 1\n", "application/json", ann.token);
    EXPECT_EQ(a.status, 400);
    // Numbers outside the accepted range and a word in place of a number are refused, not clamped
    // to the nearest limit.
    for (const char* query : {"/v1/board?limit=0", "/v1/board?limit=101", "/v1/board?offset=-1", "/v1/board?limit=ten",
                              "/v1/players/1/rank?around=11"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(get(query).status, 400);
    }
    a = get("/v1/players/424242/rank");
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body.value("error", ""), "unknown-player");
    EXPECT_EQ(get("/v2/board").status, 404);

    // Four requests a minute with this token; the one with the wrong content type was the
    // first (requests with a bad token count against the address only).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post("/v1/seeds", "", "application/json", ann.token).status, 201);
    // The fifth counted request within the minute.
    a = post("/v1/seeds", "", "application/json", ann.token);
    EXPECT_EQ(a.status, 429) << a.body;
    EXPECT_EQ(a.body.value("error", ""), "rate-limited");
    // atoi gives 0 for an empty string, so a missing Retry-After header fails here too.
    EXPECT_GE(std::atoi(a.retryAfter.c_str()), 1);
}

// These requests carry no token, so the limit per address is the one that applies. start() sends
// no request, so the full burst of 5 is there: of 8 requests, 3 are held. At 5 a minute a new one
// is due after 12 seconds, so the loop relies on finishing sooner.
TEST_P(BoardService, AFloodFromOneAddressIsHeldBack) {
    if (!start({"--rate-per-address", "5"})) return;
    int held = 0;
    std::string retryAfter;
    for (int i = 0; i < 8; ++i) {
        const Answer a = get("/v1/board");
        if (a.status == 429) {
            ++held;
            retryAfter = a.retryAfter;
            EXPECT_EQ(a.body.value("error", ""), "rate-limited");
        }
    }
    EXPECT_EQ(held, 3);
    EXPECT_GE(std::atoi(retryAfter.c_str()), 1);
}

// Each TEST_P above runs once per storage, and backendName supplies the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, BoardService, testing::Values("sqlite", "postgresql"), board_test::backendName);

}  // namespace

namespace {

// Covers the board with a certificate: a client that checks it gets an answer, plain HTTP does
// not, and unusable files keep the board from starting.
TEST(BoardTls, ServesHttpsWithTheGivenCertificateOnly) {
    board_test::TempDir dir;
    if (::access("/usr/bin/openssl", X_OK) != 0) {
        // Under CI a missing tool is a failure, so the test cannot drop out unnoticed; elsewhere
        // it is skipped.
        if (board_test::underCi()) FAIL() << "CI=true and no /usr/bin/openssl to make a certificate";
        GTEST_SKIP() << "no /usr/bin/openssl to make a certificate";
    }
    const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
    // The client connects by address and checks the certificate against it, so the address must be
    // in subjectAltName. -nodes leaves the key without a passphrase, which nobody could type here.
    ASSERT_EQ(board_test::runCommand({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                      "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                      "subjectAltName=IP:127.0.0.1"},
                                     dir.path() + "/openssl.log"),
              0)
        << board_test::readFile(dir.path() + "/openssl.log");
    board_test::BoardProcess server(dir.path(), {"--data", dir.path() + "/data", "--cert", cert, "--key", key});
    ASSERT_TRUE(server.started()) << server.output();
    EXPECT_NE(server.output().find("https://127.0.0.1:"), std::string::npos) << server.output();

    httplib::SSLClient secure("127.0.0.1", server.port());
    // The certificate is self-signed, so it serves as its own authority: with verification on,
    // this one file is enough.
    secure.set_ca_cert_path(cert.c_str());
    secure.enable_server_certificate_verification(true);
    secure.set_connection_timeout(10, 0);
    const auto r = secure.Get("/v1/board");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body), (json{{"players", 0}, {"entries", json::array()}}));
    // client() speaks plain HTTP to the same port, and a result without a response converts to
    // false.
    EXPECT_FALSE(server.client()->Get("/v1/board")) << "plain HTTP gets no answer";

    // A certificate that cannot be loaded stops the board with a message naming the files.
    board_test::BoardProcess broken(dir.path(), {"--data", dir.path() + "/data2", "--cert", key, "--key", cert});
    EXPECT_FALSE(broken.started());
    // output() also holds the board's standard error when no port was announced, so the message is
    // found on either stream.
    EXPECT_NE(broken.output().find("cannot load the certificate"), std::string::npos) << broken.output();
}

}  // namespace
