// The online board's figures, on loopback only, bounded in time:
//
//   bench_board verify [RUNS]            verification time of a 10-minute session (the game
//                                        replaying it in its limited child process)
//   bench_board query sqlite|postgresql [PLAYERS] [REQUESTS]
//                                        GET /v1/board and GET /v1/players/ID/rank latency,
//                                        p50/p99, with PLAYERS (1,000,000) on the board
//   bench_board submit [CLIENTS] [SECONDS]
//                                        POST /v1/sessions held by one server process with
//                                        CLIENTS (100) concurrent clients for SECONDS (60);
//                                        checks that every answered submission is stored
//
// The PostgreSQL runs start a server of Debian's postgresql in a temporary folder, as the
// tests do. Not run by CI: see bench/README.md.

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <random>
#include <regex>
#include <thread>

#include "BoardHarness.h"
#include "board/Verifier.h"
#include "tests/support/DesignPoints.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using board_test::BoardProcess;
using board_test::TempDir;

// Steady clock, so a change of the system time during a run can't bend a figure; the double keeps
// fractions of a millisecond.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Nearest-rank percentile on a sorted copy, so the caller's order stays as it was. The index is p
// times the size, cut to a whole number: 15 times at 0.5 give index 7, the middle one, and 100 at
// 0.5 give index 50, the upper of the two in the middle. The clamp keeps p = 1 on the last
// element, and an empty list gives 0.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Ten minutes of the infinite hunt: the menus, a gun, then 36,000 frames of 1/60 s while the
// waves swim by, with a shot every second.
std::string tenMinuteSession(std::uint64_t seed) {
    std::string text = "# pelagor 1.0.0 --window 1024x768 --seed " + std::to_string(seed) + "\n";
    text += "set InitFirst 1\nset CCC_Bullet1 15\nset CCC_Level 22\nset IsFirstAttttttt 1\nset SoundOn 1\n";
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) text += "step 0.016666668\n";
    };
    frames(90);
    text += design::kTapPlay;
    frames(60);
    text += design::kTapUpperGun;
    // The calls of frames() write 90 + 60 + 600 * 60 = 36,150 step lines, the number verify()
    // prints as text; change both together.
    for (int second = 0; second < 600; ++second) {
        // Seconds 19, 39, ... 599 tap the bullet box instead of firing: 30 of the 600 taps.
        text += second % 20 == 19 ? design::kTapBulletBox : design::kTapFire;
        frames(60);
    }
    return text;
}

// Times each verified run and each bare run into its own list, then compares the medians. Expects
// at least one run, since the minimum and maximum are read out of the lists.
int verify(int runs) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);  // the game runs as uid 65534 in a folder made in here
    board::Verifier verifier(std::string(PELAGOR_BINARY_DIR) + "/pelagor", dir.path(), board::VerifierLimits{});
    // The verifier and the bare game get this same playable text, not the raw session, so their
    // times differ only by what the verification adds.
    const std::string session = board::inspectReplay(tenMinuteSession(7)).playable;
    // The same replay played by the game alone, in turn with the verified runs, says what
    // the verification adds to the game's own time whatever the machine's load.
    const std::string file = dir.path() + "/ten-minutes.replay";
    board_test::writeFile(file, session);
    const std::vector<std::string> bare = {std::string(PELAGOR_BINARY_DIR) + "/pelagor", "--replay", file, "--trace",
                                           "/dev/null", "--activity-classpath", dir.path() + "/no-java"};
    std::vector<double> times, gameTimes;
    board::Verdict last;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        last = verifier.run(session);
        times.push_back(ms(Clock::now() - start));
        start = Clock::now();
        if (board_test::runCommand(bare, dir.path() + "/bare.log") != 0) std::fprintf(stderr, "verify: the bare run failed\n");
        gameTimes.push_back(ms(Clock::now() - start));
    }
    std::printf("verify: a 10-minute session (%zu bytes, 36,150 frames), %d runs, each in %s\n", session.size(), runs,
                verifier.isolation().c_str());
    std::printf("verify: outcome %s%s; credited", last.outcome == board::Verdict::Outcome::Accepted ? "accepted" : "NOT accepted: ",
                last.reason.c_str());
    for (const board::Credit& c : last.hunts) std::printf(" level %d: %d", c.level, c.hunted);
    std::printf("\nverify: median %.1f ms, min %.1f ms, max %.1f ms (goal <= 200 ms)\n", percentile(times, 0.5),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    std::printf("verify: the game alone on the same replay, in turn: median %.1f ms, min %.1f ms; verified / alone %.2f\n",
                percentile(gameTimes, 0.5), *std::min_element(gameTimes.begin(), gameTimes.end()),
                percentile(times, 0.5) / percentile(gameTimes, 0.5));
    // The exit status follows the verdict, not the 200 ms goal: a slow run still returns 0.
    return last.outcome == board::Verdict::Outcome::Accepted ? 0 : 1;
}

