// The SQLite progress store on real files, held to what platform/sqlite/SqliteStore.h promises.
// One backend's contract, kept whole past 500 lines.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Store.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/Files.h"
#include "tests/support/SqliteFile.h"

namespace fs = std::filesystem;

namespace {

using test_support::readFile;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk when this returns. An existing file is replaced whole, and binary mode keeps
// newlines as given. A failed open is silent.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using test_support::execute;

// Every row of a query on the file, each row's columns joined by '|'.
std::vector<std::string> query(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opened as its own read-only connection, the way another program would be, so it sees just
    // what has been committed and never creates a missing file. If the open fails, the result is
    // an empty list rather than an error row.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            // Whatever step returns other than a row ends the loop, so an error midway shows up as
            // missing rows.
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    // SQLite converts the column to text here, so an integer 14 compares as "14"
                    // and a test can expect plain strings. An SQL NULL comes back as a null
                    // pointer and is spelled "NULL" below.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    if (i) row += '|';
                    row += text ? text : "NULL";
                }
                rows.push_back(row);
            }
        } else {
            // A statement that does not compile becomes a row of its own, so a comparison fails
            // with SQLite's message in the output instead of an unexplained empty list.
            rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
        }
        // After a failed prepare the statement is null, which finalize accepts. It has to come
        // before the close, since sqlite3_close refuses a connection that still has statements.
        sqlite3_finalize(stmt);
    }
    // Outside the if because sqlite3_open_v2 usually hands back a handle even when it fails, and
    // that handle must be closed too.
    sqlite3_close(db);
    return rows;
}

// A disk that fills up on demand: while installed it is SQLite's default file system, the
// real one underneath, and while `full` every write is refused as a full disk would refuse it.
class FullDisk {
public:
    // The real file system's table is copied whole, so deleting, path lookup and the rest still
    // run the real functions; just the name, the file size, the app data and the open are
    // replaced. Only connections opened after this point go through it.
    FullDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "pelagor-full-disk";
        // SQLite allocates this many bytes for each file it opens. They hold our File first and
        // the real file system's own file object right behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDisk::open;
        instance_ = this;
        // The 1 makes it the default, so code that names no file system, the store included, uses
        // it without knowing.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Puts the real file system back as the default. Connections opened through this one must be
    // closed first, because their files point at methods_ and their writes read instance_; a test
    // therefore declares the disk before the store.
    ~FullDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        instance_ = nullptr;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Read at each write, so a test can flip it while a store is open. Reads, locks, syncs and
    // truncation go on working while it is set.
    std::atomic<bool> full{false};

private:
    // The base must stay the first member: SQLite sees the object as a sqlite3_file and finds the
    // method table there, and the casts between the two types rely on it.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    // Lets the real file system open the file in the space behind File, then gives SQLite a method
    // table that forwards to it, with a check added to the write.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FullDisk*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // The real open gets real_, not the vfs passed in, because the copy's pAppData now points
        // at this object and the real code may look for its own data there.
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open. So the wrapper
        // is set only when the real file has methods, and null is passed on otherwise.
        if (f->real->pMethods) {
            // Copying the real table also takes its iVersion, which tells SQLite which of the
            // later methods, such as shared memory and fetch, it may call. The table is shared by
            // the files of this disk, so each wrapper looks up the real methods through the file
            // it is given.
            self->methods_ = *f->real->pMethods;
            self->methods_.xClose = [](sqlite3_file* x) { return real(x)->pMethods->xClose(real(x)); };
            self->methods_.xRead = [](sqlite3_file* x, void* p, int n, sqlite3_int64 at) { return real(x)->pMethods->xRead(real(x), p, n, at); };
            self->methods_.xWrite = [](sqlite3_file* x, const void* p, int n, sqlite3_int64 at) {
                // Refused before the real file is touched, so no part of the write lands. These
                // lambdas become plain C function pointers and cannot capture, which is why the
                // flag is reached through instance_.
                if (instance_->full) return SQLITE_FULL;
                return real(x)->pMethods->xWrite(real(x), p, n, at);
            };
            self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) { return real(x)->pMethods->xTruncate(real(x), n); };
            self->methods_.xSync = [](sqlite3_file* x, int flags) { return real(x)->pMethods->xSync(real(x), flags); };
            self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) { return real(x)->pMethods->xFileSize(real(x), n); };
            self->methods_.xLock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xLock(real(x), l); };
            self->methods_.xUnlock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xUnlock(real(x), l); };
            self->methods_.xCheckReservedLock = [](sqlite3_file* x, int* r) { return real(x)->pMethods->xCheckReservedLock(real(x), r); };
            self->methods_.xFileControl = [](sqlite3_file* x, int op, void* a) { return real(x)->pMethods->xFileControl(real(x), op, a); };
            self->methods_.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) { return real(x)->pMethods->xDeviceCharacteristics(real(x)); };
            // The shared-memory calls carry the index of a WAL database, so they have to be
            // forwarded for WAL mode to work through this file system.
            self->methods_.xShmMap = [](sqlite3_file* x, int r, int size, int extend, void volatile** p) {
                return real(x)->pMethods->xShmMap(real(x), r, size, extend, p);
            };
            self->methods_.xShmLock = [](sqlite3_file* x, int o, int n, int flags) { return real(x)->pMethods->xShmLock(real(x), o, n, flags); };
            self->methods_.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
            self->methods_.xShmUnmap = [](sqlite3_file* x, int d) { return real(x)->pMethods->xShmUnmap(real(x), d); };
            self->methods_.xFetch = [](sqlite3_file* x, sqlite3_int64 at, int n, void** p) { return real(x)->pMethods->xFetch(real(x), at, n, p); };
            self->methods_.xUnfetch = [](sqlite3_file* x, sqlite3_int64 at, void* p) { return real(x)->pMethods->xUnfetch(real(x), at, p); };
            file->pMethods = &self->methods_;
        } else {
            file->pMethods = nullptr;
        }
        return rc;
    }
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    // The object the write wrapper consults. There is one slot, so only one FullDisk can be
    // installed at a time.
    static inline FullDisk* instance_ = nullptr;
};

