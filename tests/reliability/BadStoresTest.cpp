// Bad stores, through the whole game: each is reported once, naming the file, left exactly as
// it was, and the game plays on with its progress in memory; a store that is usable but holds
// values of the wrong type says so once per key and plays on the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

namespace fs = std::filesystem;

using scenario::readFile;
using scenario::writeFile;

void execute(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

constexpr const char* kValidStore =
    "PRAGMA page_size = 1024; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "INSERT INTO settings SELECT 'CCC_Score' || i, i FROM n; INSERT INTO settings VALUES('CCC_Level', 17);";

// Into the gun selection and back to the title: the game plays on.
const std::string kPlay = "wait 1\n" + design::kTapPlay + "wait 1\nstate\n";

// What the game says on stderr about a store it cannot use, and the one log line like it.
void expectReportedOnceAndPlayedOn(const scenario::Run& run, const std::string& store, const std::string& reason) {
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const std::string line = "host: cannot open the store '" + store + "': ";
    int said = 0;
    for (const std::string& l : run.logLines()) said += l.find(store) != std::string::npos;
    EXPECT_EQ(said, 1) << run.describe();
    EXPECT_TRUE(run.logged(line)) << run.describe();
    EXPECT_TRUE(run.logged(reason)) << "expected the reason '" << reason << "': " << run.describe();
    EXPECT_EQ(run.stderrText.rfind("pelagor: " + line, 0), 0u) << run.stderrText;
    ASSERT_NE(run.last("state"), nullptr);
    EXPECT_EQ((*run.last("state"))["screen"].str(), "ChooseGun");
}

TEST(BadStores, EachIsReportedOnceLeftUntouchedAndTheGamePlaysOn) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& p) {
             std::mt19937 random(5);
             std::string bytes(6000, '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             writeFile(p, bytes);
         },
         "file is not a database"},
        {"cut in half",
         [](const std::string& p) {
             execute(p, kValidStore);
             const std::string bytes = readFile(p);
             writeFile(p, bytes.substr(0, bytes.size() / 2));
         },
         "database disk image is malformed"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "it is a folder"},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "it is not a regular file"},
        {"a dangling link", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, ".gone', which does not exist"},
        {"someone else's database",
         [](const std::string& p) { execute(p, "CREATE TABLE photos(id INTEGER PRIMARY KEY, name TEXT)"); },
         "database holds other tables but no 'settings' table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario::Scenario game;
        c.make(game.storePath());
        const std::string before = fs::is_regular_file(game.storePath()) ? readFile(game.storePath()) : "";
        const auto typeBefore = fs::symlink_status(game.storePath()).type();
        const scenario::Run run = game.run(kPlay);
        expectReportedOnceAndPlayedOn(run, game.storePath(), c.reason);
        EXPECT_EQ(fs::symlink_status(game.storePath()).type(), typeBefore);
        if (!before.empty()) {
            EXPECT_TRUE(readFile(game.storePath()) == before) << "the file was changed";
        }
        for (const char* suffix : {"-wal", "-shm", "-journal", ".gone"}) EXPECT_FALSE(fs::exists(game.storePath() + suffix)) << suffix;
    }
}

// Another program holds the store locked for longer than the game waits (one second).
TEST(BadStores, AStoreLockedByAnotherProgramIsReportedAndLeftAlone) {
    scenario::Scenario game;
    execute(game.storePath(), kValidStore);
    const std::string before = readFile(game.storePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(game.storePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const scenario::Run run = game.run(kPlay);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    expectReportedOnceAndPlayedOn(run, game.storePath(), "locked");
    EXPECT_TRUE(readFile(game.storePath()) == before);
}

TEST(BadStores, AReadOnlyStoreIsReportedAndLeftAlone) {
    scenario::Scenario game;
    if (::geteuid() == 0) game.asUser(65534);  // root would write to a read-only file
    execute(game.storePath(), kValidStore);
    fs::permissions(game.storePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readFile(game.storePath());
    const scenario::Run run = game.run(kPlay);
    expectReportedOnceAndPlayedOn(run, game.storePath(), "read");
    EXPECT_TRUE(readFile(game.storePath()) == before);
}

// Text or a real number where the game keeps an integer: said once per key, read as SQLite
// converts it, and the game plays on the file.
TEST(BadStores, ValuesOfTheWrongTypeAreSaidOncePerKeyAndPlayedOn) {
    scenario::Scenario game;
    execute(game.storePath(),
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO settings VALUES('InitFirst', 1), ('IsFirstAttttttt', 1), ('CCC_Level', 'three'),"
            "('CCC_Bullet1', 7.5), ('SoundOn', x'00');");
    const scenario::Run run = game.run("wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 2\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const std::string store = game.storePath();
    for (const std::string& said : {"store: 'CCC_Level' in '" + store + "' holds text, not an integer; it reads as 0",
                                    "store: 'CCC_Bullet1' in '" + store + "' holds a real number, not an integer; it reads as 7",
                                    "store: 'SoundOn' in '" + store + "' holds a blob, not an integer; it reads as 0"}) {
        int times = 0;
        for (const std::string& line : run.logLines()) times += line == said;
        EXPECT_EQ(times, 1) << said << "\n"
                            << run.describe();
    }
    ASSERT_NE(run.last("state"), nullptr);
    EXPECT_EQ((*run.last("state"))["screen"].str(), "Screen1") << "level 0 plays as the first row";
}

}  // namespace