// 1,000,000 players with totals 1..5000 straight into the tables, in one statement each.
void fillSqlite(const std::string& path, int players) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One transaction: sqlite3_exec stops at the first statement that fails, so COMMIT isn't
    // reached and closing the connection rolls back. 7919 and 5000 share no factor, so 5000
    // players in a row take each total once (x = 1 gets 2920, x = 2 gets 839), and 1,000,000
    // players put 200 on each. The totals table and the seq counter are then derived from the
    // players, to agree with the rows written past the server.
    const std::string sql =
        "BEGIN; WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < " + std::to_string(players) +
        ") INSERT INTO players (name, salt, token_hash, total, seq, created) "
        "SELECT 'player ' || x, '00', '00', (x * 7919) % 5000 + 1, x, 0 FROM g;"
        "INSERT INTO totals (total, players) SELECT total, COUNT(*) FROM players GROUP BY total;"
        "UPDATE counters SET value = (SELECT MAX(seq) FROM players) WHERE name = 'seq'; COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) std::fprintf(stderr, "fill: %s\n", error);
    sqlite3_close(db);
}

// The same rows as fillSqlite() makes, so that both databases are measured on equal boards. The
// cast to bigint is needed: x * 7919 leaves the range of a 32-bit integer from x = 271,182 on,
// well before the last of 1,000,000 players.
void fillPostgres(const std::string& uri, int players) {
    pqxx::connection c(uri);
    pqxx::work w(c);
    w.exec(
        "INSERT INTO players (name, salt, token_hash, total, seq, created) SELECT 'player ' || x, '00', '00', "
        "(x::bigint * 7919) % 5000 + 1, x, 0 FROM generate_series(1, " +
        std::to_string(players) + ") AS x");
    w.exec("INSERT INTO totals (total, players) SELECT total, COUNT(*) FROM players GROUP BY total");
    // The next nextval() gives the highest seq plus one, so it can't repeat a seq written above.
    w.exec("SELECT setval('tie_seq', (SELECT MAX(seq) FROM players))");
    // VACUUM can't run inside a transaction block, so the rows are committed first and it goes
    // through a nontransaction.
    w.commit();
    pqxx::nontransaction(c).exec("VACUUM ANALYZE");  // as autovacuum would, soon after
}

