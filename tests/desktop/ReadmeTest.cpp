// The README's examples run as written and leave the player's own progress as it was: each
// `sh` block that runs the game is run with HOME at a scratch folder that holds a player's
// progress, which is compared before and after.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "tests/desktop/XServer.h"
#include "tests/support/DesignPoints.h"

namespace desktop_test {
namespace {

std::vector<std::string> gameExamples() {
    const std::string readme = sdl_test::readFile(std::string(PELAGOR_SOURCE_DIR) + "/README.md");
    std::vector<std::string> blocks;
    for (std::size_t at = readme.find("```sh\n"); at != std::string::npos; at = readme.find("```sh\n", at)) {
        const std::size_t start = at + 6, end = readme.find("```", start);
        if (end == std::string::npos) break;
        const std::string block = readme.substr(start, end - start);
        if (block.find("build/dev/pelagor") != std::string::npos) blocks.push_back(block);
        at = end + 3;
    }
    return blocks;
}

std::map<std::string, long long> storeValues(const std::string& path) {
    std::map<std::string, long long> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

TEST(Readme, ExamplesRunAsWrittenAndLeaveThePlayersProgressAlone) {
    XServer x(1280, 1024, false);  // the window example needs a display
    DESKTOP_REQUIRE(x);
    test_support::ScopedEnv env{{"XDG_DATA_HOME", std::nullopt}};  // the player's default place
    const std::string home = x.home();
    const std::string data = home + "/.local/share/pelagor";
    std::filesystem::create_directories(home + "/work/build");
    std::filesystem::create_directory_symlink(PELAGOR_BINARY_DIR, home + "/work/build/dev");

    // A player's own progress: level 1 played a little (a shot fired), as the game saved it.
    sdl_test::writeFile(home + "/own.script", "wait 1.5\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 2\n" + design::kTapFire + "wait 1\n");
    ASSERT_EQ(x.run({PELAGOR_BINARY_DIR "/pelagor", "--headless", "--script", home + "/own.script"}), 0);
    const auto before = storeValues(data + "/progress.db");
    ASSERT_EQ(before.at("CCC_Bullet1"), 14) << "the player's store is there";
    const std::string leaderboardBefore = sdl_test::readFile(data + "/progress-leaderboard.tsv");

    const std::vector<std::string> examples = gameExamples();
    ASSERT_GE(examples.size(), 2u) << "the window and the headless example";
    for (const std::string& example : examples) {
        const bool window = example.find("--headless") == std::string::npos;
        const std::string command = "cd '" + home + "/work' && " + example;
        std::string out;
        // A window example runs until closed: a few seconds of it are enough.
        const int status = window ? x.run({"timeout", "4", "bash", "-c", command}, &out) : x.run({"bash", "-c", command}, &out);
        if (window) {
            EXPECT_EQ(status, 124) << "the window game ran until stopped:\n"
                                   << example;
        } else {
            EXPECT_EQ(status, 0) << example;
            EXPECT_NE(out.find("\"screen\":\"Screen1\""), std::string::npos) << "the trace shows the hunt";
        }
    }
    EXPECT_EQ(storeValues(data + "/progress.db"), before) << "the player's progress is untouched";
    EXPECT_EQ(sdl_test::readFile(data + "/progress-leaderboard.tsv"), leaderboardBefore);
}

}  // namespace
}  // namespace desktop_test
