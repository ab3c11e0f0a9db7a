// The real game in this process, headless, on a real store file that the test changes, locks
// or takes away between two frames: what another program did is seen, the values that only
// rise never go down, a write that failed is kept and lands later, and the player is told.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "game/app/GameApplication.h"
#include "host/headless/HeadlessPlatform.h"
#include "host/run/Runner.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SqliteFile.h"

namespace {

namespace fs = std::filesystem;

using test_support::execute;

std::map<std::string, std::int64_t> rows(const std::string& path) {
    std::map<std::string, std::int64_t> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int64(stmt, 1);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return values;
}

// The headless platform with the test's hand in every frame, before the frame runs.
class SteppedPlatform : public host::HeadlessPlatform {
public:
    std::function<void(int frame)> beforeFrame;
    std::vector<std::string> toasts;
    bool pumpEvents() override {
        if (beforeFrame) beforeFrame(++frame_);
        return true;
    }
    void showToast(std::string text) override { toasts.push_back(std::move(text)); }

private:
    int frame_ = 0;
};

struct Played {
    int status = -1;
    std::string stderrText;
    std::vector<scenario::Event> events;
    std::vector<std::string> toasts;

    const scenario::Event* lastSet(const std::string& key) const {
        const scenario::Event* found = nullptr;
        for (const scenario::Event& e : events)
            if (e.kind == "store" && e["op"].str() == "set" && e["key"].str() == key) found = &e;
        return found;
    }
};

class ProgressKept : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelagor-kept-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        store = dir + "/save/progress.db";
        fs::create_directory(dir + "/save");
        execute(store,
                "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                "INSERT INTO settings VALUES('InitFirst', 1), ('IsFirstAttttttt', 1), ('SoundOn', 0), ('CCC_Bullet1', 15), "
                "('CCC_Level', 1)");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays `script` with `beforeFrame` called before every frame; the store looks for others'
    // changes and retries at every frame.
    Played play(const std::string& script, std::function<void(int)> beforeFrame) {
        const std::string scriptPath = dir + "/run.script";
        std::ofstream(scriptPath) << script;
        host::HostOptions options;
        options.headless = true;
        options.scriptPath = scriptPath;
        options.tracePath = dir + "/run.trace";
        options.storePath = store;
        options.seed = 3;
        options.autoplay = true;
        host::RunSetup setup;
        setup.makeApplication = [] { return std::make_unique<GameApplication>(); };
        setup.startJava = false;
        setup.assetDir = PELAGOR_ASSET_DIR;
        setup.store.lookInterval = std::chrono::milliseconds(0);
        setup.store.retryInterval = std::chrono::milliseconds(0);
        setup.store.busyTimeoutMs = 1;
        SteppedPlatform platform;
        platform.beforeFrame = std::move(beforeFrame);
        Played played;
        testing::internal::CaptureStderr();
        played.status = host::runGame(options, platform, setup);
        played.stderrText = testing::internal::GetCapturedStderr();
        played.events = scenario::parseTrace(scenario::readFile(options.tracePath));
        played.toasts = platform.toasts;
        return played;
    }

    // The trace's last word on every key it wrote is what the file holds.
    void expectFileHoldsTheTrace(const Played& played) {
        const std::map<std::string, std::int64_t> file = rows(store);
        for (const scenario::Event& e : played.events) {
            if (e.kind != "store" || e["op"].str() != "set") continue;
            const scenario::Event* last = played.lastSet(e["key"].str());
            if (last != &e) continue;
            const std::int64_t traced = e["value"].isBool() ? e["value"].boolean() : e["value"].integer();
            const auto it = file.find(e["key"].str());
            EXPECT_TRUE(it != file.end() && it->second == traced) << e.fields.dump();
        }
    }

    std::string dir, store;
    const test_support::ScopedEnv env_{{"PELAGOR_LOG", std::nullopt}};
};

const std::string kToGunSelection = "wait 1\n" + design::kTapPlay + "wait 2\n";  // the store is changed at frame 150
const std::string kWinLevelOne = design::kTapUpperGun + "wait 40\nstate\n";      // the autoplayer wins level 1

// `sqlite3` changing the save while the game shows the gun selection: the result screen's sum
// counts the best another program wrote, and the total it raises never goes below the file's.
TEST_F(ProgressKept, AnotherProgramsChangesAreSeenAndTheTotalNeverGoesDown) {
    struct Case {
        int totalInFile;
        bool raised;  // the sum (100 + level 1's best) is above it
    };
    for (const Case c : {Case{50, true}, Case{300, false}}) {
        SCOPED_TRACE("a total of " + std::to_string(c.totalInFile) + " in the file");
        execute(store, "DELETE FROM settings WHERE key LIKE 'CCC_Score%' OR key = 'CCC_TotalScore'; UPDATE settings SET value = 1 WHERE key = 'CCC_Level'");
        const Played played = play(std::string(kToGunSelection) + kWinLevelOne, [&](int frame) {
            if (frame == 150)
                execute(store, "INSERT INTO settings VALUES('CCC_Score3', 100), ('CCC_TotalScore', " + std::to_string(c.totalInFile) + ")");
        });
        ASSERT_EQ(played.status, 0) << played.stderrText;
        EXPECT_EQ(played.stderrText, "");
        const scenario::Event* best = played.lastSet("CCC_Score1");
        ASSERT_NE(best, nullptr) << "level 1 was won";
        const std::int64_t sum = 100 + (*best)["value"].integer();
        const scenario::Event* total = played.lastSet("CCC_TotalScore");
        const std::map<std::string, std::int64_t> file = rows(store);
        if (c.raised) {
            ASSERT_NE(total, nullptr);
            EXPECT_EQ((*total)["value"].integer(), sum);
            EXPECT_EQ(file.at("CCC_TotalScore"), sum);
        } else {
            EXPECT_EQ(total, nullptr) << "a sum below the file's total is not written";
            EXPECT_EQ(file.at("CCC_TotalScore"), 300);
        }
        EXPECT_EQ(file.at("CCC_Score3"), 100);
        EXPECT_EQ(file.at("CCC_Level"), 2);
        expectFileHoldsTheTrace(played);
    }
}