// Starts the server twice: once to create the tables, then again on the filled database to be
// measured, by one client that sends one request at a time. A kind other than "postgresql" runs on
// SQLite.
int query(const std::string& kind, int players, int requests) {
    TempDir dir;
    // Declared after the folder and before the servers: destruction runs in reverse, so the
    // servers go first, then the cluster, then the folder that holds its files.
    std::unique_ptr<board_test::PostgresCluster> cluster;
    std::vector<std::string> args;
    if (kind == "postgresql") {
        cluster = std::make_unique<board_test::PostgresCluster>(dir.path() + "/postgres");
        if (!cluster->available()) {
            std::fprintf(stderr, "query: %s\n", cluster->why().c_str());
            return 1;
        }
        args = {"--db", cluster->uri()};
    } else {
        args = {"--data", dir.path() + "/data"};
    }
    // All requests come from one address; the default limit of 120 a minute would be far below the
    // 6,000 that three measures of 2,000 send.
    args.insert(args.end(), {"--rate-per-address", "0"});
    const auto fillStart = Clock::now();
    {
        // The server makes the tables; it is stopped while they are filled.
        BoardProcess first(dir.path(), args);
        // The comma operator prints the server's output and then returns 1, not the count from
        // fprintf.
        if (!first.started()) return std::fprintf(stderr, "%s\n", first.output().c_str()), 1;
    }
    if (cluster) fillPostgres(cluster->uri(), players);
    else
        fillSqlite(dir.path() + "/data/board.db", players);
    std::printf("query: %s, %d players filled in %.1f s\n", kind.c_str(), players, ms(Clock::now() - fillStart) / 1000);
    BoardProcess server(dir.path(), args);
    if (!server.started()) return std::fprintf(stderr, "%s\n", server.output().c_str()), 1;
    auto http = server.client();
    // A fixed seed, so that two runs with the same arguments ask for the same offsets and players.
    std::mt19937 random(7);
    // Builds the path before the clock starts, so only the request itself is timed. The first
    // answer other than 200 ends the measure with false; -1 stands for no answer at all.
    auto measure = [&](const char* what, auto path) {
        std::vector<double> times;
        for (int i = 0; i < requests; ++i) {
            const std::string p = path();
            const auto start = Clock::now();
            const auto r = http->Get(p.c_str());
            times.push_back(ms(Clock::now() - start));
            if (!r || r->status != 200) {
                std::fprintf(stderr, "query: %s answered %d\n", p.c_str(), r ? r->status : -1);
                return false;
            }
        }
        std::printf("query: %-44s p50 %.2f ms, p99 %.2f ms (%d requests; goal p99 <= 5 ms)\n", what,
                    percentile(times, 0.5), percentile(times, 0.99), requests);
        return true;
    };
    bool ok = measure("GET /v1/board (top 10)", [] { return std::string("/v1/board"); });
    // The && skips the remaining measures once one has failed.
    ok = ok && measure("GET /v1/board?offset=<first 10,000>&limit=10", [&] {
             return "/v1/board?offset=" + std::to_string(random() % 10000) + "&limit=10";
         });
    // The fill gives no ids, so this relies on the database having numbered the players from 1
    // upwards.
    ok = ok && measure("GET /v1/players/<random>/rank (5 around)", [&] {
             return "/v1/players/" + std::to_string(random() % static_cast<unsigned>(players) + 1) + "/rank";
         });
    return ok ? 0 : 1;
}

