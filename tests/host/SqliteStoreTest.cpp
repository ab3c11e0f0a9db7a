/*
 * Exercises the store that keeps the game's progress in a SQLite file, by writing through the
 * store and then looking at the file from outside, as raw bytes or over a second SQLite
 * connection. Each test gets a fresh temporary folder and a list of the log lines produced
 * meanwhile, so both the file and what was reported about it can be checked. A dynamic_cast on the
 * opened store tells whether the file was accepted or the in-memory fallback took its place. Tests
 * that reopen a file or check what a finished run left behind close the store first, by scope or
 * reset().
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Store.h"
#include "platform/sqlite/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a caller that must tell the two apart
// checks that the file exists.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes when the statement ends, so the bytes are in the file on
// return. Zero bytes inside the string are written too.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs statements on the file through SQLite itself, the way the `sqlite3` tool would.
void execute(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A fatal assertion in a helper ends only the helper; the calling test runs on.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    // One string may hold several statements separated by semicolons; they run in order until one
    // fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every row of a query on the file, each row's columns joined by '|'.
std::vector<std::string> query(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Read-only, so a look at a missing file does not create it. A file that cannot be opened
    // yields no rows.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    // SQLite gives a null pointer for an SQL NULL, and its text lasts only until
                    // the next step, so it is copied into the row at once.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    if (i) row += '|';
                    row += text ? text : "NULL";
                }
                rows.push_back(row);
            }
        } else {
            // A statement SQLite rejects becomes a row of its own, so the comparison in the test
            // fails and shows the reason.
            rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
        }
        // Finalizing has to come before closing, since sqlite3_close refuses a connection with a
        // live statement. A null statement is accepted.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

class SqliteStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelagor-store-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer, and pattern holds
        // the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/progress.db";
        // The line arrives as a view, so it is copied. The lambda holds this, so TearDown has to
        // remove the sink before the fixture is destroyed.
        sink = engine::addLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        engine::removeLogSink(sink);
        fs::remove_all(dir);
    }
    std::string dir, path;
    std::vector<std::string> logged;
    engine::SinkId sink = 0;
};

TEST_F(SqliteStoreTest, ProgressSurvivesReopeningInThePlainTableShape) {
    {
        auto store = platform::openSqliteStore(path);
        ASSERT_NE(dynamic_cast<platform::SqliteStore*>(store.get()), nullptr) << "log: " << testing::PrintToString(logged);
        // A key without a row reads as false or 0 and is not an error.
        EXPECT_FALSE(store->getBool("InitFirst"));
        EXPECT_EQ(store->getInt("CCC_Level"), 0);
        store->setBool("InitFirst", true);
        store->setBool("SoundOn", false);
        store->setInt("CCC_Bullet1", 15);
        store->setInt("CCC_Bullet1", 14);  // replaces, one row per key
        store->setInt("CCC_Score22", -5);
        store->setInt("CCC_TotalScore", 2147483647);
        store->flush();
        // Another program sees the rows while the game still has the file open.
        EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'CCC_Bullet1'"), std::vector<std::string>{"14"});
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();

    // Six values were set but CCC_Bullet1 twice, which leaves five rows. Booleans are stored as 1
    // and 0.
    const std::vector<std::string> rows = {"CCC_Bullet1|14", "CCC_Score22|-5", "CCC_TotalScore|2147483647",
                                           "InitFirst|1", "SoundOn|0"};
    EXPECT_EQ(query(path, "SELECT key, value FROM settings ORDER BY key"), rows);
    EXPECT_EQ(query(path, "SELECT typeof(value) FROM settings WHERE key = 'InitFirst'"),
              std::vector<std::string>{"integer"});
    // The statement is compared as text, so even a change of spacing in the store's CREATE TABLE
    // fails here.
    EXPECT_EQ(query(path, "SELECT sql FROM sqlite_master"),
              (std::vector<std::string>{
                  "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                  "NULL"}));  // the primary key's own index
    // WAL mode is recorded in the file itself, so a new connection reports it after the store has
    // closed.
    EXPECT_EQ(query(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});

    auto again = platform::openSqliteStore(path);
    EXPECT_TRUE(again->getBool("InitFirst"));
    EXPECT_FALSE(again->getBool("SoundOn"));
    EXPECT_EQ(again->getInt("CCC_Bullet1"), 14);
    EXPECT_EQ(again->getInt("CCC_Score22"), -5);
    EXPECT_EQ(again->getInt("CCC_TotalScore"), 2147483647);
    EXPECT_EQ(again->getInt("CCC_Score1"), 0);
    EXPECT_FALSE(again->getBool("IsFirstAttttttt"));
}

// Pasted into a statement, this key would close the string literal early and drop the table. The
// lookup of "x" shows that the key was not cut at the quote, and the count shows that the table is
// still there with its one row.
TEST_F(SqliteStoreTest, KeysAreBoundNotPastedIntoStatements) {
    const std::string key = "x'); DROP TABLE settings; --";
    auto store = platform::openSqliteStore(path);
    store->setInt(key, 3);
    EXPECT_EQ(store->getInt(key), 3);
    EXPECT_EQ(store->getInt("x"), 0);
    EXPECT_EQ(query(path, "SELECT count(*) FROM settings"), std::vector<std::string>{"1"});
}

TEST_F(SqliteStoreTest, FilesThatAreNoStoreAreReportedAndLeftUntouched) {
    // Gives keys CCC_Score1 to CCC_Score300, each holding its own number. CCC_Score5 would read 5
    // if a damaged file's rows were used, while the test expects 0.
    const std::string validSettings =
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO settings SELECT 'CCC_Score' || i, i FROM n;";
    // make builds the bad file at the given path; reason is a piece of text that the one log line
    // must contain.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"text file",
         [](const std::string& p) { writeBytes(p, std::string(4000, 'x') + "\nlevel=5\n"); },
         "file is not a database"},
        {"short text file", [](const std::string& p) { writeBytes(p, "level=5\n"); }, "file is not a database"},
        {"damaged header",
         [&](const std::string& p) {
             execute(p, validSettings);
             std::string bytes = readBytes(p);
             // The 16-byte signature before this offset stays intact, so the file still looks like
             // SQLite. The page size is big-endian, 3 * 256 + 1 = 769, and a valid one is a power
             // of two.
             bytes.replace(16, 8, "\x03\x01\xff\xff\xff\xff\xff\xff", 8);  // page size 769, bad fields
             writeBytes(p, bytes);
         },
         "not a database"},
        {"damaged table page",
         [&](const std::string& p) {
             // The page size must be set before the first table is created. With 4096 bytes a
             // page, page 2 begins at offset 4096, and the overwrite hits its b-tree header.
             execute(p, "PRAGMA page_size = 4096;" + validSettings);
             std::string bytes = readBytes(p);
             bytes.replace(4096, 64, std::string(64, '\xee'));  // page 2: the settings table
             writeBytes(p, bytes);
         },
         "damaged"},
        {"damaged table page in a WAL file",
         [&](const std::string& p) {
             // The page size comes first because it cannot be changed once WAL is on. Closing the
             // last connection copies the log into the main file, so page 2 is there to be
             // damaged.
             execute(p, "PRAGMA page_size = 4096; PRAGMA journal_mode = WAL;" + validSettings);
             std::string bytes = readBytes(p);
             bytes.replace(4096, 64, std::string(64, '\xee'));
             writeBytes(p, bytes);
         },
         "damaged"},
        // The key's index no longer matches its table: a quick look finds nothing wrong, but
        // reads would miss the key and writes go beside it.
        {"damaged key index",
         [](const std::string& p) {
             execute(p, "PRAGMA page_size = 512; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                        "NULL); INSERT INTO settings VALUES('CCC_Level', 17), ('InitFirst', 1);");
             std::string bytes = readBytes(p);
             const std::size_t inTable = bytes.find("CCC_Level");
             // The first match is the row in the table, the second the index entry. The new text
             // has the same length and still sorts before InitFirst, so page layout and key order
             // stay valid and only a comparison of index and table reveals the damage.
             bytes.replace(bytes.find("CCC_Level", inTable + 1), 9, "CCC_Levem");  // its entry in the index
             writeBytes(p, bytes);
         },
         "damaged (row 1 missing from index sqlite_autoindex_settings_1)"},
        {"table of another shape",
         [](const std::string& p) { execute(p, "CREATE TABLE settings(name TEXT, v TEXT); INSERT INTO settings VALUES('a', 'b')"); },
         "table 'settings' has another shape"},
        {"key not the primary key",
         [](const std::string& p) { execute(p, "CREATE TABLE settings(key TEXT NOT NULL, value INTEGER NOT NULL)"); },
         "table 'settings' has another shape"},
        {"view named settings",
         [](const std::string& p) { execute(p, "CREATE VIEW settings AS SELECT 'k' AS key, 1 AS value"); },
         "table 'settings' has another shape"},
        {"another program's database",
         [](const std::string& p) { execute(p, "CREATE TABLE photos(id INTEGER PRIMARY KEY, name TEXT)"); },
         "database holds other tables but no 'settings' table"},
    };
    // A day in the past, so that any write during the test visibly moves the file's time.
    const auto fixedTime = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        c.make(path);
        ASSERT_TRUE(fs::exists(path));
        // Set after the file is made, since making it would overwrite the time.
        fs::last_write_time(path, fixedTime);
        const std::string before = readBytes(path);
        logged.clear();

        auto store = platform::openSqliteStore(path);
        ASSERT_NE(dynamic_cast<engine::MemoryStore*>(store.get()), nullptr);
        ASSERT_EQ(logged.size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(logged[0].rfind("store: cannot use '" + path + "': ", 0), 0u) << logged[0];
        EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("progress is kept in memory for this run"), std::string::npos) << logged[0];

        // The game goes on with an empty store in memory.
        EXPECT_EQ(store->getInt("CCC_Score5"), 0);
        store->setInt("CCC_Level", 3);
        store->setBool("SoundOn", true);
        store->flush();
        EXPECT_EQ(store->getInt("CCC_Level"), 3);
        // Closing comes before the comparisons, so a write made on closing would be caught as
        // well.
        store.reset();

        // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
        EXPECT_TRUE(readBytes(path) == before) << "the file was changed";
        EXPECT_TRUE(fs::last_write_time(path) == fixedTime) << "the file was written";
        EXPECT_EQ(logged.size(), 1u);
    }
}

TEST_F(SqliteStoreTest, PathsThatCannotHoldAStoreAreReported) {
    struct Case {
        std::string path, reason;
    };
    const std::string missing = dir + "/no such folder/progress.db";
    const std::string folder = dir + "/a folder";
    fs::create_directory(folder);
    // An ordinary file, used below as if it were the parent folder.
    writeBytes(dir + "/plain", "x");
    const Case cases[] = {
        {missing, "folder '" + dir + "/no such folder' does not exist"},
        {folder, "it is a folder"},
        {dir + "/plain/progress.db", "'" + dir + "/plain' is not a folder"},
        {"", "no file name given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        logged.clear();
        auto store = platform::openSqliteStore(c.path);
        ASSERT_NE(dynamic_cast<engine::MemoryStore*>(store.get()), nullptr);
        ASSERT_EQ(logged.size(), 1u);
        // The whole line is compared. For the empty path it reads: store: cannot use '': no file
        // name given; progress is kept in memory for this run.
        EXPECT_EQ(logged[0], "store: cannot use '" + c.path + "': " + c.reason +
                                 "; progress is kept in memory for this run");
        store->setInt("CCC_Level", 2);
        EXPECT_EQ(store->getInt("CCC_Level"), 2);
    }
    // A refused path leaves nothing behind: the missing folder is not created and the existing one
    // stays empty.
    EXPECT_FALSE(fs::exists(dir + "/no such folder"));
    EXPECT_TRUE(fs::is_empty(folder));
}

// SQLite takes a zero-length file for an empty database, and so do we: there is nothing in
// it to lose, and `touch progress.db` is a fair way to say where the save goes.
TEST_F(SqliteStoreTest, AZeroLengthFileBecomesAStore) {
    writeBytes(path, "");
    {
        auto store = platform::openSqliteStore(path);
        ASSERT_NE(dynamic_cast<platform::SqliteStore*>(store.get()), nullptr);
        // There is no flush before the store closes; the row must reach the file without one.
        store->setInt("CCC_Level", 6);
    }
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(query(path, "SELECT key, value FROM settings"), std::vector<std::string>{"CCC_Level|6"});
}

// Reads come from memory: what the file held at open and what the game wrote since. The
// game is the file's only writer while it runs, so a change another program makes meanwhile
// is not seen, and the game's next write of that key wins. A write of the value the file
// already holds is not repeated; every changed value is one write.
TEST_F(SqliteStoreTest, ReadsComeFromMemoryAndEveryChangedValueIsWrittenOnce) {
    execute(path,
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO settings VALUES('CCC_Level', 4), ('SoundOn', 1)");
    std::string error;
    // Opened through the class itself because fileWrites() is needed below, and a failure shows as
    // null with a reason instead of a fallback.
    auto store = platform::SqliteStore::open(path, error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->getInt("CCC_Level"), 4) << "the file's rows are read at open";
    EXPECT_TRUE(store->getBool("SoundOn"));

    // Six sets but five changes: 15, 14, 0, -7 and 2147483647. The query uses its own connection,
    // so it sees only what has really been committed.
    for (const std::int32_t value : {15, 14, 14, 0, -7, 2147483647}) {
        store->setInt("CCC_Bullet1", value);
        EXPECT_EQ(store->getInt("CCC_Bullet1"), value) << "a value written is the value read";
        EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'CCC_Bullet1'"),
                  std::vector<std::string>{std::to_string(value)}) << "and it is in the file at once";
    }
    EXPECT_EQ(store->fileWrites(), 5u) << "the second 14 was not written again";
    store->setBool("SoundOn", true);
    store->setInt("CCC_Level", 4);
    EXPECT_EQ(store->fileWrites(), 5u) << "values the file holds already";

    execute(path, "UPDATE settings SET value = 9 WHERE key = 'CCC_Level'");
    EXPECT_EQ(store->getInt("CCC_Level"), 4) << "another program's change is not seen";
    // 5 differs both from the 4 in memory and from the 9 now in the file, so the result shows
    // whose write won.
    store->setInt("CCC_Level", 5);
    EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'CCC_Level'"), std::vector<std::string>{"5"});
    store.reset();

    auto again = platform::openSqliteStore(path);
    EXPECT_EQ(again->getInt("CCC_Level"), 5);
    EXPECT_EQ(again->getInt("CCC_Bullet1"), 2147483647);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(SqliteStoreTest, ValuesOutsideThe32BitRangeReadClamped) {
    // The first two are 2^40 and its negative, far outside the range; 'edge' is exactly the lowest
    // 32-bit value and must pass unchanged.
    execute(path,
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO settings VALUES('big', 1099511627776), ('small', -1099511627776), ('edge', -2147483648)");
    auto store = platform::openSqliteStore(path);
    EXPECT_EQ(store->getInt("big"), 2147483647);
    // Read a second time to show that the report is not repeated.
    EXPECT_EQ(store->getInt("big"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written as a plain int literal.
    EXPECT_EQ(store->getInt("small"), -2147483647 - 1);
    EXPECT_EQ(store->getInt("edge"), -2147483647 - 1);
    EXPECT_TRUE(store->getBool("small"));
    // One line each for 'big' and 'small'; 'edge' is in range and gives none.
    ASSERT_EQ(logged.size(), 2u) << "once per key";
    EXPECT_EQ(logged[0], "store: 'big' in '" + path +
                             "' holds 1099511627776, outside the 32-bit range; it reads as 2147483647");
}

// Another program holding the write lock past the busy timeout makes a write fail; the run
// keeps the value and a flush saves it once the lock is gone.
TEST_F(SqliteStoreTest, AWriteTheFileRefusesIsKeptAndSavedByFlush) {
    auto store = platform::openSqliteStore(path);
    store->setInt("CCC_Bullet1", 15);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, whereas a plain BEGIN would wait for the first
    // write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setInt("CCC_Bullet1", 14);
    store->setInt("CCC_Bullet1", 13);
    EXPECT_EQ(store->getInt("CCC_Bullet1"), 13);
    // Two refused writes of the same key give one line.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("store: cannot write 'CCC_Bullet1' to '" + path + "': database is locked", 0), 0u)
        << logged[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The file still has the last value saved before the lock; the flush then brings it straight
    // to 13, the latest value in memory.
    EXPECT_EQ(query(path, "SELECT value FROM settings"), std::vector<std::string>{"15"});
    store->flush();
    EXPECT_EQ(query(path, "SELECT value FROM settings"), std::vector<std::string>{"13"});
    EXPECT_EQ(store->getInt("CCC_Bullet1"), 13);
}

}  // namespace
