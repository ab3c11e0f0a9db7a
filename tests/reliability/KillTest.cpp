// Crash durability: the game is killed with SIGKILL at random moments while it writes
// progress (the autoplayer winning levels, the infinite hunt saving its best every second,
// every shot saving the magazine). After each kill the store must pass SQLite's integrity
// check, every write the trace shows must be in it, and the next launch must start
// cleanly on it. Six shards of six kills, seeded, run side by side.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DesignPoints.h"
#include "tests/support/Process.h"
#include "tests/support/Scenario.h"

namespace {

constexpr int kKillsPerShard = 6;

using scenario::readFile;

// Starts `pelagor` with `args` in the scenario's environment, its output thrown away, and
// kills it after `delay`.
int runAndKill(const scenario::Scenario& game, const std::vector<std::string>& args, std::chrono::milliseconds delay) {
    test_support::ProcessCommand command;
    command.args = {scenario::pelagorBinary()};
    command.args.insert(command.args.end(), args.begin(), args.end());
    command.env = game.environment();
    command.out = test_support::Stream::null();
    command.err = test_support::Stream::null();
    const pid_t pid = test_support::startProcess(command);
    if (pid < 0) return -1;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);  // a game that has already ended keeps its own status
    return test_support::waitProcess(pid);
}

struct StoreCheck {
    std::string integrity;  // "ok" when sound
    std::map<std::string, std::int64_t> values;
};

StoreCheck inspect(const std::string& path) {
    StoreCheck check;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        check.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return check;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            check.integrity += text ? text : "";
        }
    }
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            check.values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return check;
}

std::int64_t storedValue(const scenario::Json& v) { return v.isBool() ? (v.boolean() ? 1 : 0) : v.integer(); }

class KillTest : public ::testing::TestWithParam<int> {};

TEST_P(KillTest, EveryFinishedWriteSurvivesAKillAndTheNextLaunchStartsCleanly) {
    std::mt19937_64 random(static_cast<std::uint64_t>(GetParam()) * 7919 + 1);
    scenario::Scenario game;
    game.setStoreValue("InitFirst", 1);
    game.setStoreValue("IsFirstAttttttt", 1);
    game.setStoreValue("SoundOn", 1);
    game.setStoreValue("CCC_Bullet1", 15);
    std::map<std::string, std::int64_t> expected = game.storeValues();
    int killedWhileWriting = 0, writesChecked = 0;
    for (int kill = 0; kill < kKillsPerShard; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // Alternately the infinite hunt and an early levelled hunt the autoplayer wins.
        const bool infinite = kill % 2 == 0;
        const std::int64_t level = infinite ? 22 : std::uniform_int_distribution<std::int64_t>(1, 3)(random);
        game.setStoreValue("CCC_Level", level);
        expected["CCC_Level"] = level;
        const std::string script = game.directory() + "/kill" + std::to_string(kill) + ".script";
        const std::string trace = game.directory() + "/kill" + std::to_string(kill) + ".trace";
        // Hunt after hunt: a levelled one ends within a minute, and the result screen's NEXT
        // leads to the next (the infinite hunt never ends); then on for ever.
        std::string play = "wait 0.3\n" + design::kTapPlay + "wait 0.7\n" + design::kTapUpperGun;
        for (int hunt = 0; hunt < 300; ++hunt) play += "wait 40\n" + design::kTapNext + "wait 1\n" + design::kTapUpperGun;
        std::ofstream(script) << play << "wait 500000\n";
        const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 4000)(random));
        const int status = runAndKill(game, {"--headless", "--autoplay", "--store", game.storePath(), "--script", script, "--trace", trace, "--seed", std::to_string(kill + 1)},
                                      delay);
        ASSERT_EQ(status, 128 + SIGKILL) << "the game ended before it was killed, after " << delay.count() << " ms";

        // The writes the trace shows: a write is traced once the store has made it, so every
        // one of them must be in the store. The kill may have come between a write and its
        // line: then one key holds a value the trace does not show yet.
        std::vector<std::string> errors;
        const std::vector<scenario::Event> events = scenario::parseTrace(readFile(trace), &errors);
        EXPECT_LE(errors.size(), 1u) << "only the line being written at the kill may be cut";
        int writes = 0;
        for (const scenario::Event& e : events) {
            if (e.kind != "store" || e["op"].str() != "set") continue;
            ++writes;
            expected[e["key"].str()] = storedValue(e["value"]);
        }
        killedWhileWriting += writes > 0;
        writesChecked += writes;

        const StoreCheck after = inspect(game.storePath());
        ASSERT_EQ(after.integrity, "ok");
        std::vector<std::string> ahead;
        for (const auto& [key, value] : expected) {
            const auto it = after.values.find(key);
            ASSERT_NE(it, after.values.end()) << key << ": expected " << value << ", the store holds nothing";
            if (it->second != value)
                ahead.push_back(key + ": traced " + std::to_string(value) + ", the store holds " + std::to_string(it->second));
        }
        EXPECT_LE(ahead.size(), 1u) << "only the write in flight at the kill may be missing from the trace: "
                                    << testing::PrintToString(ahead);
        expected = after.values;

        // The next launch opens the store as it is and plays.
        const scenario::Run next = game.run("frames 2\nstate\n");
        ASSERT_EQ(next.exitStatus, 0) << next.describe();
        EXPECT_EQ(next.stderrText, "");
        for (const std::string& line : next.logLines())
            EXPECT_TRUE(line.rfind("store:", 0) != 0 && line.find("cannot open the store") == std::string::npos)
                << "the store was not used as it is: " << line;
        EXPECT_EQ(game.storeValues(), expected) << "the launch itself changed saved progress";
    }
    EXPECT_GE(killedWhileWriting, kKillsPerShard / 3) << "kills should land while the game writes, not only at start-up";
    std::printf("kill test shard %d: %d kills, %d of them during play, %d traced writes checked\n", GetParam(),
                kKillsPerShard, killedWhileWriting, writesChecked);
}

INSTANTIATE_TEST_SUITE_P(Shards, KillTest, ::testing::Range(0, 6));

}  // namespace