// Each client thread registers once, then repeats until the deadline: get a seed, write it into
// the replay, submit. The sessions answered with 200 are then counted against the rows in the
// store.
int submit(int clients, int seconds) {
    TempDir dir;
    // hardware_concurrency() may return 0 when the number is unknown; at least one verifier is
    // needed.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // A thread serves one connection, so there is one for each client and 8 to spare, and waiting
    // clients don't hold each other up. Both rate limits are off, as they would cap the load
    // instead of the server.
    BoardProcess server(dir.path(), {"--data", dir.path() + "/data", "--rate-per-address", "0", "--rate-per-token", "0",
                                     "--threads", std::to_string(clients + 8), "--verifiers", std::to_string(cores)});
    if (!server.started()) return std::fprintf(stderr, "%s\n", server.output().c_str()), 1;
    const std::string session = board_test::fixture("level1-seed7.replay");
    std::atomic<long> accepted{0}, failed{0};
    std::mutex whyMutex;
    std::map<std::string, int> why;  // what the failed requests got
    // Called from all client threads: the counter is atomic, but the map needs the lock. Equal
    // messages share one entry, with the body cut to 120 characters; without an answer the
    // transport error is noted instead. It returns nothing, so a client can leave with "return
    // failure(...)".
    auto failure = [&](const char* what, const httplib::Result& r) {
        ++failed;
        std::lock_guard lock(whyMutex);
        ++why[std::string(what) + ": " + (r ? std::to_string(r->status) + " " + r->body.substr(0, 120) : httplib::to_string(r.error()))];
    };
    // One list per client, so the threads add to them without a lock. That holds up to 256
    // clients; with more, t % 256 would give two threads the same list. run() caps them at 250.
    std::vector<double> latencies[256];
    // One deadline for all clients, checked only between rounds: a submission under way when it
    // passes is still finished and counted.
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            auto http = server.client();
            const auto joined = http->Post("/v1/players", json{{"name", "client " + std::to_string(t)}}.dump(), "application/json");
            if (!joined || joined->status != 201) return failure("join", joined);
            const std::string token = json::parse(joined->body)["token"];
            const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
            while (Clock::now() < end) {
                const auto seed = http->Post("/v1/seeds", auth, "", "application/json");
                // A refused seed costs only this round, while a failed join above ends the client,
                // which has no token to go on with.
                if (!seed || seed->status != 201) {
                    failure("seed", seed);
                    continue;
                }
                // Each submission needs a seed issued to it, so the recorded one is replaced; only
                // the first match, the one in the header, changes.
                const std::string replay = std::regex_replace(session, std::regex("--seed [0-9]+"),
                                                              "--seed " + json::parse(seed->body)["seed"].get<std::string>(),
                                                              std::regex_constants::format_first_only);
                // The seed request and the regex stay outside the measured time.
                const auto start = Clock::now();
                const auto r = http->Post("/v1/sessions", auth, replay, "text/plain");
                if (r && r->status == 200) {
                    ++accepted;
                    latencies[t % 256].push_back(ms(Clock::now() - start));
                } else {
                    failure("session", r);
                }
            }
        });
    // After the joins no other thread touches the latencies or the failure map, so they are read
    // without the lock.
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    // Every answered submission must have used its seed, with its replay's hash, in the store.
    sqlite3* db = nullptr;
    // The server is still running; this second connection reads what it has committed to the file.
    sqlite3_open((dir.path() + "/data/board.db").c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM seeds WHERE used IS NOT NULL AND replay_hash IS NOT NULL AND refusal IS NULL",
                       -1, &s, nullptr);
    sqlite3_step(s);
    const long stored = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    std::printf("submit: %d clients for %d s against one server (%d verifiers on %d cores)\n", clients, seconds, cores, cores);
    std::printf("submit: %ld sessions verified and answered 200 (%.1f a second), %ld failed; %ld stored: %s\n",
                accepted.load(), static_cast<double>(accepted.load()) / seconds, failed.load(), stored,
                stored == accepted.load() && failed.load() == 0 ? "nothing lost" : "MISMATCH");
    for (const auto& [what, count] : why) std::printf("submit: failed %d times: %s\n", count, what.c_str());
    if (failed.load() > 0) std::printf("submit: the board's log:\n%s", server.log().substr(0, 2000).c_str());
    std::printf("submit: latency p50 %.0f ms, p99 %.0f ms\n", percentile(all, 0.5), percentile(all, 0.99));
    // Equality catches both directions: an answered session missing from the store, and a stored
    // one whose client never got its 200.
    return stored == accepted.load() && failed.load() == 0 ? 0 : 1;
}

}  // namespace

static int run(const std::vector<std::string>& a) {
    // A missing argument takes the fallback. Text that isn't a number makes std::stoi throw, which
    // main() turns into exit status 1.
    auto number = [&](std::size_t i, int fallback) { return a.size() > i ? std::stoi(a[i]) : fallback; };
    if (!a.empty() && a[0] == "verify") return verify(number(1, 15));
    if (a.size() >= 2 && a[0] == "query") return query(a[1], number(2, 1000000), number(3, 2000));
    // The cap of 250 keeps each client on its own entry of the 256 latency lists in submit().
    if (!a.empty() && a[0] == "submit") return submit(std::min(number(1, 100), 250), number(2, 60));
    std::fprintf(stderr, "usage: bench_board verify [RUNS] | query sqlite|postgresql [PLAYERS] [REQUESTS] | submit [CLIENTS] [SECONDS]\n");
    return 2;
}

// For an exception that nothing catches, C++ leaves open whether the destructors run at all.
int main(int argc, char** argv) {
    // Caught here, so the servers and folders of the run are stopped and removed on the way out.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_board: %s\n", e.what());
        return 1;
    }
}