TEST_F(ProgressKept, TheLevelAnotherProgramWroteIsTheOnePlayedAndTheResetReachesTheFile) {
    const Played level = play(std::string(kToGunSelection) + design::kTapUpperGun + "wait 1\nstate\n", [&](int frame) {
        if (frame == 150) execute(store, "UPDATE settings SET value = 7 WHERE key = 'CCC_Level'");
    });
    ASSERT_EQ(level.status, 0) << level.stderrText;
    ASSERT_FALSE(level.events.empty());
    const scenario::Event& state = level.events.back();
    EXPECT_EQ(state["screen"].str(), "Screen1");
    EXPECT_EQ(state["shared"]["LevelNo"].integer(), 7);

    // The reset writes what memory held before the change, and still the file gets it.
    const Played reset = play(std::string(kToGunSelection) + design::kTapGunReset + "frames 2\ndismiss\nframes 1\n", [&](int frame) {
        if (frame == 150) execute(store, "UPDATE settings SET value = 9 WHERE key = 'CCC_Level'; UPDATE settings SET value = 3 WHERE key = 'CCC_Bullet1'");
    });
    ASSERT_EQ(reset.status, 0) << reset.stderrText;
    EXPECT_NE(reset.lastSet("CCC_Score22"), nullptr) << "the reset ran";
    const std::map<std::string, std::int64_t> file = rows(store);
    EXPECT_EQ(file.at("CCC_Level"), 1);
    EXPECT_EQ(file.at("CCC_Bullet1"), 15);
    expectFileHoldsTheTrace(reset);
}

// Another program holds the write lock for a long part of the run: the won level waits in
// memory, the player is told once, it lands when the lock goes, and the player is told that.
TEST_F(ProgressKept, WritesRefusedWhileTheFileIsLockedLandWhenItIsFree) {
    sqlite3* other = nullptr;
    int failingSince = 0;
    const Played played = play(std::string(kToGunSelection) + kWinLevelOne + "wait 1\n", [&](int frame) {
        if (frame == 150) {
            ASSERT_EQ(sqlite3_open_v2(store.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        if (other && engine::store().status().state == engine::StoreStatus::State::Retrying && !failingSince) failingSince = frame;
        if (other && failingSince && frame == failingSince + 120) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            other = nullptr;
        }
    });
    if (other) sqlite3_close(other);
    ASSERT_EQ(played.status, 0) << played.stderrText;
    ASSERT_NE(failingSince, 0) << "a write failed while the file was locked";
    EXPECT_EQ(played.stderrText,
              "pelagor: Progress could not be saved: database is locked; retrying\npelagor: Progress is saved again\n");
    EXPECT_EQ(played.toasts, (std::vector<std::string>{"Progress could not be saved: database is locked; retrying",
                                                       "Progress is saved again"}));
    bool tracedFailed = false, tracedRetried = false;
    for (const scenario::Event& e : played.events) {
        tracedFailed |= e.kind == "store" && e["failed"].str() == "database is locked";
        tracedRetried |= e.kind == "store" && e["retried"].boolean();
    }
    EXPECT_TRUE(tracedFailed);
    EXPECT_TRUE(tracedRetried);
    EXPECT_EQ(rows(store).at("CCC_Level"), 2) << "the won level was saved";
    expectFileHoldsTheTrace(played);
}

// The store's folder removed while the game runs: the session is not lost into the unlinked file.
TEST_F(ProgressKept, AStoreWhoseFolderWasRemovedIsMadeAgainWithTheWholeSession) {
    const Played played = play(std::string(kToGunSelection) + kWinLevelOne, [&](int frame) {
        if (frame == 150) fs::remove_all(dir + "/save");
    });
    ASSERT_EQ(played.status, 0) << played.stderrText;
    const std::map<std::string, std::int64_t> file = rows(store);
    EXPECT_EQ(file.at("CCC_Level"), 2);
    EXPECT_EQ(file.at("InitFirst"), 1) << "what was saved before the removal is saved again";
    EXPECT_EQ(file.at("IsFirstAttttttt"), 1);
    expectFileHoldsTheTrace(played);
}

// Progress that cannot be saved by the end is said, and the run does not count as a success.
TEST_F(ProgressKept, ProgressThatCannotBeSavedByTheEndFailsTheRun) {
    sqlite3* other = nullptr;
    const Played played = play(std::string(kToGunSelection) + kWinLevelOne, [&](int frame) {
        if (frame == 150) {
            ASSERT_EQ(sqlite3_open_v2(store.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
    });
    if (other) sqlite3_close(other);
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.stderrText.find("pelagor: Progress could not be saved: database is locked; the last "), std::string::npos)
        << played.stderrText;
}

}  // namespace