// Gives each test a new folder of its own and collects the log lines written while it runs. Since
// gtest builds a new fixture for each test, `logged` starts empty and a test can count lines
// exactly.
class SqliteStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelagor-store-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer, and `pattern` holds
        // the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/progress.db";
        // The sink captures this fixture, so it must be removed before the fixture goes. The line
        // is only a view, hence the copy into a string.
        sink = engine::addLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    // Runs after the test body has ended and its local stores are destroyed, so lines they log
    // while closing are still collected and the folder goes last.
    void TearDown() override {
        engine::removeLogSink(sink);
        fs::remove_all(dir);
    }
    std::string dir, path;
    std::vector<std::string> logged;
    engine::SinkId sink = 0;
    // Looks and retries at every poll, so a test says when they happen.
    const platform::SqliteStoreOptions eager = [] {
        // Starts from the defaults and changes the two intervals alone. With zero there is no
        // waiting time to pass, so the next poll acts without the test having to sleep.
        platform::SqliteStoreOptions options;
        options.lookInterval = std::chrono::milliseconds(0);
        options.retryInterval = std::chrono::milliseconds(0);
        return options;
    }();
};

// The first store lives in an inner scope, so it is closed before the file is inspected and opened
// again; what the second store returns can then only come from the file.
TEST_F(SqliteStoreTest, ProgressSurvivesReopeningInThePlainTableShape) {
    {
        auto store = platform::openSqliteStore(path);
        // openSqliteStore falls back to a store in memory when it cannot use the file. Without
        // this check the reads below would pass on that fallback too.
        ASSERT_NE(dynamic_cast<platform::SqliteStore*>(store.get()), nullptr) << "log: " << testing::PrintToString(logged);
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
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(logged.empty()) << logged.front();

    // In the order SQLite's default byte comparison gives. Booleans are stored as the integers 1
    // and 0, and CCC_Bullet1 has one row with the second value, 14.
    const std::vector<std::string> rows = {"CCC_Bullet1|14", "CCC_Score22|-5", "CCC_TotalScore|2147483647",
                                           "InitFirst|1", "SoundOn|0"};
    EXPECT_EQ(query(path, "SELECT key, value FROM settings ORDER BY key"), rows);
    EXPECT_EQ(query(path, "SELECT typeof(value) FROM settings WHERE key = 'InitFirst'"),
              std::vector<std::string>{"integer"});
    EXPECT_EQ(query(path, "SELECT sql FROM sqlite_master"),
              (std::vector<std::string>{
                  "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                  "NULL"}));  // the primary key's own index
    // WAL mode is recorded in the file itself, so a fresh connection reports it after the store
    // has closed.
    EXPECT_EQ(query(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});

    auto again = platform::openSqliteStore(path);
    EXPECT_TRUE(again->getBool("InitFirst"));
    EXPECT_FALSE(again->getBool("SoundOn"));
    EXPECT_EQ(again->getInt("CCC_Bullet1"), 14);
    EXPECT_EQ(again->getInt("CCC_Score22"), -5);
    EXPECT_EQ(again->getInt("CCC_TotalScore"), 2147483647);
    // Keys that were never written read as 0 and false after reopening, the same as in a new
    // store.
    EXPECT_EQ(again->getInt("CCC_Score1"), 0);
    EXPECT_FALSE(again->getBool("IsFirstAttttttt"));
}

TEST_F(SqliteStoreTest, KeysAreBoundNotPastedIntoStatements) {
    // Pasted between quotes, this would end the string and drop the table. Bound, it is an
    // ordinary key.
    const std::string key = "x'); DROP TABLE settings; --";
    auto store = platform::openSqliteStore(path);
    store->setInt(key, 3);
    EXPECT_EQ(store->getInt(key), 3);
    // The part before the quote must not have become a key. The single row counted below also
    // shows that the table still exists, since a dropped one would give an error row.
    EXPECT_EQ(store->getInt("x"), 0);
    EXPECT_EQ(query(path, "SELECT count(*) FROM settings"), std::vector<std::string>{"1"});
}

// Each case builds a file, dates it back, opens it as a store and uses the result. It then checks
// that one log line names the reason and that neither the bytes nor the time of the file moved.
TEST_F(SqliteStoreTest, FilesThatAreNoStoreAreReportedAndLeftUntouched) {
    // Makes 300 rows, CCC_Score1 to CCC_Score300, each holding its own number. CCC_Score5 would
    // thus read 5 if the store took anything from such a file; the loop below expects 0.
    const std::string validSettings =
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO settings SELECT 'CCC_Score' || i, i FROM n;";
    struct Case {
        const char* name;
        // A std::function rather than a function pointer, because some cases capture
        // validSettings.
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
             std::string bytes = readFile(p);
             // The first 16 bytes stay, so the file still begins like a database. The page size is
             // big-endian: 0x03 * 256 + 0x01 = 769, which is not the power of two SQLite requires.
             bytes.replace(16, 8, "\x03\x01\xff\xff\xff\xff\xff\xff", 8);  // page size 769, bad fields
             writeBytes(p, bytes);
         },
         "not a database"},
        {"damaged table page",
         [&](const std::string& p) {
             // The page size is set before the first table is made, as it has to be, so that page
             // 2 is sure to begin at byte 4096.
             execute(p, "PRAGMA page_size = 4096;" + validSettings);
             std::string bytes = readFile(p);
             bytes.replace(4096, 64, std::string(64, '\xee'));  // page 2: the settings table
             writeBytes(p, bytes);
         },
         "damaged"},
        {"damaged table page in a WAL file",
         [&](const std::string& p) {
             // The page size comes before the switch to WAL, because SQLite does not change it
             // once a database is in that mode.
             execute(p, "PRAGMA page_size = 4096; PRAGMA journal_mode = WAL;" + validSettings);
             std::string bytes = readFile(p);
             bytes.replace(4096, 64, std::string(64, '\xee'));
             writeBytes(p, bytes);
         },
         "damaged"},
        // The key's index no longer matches its table: a quick look finds nothing wrong, but
        // reads would miss the key and writes go beside it.
        {"damaged key index",
         [](const std::string& p) {
             execute(p,
                     "PRAGMA page_size = 512; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                     "NULL); INSERT INTO settings VALUES('CCC_Level', 17), ('InitFirst', 1);");
             std::string bytes = readFile(p);
             // The key's text is in the file twice: first in the table's page, then in the index
             // page behind it. Searching on from one past the first hit finds the index entry. The
             // new text is also 9 bytes long and still sorts before InitFirst, so the index page
             // stays well formed and just disagrees with row 1 of the table.
             const std::size_t inTable = bytes.find("CCC_Level");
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
    // A day back, so that even a write of identical bytes would show as a newer time. Set to now,
    // a write right after could fall on the same timestamp.
    const auto fixedTime = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's file must go first, or the SQL of the next one would run on top of it.
        // Removing a file that is not there is no error.
        fs::remove(path);
        c.make(path);
        ASSERT_TRUE(fs::exists(path));
        fs::last_write_time(path, fixedTime);
        const std::string before = readFile(path);
        logged.clear();

        auto store = platform::openSqliteStore(path);
        ASSERT_NE(dynamic_cast<engine::MemoryStore*>(store.get()), nullptr);
        // Fatal on a mismatch, since the lines below index logged[0].
        ASSERT_EQ(logged.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(logged[0].rfind("store: cannot use '" + path + "': ", 0), 0u) << logged[0];
        EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("progress is kept in memory for this run"), std::string::npos) << logged[0];

        // The game goes on with an empty store in memory.
        EXPECT_EQ(store->getInt("CCC_Score5"), 0);
        store->setInt("CCC_Level", 3);
        store->setBool("SoundOn", true);
        store->flush();
        EXPECT_EQ(store->getInt("CCC_Level"), 3);
        // Closed before the comparison, so a write made while closing would be caught as well.
        store.reset();

        // Compared inside EXPECT_TRUE so that a failure does not print whole binary files.
        EXPECT_TRUE(readFile(path) == before) << "the file was changed";
        EXPECT_TRUE(fs::last_write_time(path) == fixedTime) << "the file was written";
        EXPECT_EQ(logged.size(), 1u);
    }
}

// Here the path itself is the trouble. The whole log line is compared, and nothing may be created
// along the way.
TEST_F(SqliteStoreTest, PathsThatCannotHoldAStoreAreReported) {
    struct Case {
        std::string path, reason;
    };
    const std::string missing = dir + "/no such folder/progress.db";
    const std::string folder = dir + "/a folder";
    fs::create_directory(folder);
    // An ordinary file, used below as if it were a folder in the path.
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
        EXPECT_EQ(logged[0], "store: cannot use '" + c.path + "': " + c.reason +
                                 "; progress is kept in memory for this run");
        store->setInt("CCC_Level", 2);
        EXPECT_EQ(store->getInt("CCC_Level"), 2);
    }
    // The store does not create a missing parent folder when it opens, nor leave a file in the
    // folder it was pointed at.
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
        // No flush here: closing the store at the end of the scope is enough for the row to be
        // found below.
        store->setInt("CCC_Level", 6);
    }
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(query(path, "SELECT key, value FROM settings"), std::vector<std::string>{"CCC_Level|6"});
}

// Reads come from memory: what the file held at open, what the game wrote since, and what
// another program committed, seen at the next poll. No write is skipped because memory says
// the file holds the value already: the file may hold something else by now.
TEST_F(SqliteStoreTest, ReadsComeFromMemoryAndSeeOtherProgramsAndEveryWriteReachesTheFile) {
    execute(path,
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO settings VALUES('CCC_Level', 4), ('SoundOn', 1)");
    std::string error;
    // Opened through the class itself, which returns null and fills `error` instead of falling
    // back to memory, and which gives access to fileWrites().
    auto store = platform::SqliteStore::open(path, error, eager);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->getInt("CCC_Level"), 4) << "the file's rows are read at open";
    EXPECT_TRUE(store->getBool("SoundOn"));

    // The second 14 repeats what memory and file already hold, and must be written all the same;
    // the count of six after the loop proves it. The others cover zero, a negative and the largest
    // 32-bit value.
    for (const std::int32_t value : {15, 14, 14, 0, -7, 2147483647}) {
        store->setInt("CCC_Bullet1", value);
        EXPECT_EQ(store->getInt("CCC_Bullet1"), value) << "a value written is the value read";
        EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'CCC_Bullet1'"),
                  std::vector<std::string>{std::to_string(value)})
            << "and it is in the file at once";
    }
    EXPECT_EQ(store->fileWrites(), 6u);

    // The `sqlite3` tool changes the save while the game runs.
    execute(path,
            "UPDATE settings SET value = 9 WHERE key = 'CCC_Level'; UPDATE settings SET value = 3 WHERE key = "
            "'CCC_Bullet1'; DELETE FROM settings WHERE key = 'SoundOn'; INSERT INTO settings VALUES('CCC_Score3', 100)");
    // With a look interval of zero this poll reads the other program's changes. The deleted
    // SoundOn must leave memory too, so it reads false again.
    store->poll(engine::Store::PollMode::Frame);
    EXPECT_EQ(store->getInt("CCC_Level"), 9);
    EXPECT_EQ(store->getInt("CCC_Bullet1"), 3);
    EXPECT_FALSE(store->getBool("SoundOn"));
    EXPECT_EQ(store->getInt("CCC_Score3"), 100);

    // A write of what memory held before the change still reaches the file.
    execute(path, "UPDATE settings SET value = 7 WHERE key = 'CCC_Level'");
    // No poll came between, so memory still holds 9 while the file holds 7. A store that compared
    // with memory would skip this write and leave the 7.
    store->setInt("CCC_Level", 9);
    EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'CCC_Level'"), std::vector<std::string>{"9"});
    // The store holds the file's lock until it is destroyed, so it has to go before the file can
    // be opened again.
    store.reset();

    auto again = platform::openSqliteStore(path);
    EXPECT_EQ(again->getInt("CCC_Level"), 9);
    EXPECT_EQ(again->getInt("CCC_Bullet1"), 3);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

// The level reached, the bests and the total only rise: a raise never takes the file below
// what it holds, whoever wrote that; an exact write (the reset) does.
TEST_F(SqliteStoreTest, RaisedValuesNeverGoBelowWhatTheFileHolds) {
    struct Case {
        const char* why;
        std::optional<std::int64_t> inFile;  // written by another program after the store opened
        bool raise;
        std::int32_t value;
        // Wider than the value the game passes, because the file may hold 4294967296, which is
        // 2^32 and does not fit in 32 bits.
        std::int64_t held;
    };
    const Case cases[] = {
        {"a raise above the file", 5, true, 7, 7},
        {"a raise below the file", 300, true, 106, 300},
        {"a raise equal to the file", 6, true, 6, 6},
        {"a raise of a key the file lacks", std::nullopt, true, -4, -4},
        {"a raise beyond the 32-bit range the file holds", 4294967296, true, 12, 4294967296},
        {"an exact write below the file (the reset)", 9, false, 1, 1},
    };
    std::string error;
    auto store = platform::SqliteStore::open(path, error, eager);
    ASSERT_NE(store, nullptr) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The row is changed behind the store's back and no poll follows, so memory still holds
        // the result of the case before. For the key the file lacks, memory has 6 from the
        // previous case, yet raising to -4 must store -4: the file decides, not memory.
        execute(path, "DELETE FROM settings WHERE key = 'k'");
        if (c.inFile) execute(path, "INSERT INTO settings VALUES('k', " + std::to_string(*c.inFile) + ")");
        if (c.raise) store->raiseInt("k", c.value);
        else
            store->setInt("k", c.value);
        EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'k'"), std::vector<std::string>{std::to_string(c.held)});
        // Memory has the file's value limited to 32 bits: 300 stays 300, while 4294967296 reads as
        // 2147483647.
        EXPECT_EQ(store->getInt("k"), std::clamp<std::int64_t>(c.held, INT32_MIN, INT32_MAX)) << "memory holds what the file holds";
        // A raise that left a higher value in the file counts as saved too; nothing is waiting.
        EXPECT_TRUE(store->isSaved("k"));
    }
}

// Another program holding the write lock past the short busy timeout makes a write fail. The
// run keeps the value (it reads back), later writes join it in order, polls retry, and once
// the lock is gone everything lands in one go; the log says it once each way.
TEST_F(SqliteStoreTest, AWriteTheFileRefusesIsKeptRetriedAndLandsWhenTheFileIsFree) {
    std::string error;
    auto store = platform::SqliteStore::open(path, error, eager);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("CCC_Bullet1", 15);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // IMMEDIATE takes the write lock at once rather than at the first write, and keeps it until
    // the COMMIT further down. Readers are not blocked in WAL mode, so the queries still work.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setInt("CCC_Bullet1", 14);
    EXPECT_FALSE(store->isSaved("CCC_Bullet1"));
    // Taken after the refused write, so the check below sees only whether the next two calls tried
    // the file again.
    const std::uint64_t tried = store->fileWrites();
    store->setInt("CCC_Bullet1", 13);
    store->raiseInt("CCC_Level", 2);
    EXPECT_EQ(store->fileWrites(), tried) << "writes behind a waiting one wait with it, without a try of their own";
    EXPECT_EQ(store->getInt("CCC_Bullet1"), 13);
    EXPECT_EQ(store->getInt("CCC_Level"), 2);
    engine::StoreStatus status = store->status();
    EXPECT_EQ(status.state, engine::StoreStatus::State::Retrying);
    EXPECT_EQ(status.problem, "database is locked");
    // Counts keys, not calls: CCC_Bullet1 was written twice while waiting, and CCC_Level once.
    EXPECT_EQ(status.unsaved, 2u);
    store->poll(engine::Store::PollMode::Frame);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Retrying) << "still locked";
    EXPECT_TRUE(store->takeLateWrites().empty());

    // The other program adds its own CCC_Level before it lets go of the lock, so the waiting raise
    // to 2 will meet a 5.
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO settings VALUES('CCC_Level', 5); COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Still the 15 from before the lock: freeing it changes nothing until the store polls.
    EXPECT_EQ(query(path, "SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::string>{"CCC_Bullet1|15", "CCC_Level|5"}));
    store->poll(engine::Store::PollMode::Frame);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Saved);
    EXPECT_EQ(query(path, "SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::string>{"CCC_Bullet1|13", "CCC_Level|5"}))
        << "the raise kept the 5 another program wrote meanwhile";
    EXPECT_EQ(store->getInt("CCC_Level"), 5);
    // Late writes carry what ended up in the file, so CCC_Level is reported as 5 and not the 2
    // that was asked for. CCC_Bullet1 appears once, with its last value.
    const std::vector<engine::LateWrite> late = store->takeLateWrites();
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].key + "=" + std::to_string(late[0].value), "CCC_Bullet1=13");
    EXPECT_EQ(late[1].key + "=" + std::to_string(late[1].value), "CCC_Level=5");
    // One line for the failure and one for the recovery; the second refused write and the failed
    // poll in between added none.
    ASSERT_EQ(logged.size(), 2u) << testing::PrintToString(logged);
    EXPECT_EQ(logged[0], "store: cannot save to '" + path + "': database is locked; kept in memory and retried");
    EXPECT_EQ(logged[1], "store: 2 waiting values saved to '" + path + "'");
}

// A disk that fills up mid-session (a file system that refuses every write from a moment on):
// nothing the game wrote is lost, and it lands once there is room.
TEST_F(SqliteStoreTest, AFullDiskKeepsTheWritesUntilThereIsRoom) {
    // Declared before the store, so the store's files are opened through it and closed before it
    // is destroyed.
    FullDisk disk;
    std::string error;
    auto store = platform::SqliteStore::open(path, error, eager);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("CCC_Level", 3);
    disk.full = true;
    store->raiseInt("CCC_Level", 4);
    store->raiseInt("CCC_Score3", 11);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Retrying);
    EXPECT_EQ(store->status().problem, "database or disk is full");
    // Even a final poll cannot save while the disk is full. It must leave the values waiting and
    // readable, not drop them.
    store->poll(engine::Store::PollMode::Final);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Retrying);
    EXPECT_EQ(store->getInt("CCC_Level"), 4);
    disk.full = false;
    store->poll(engine::Store::PollMode::Frame);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Saved);
    // Closed first, so the rows below are what the file keeps once the store is gone.
    store.reset();
    EXPECT_EQ(query(path, "SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::string>{"CCC_Level|4", "CCC_Score3|11"}));
}

// The store's folder removed while the game runs: the writes would go into a file nobody sees
// again. The store notices, makes the folder and the file again, and writes everything it holds.
TEST_F(SqliteStoreTest, AFileRemovedWithItsFolderIsMadeAgainWithEverything) {
    std::string error;
    auto store = platform::SqliteStore::open(path, error, eager);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("CCC_Level", 3);
    store->setBool("SoundOn", true);
    // On POSIX systems files that are open live on after their names are removed, so a write could
    // still succeed with nobody able to find it. The store therefore has to notice the missing
    // path by itself.
    fs::remove_all(dir);
    store->raiseInt("CCC_Level", 4);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Retrying);
    EXPECT_EQ(store->status().problem, "'" + path + "' was removed or replaced");
    EXPECT_FALSE(fs::exists(path)) << "nothing is made before the retry";
    store->poll(engine::Store::PollMode::Frame);
    EXPECT_EQ(store->status().state, engine::StoreStatus::State::Saved) << store->status().problem;
    // SoundOn was saved before the folder went and was not waiting, yet it is in the new file: the
    // store writes back all it holds, not just the refused raise.
    EXPECT_EQ(query(path, "SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::string>{"CCC_Level|4", "SoundOn|1"}));
    // Later writes go straight to the new file, with no poll needed.
    store->setInt("CCC_Bullet1", 9);
    EXPECT_EQ(query(path, "SELECT value FROM settings WHERE key = 'CCC_Bullet1'"), std::vector<std::string>{"9"});
}

// One game per file: the lock beside it is held for the store's whole life, and one left on
// the disk by a game that is gone never blocks.
TEST_F(SqliteStoreTest, OneStorePerFileAndALockNobodyHoldsNeverBlocks) {
    std::string error;
    auto first = platform::SqliteStore::open(path, error);
    ASSERT_NE(first, nullptr) << error;
    const std::string lock = platform::SqliteStore::lockPathFor(path);
    EXPECT_TRUE(fs::exists(lock));
    platform::SqliteStore::OpenFailure failure = platform::SqliteStore::OpenFailure::None;
    auto second = platform::SqliteStore::open(path, error, platform::SqliteStoreOptions(), &failure);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(failure, platform::SqliteStore::OpenFailure::InUse);
    EXPECT_EQ(error, "in use by another program (its lock '" + lock + "' is held)");
    // The lock is on the separate file, not on the database, so another connection can still read
    // while the store is open.
    EXPECT_EQ(query(path, "SELECT count(*) FROM settings"), std::vector<std::string>{"0"}) << "others still read it";

    first.reset();
    EXPECT_TRUE(fs::exists(lock)) << "the lock file stays; only its lock goes";
    // `failure` still says InUse from the attempt before, so finding None afterwards shows that a
    // successful open resets it.
    auto third = platform::SqliteStore::open(path, error, platform::SqliteStoreOptions(), &failure);
    EXPECT_NE(third, nullptr) << error;
    EXPECT_EQ(failure, platform::SqliteStore::OpenFailure::None);
}

// Covers one value above the range, one below and one exactly on its lower edge. The first two are
// 2^40 and its negative.
TEST_F(SqliteStoreTest, ValuesOutsideThe32BitRangeReadClamped) {
    execute(path,
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO settings VALUES('big', 1099511627776), ('small', -1099511627776), ('edge', -2147483648)");
    auto store = platform::openSqliteStore(path);
    EXPECT_EQ(store->getInt("big"), 2147483647);
    // Read a second time on purpose: the log may name this key just once.
    EXPECT_EQ(store->getInt("big"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so the minimum cannot be
    // spelled directly as an int literal.
    EXPECT_EQ(store->getInt("small"), -2147483647 - 1);
    EXPECT_EQ(store->getInt("edge"), -2147483647 - 1);
    EXPECT_TRUE(store->getBool("small"));
    // Two lines for three keys: `big` and `small` are out of range, while `edge` fits exactly and
    // is not mentioned.
    ASSERT_EQ(logged.size(), 2u) << "once per key";
    EXPECT_EQ(logged[0], "store: 'big' in '" + path +
                             "' holds 1099511627776, outside the 32-bit range; it reads as 2147483647");
}

}  // namespace
