// SQLite progress store. Here: validation before any write, the settings table, every row
// read once at open, writes through one statement prepared once. Elsewhere: tracing
// (engine/Store.cpp).

#include "platform/sqlite/SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <strings.h>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace platform {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
constexpr const char* kSelectAll = "SELECT key, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr int kBusyTimeoutMs = 1000;  // another program reading the save holds the lock briefly

// Runs one statement of fixed text and collects its rows as texts, when `rows` is given. False, with SQLite's reason in `error`, when it fails.
bool runFixed(sqlite3* db, const char* sql, std::vector<std::vector<std::string>>* rows, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        std::vector<std::string>& row = rows->emplace_back();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.emplace_back(text ? text : "");
        }
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool sameWord(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// What stat() says about the path, before SQLite touches it.
enum class PathKind { Missing, File, Unusable };

PathKind inspectPath(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            error = std::strerror(errno);
            return PathKind::Unusable;
        }
        // A link to nothing would have SQLite create the store wherever it points.
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::error_code ec;
            error = "it is a link to '" + std::filesystem::read_symlink(path, ec).string() + "', which does not exist";
            return PathKind::Unusable;
        }
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (folder.empty()) folder = ".";
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) != 0) {
            error = "folder '" + folder.string() + "' does not exist";
            return PathKind::Unusable;
        }
        if (!S_ISDIR(folderInfo.st_mode)) {
            error = '\'' + folder.string() + "' is not a folder";
            return PathKind::Unusable;
        }
        return PathKind::Missing;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "it is a folder";
        return PathKind::Unusable;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
        return PathKind::Unusable;
    }
    if (info.st_size == 0) return PathKind::File;  // SQLite's empty database
    // Refuse what is plainly not SQLite's before SQLite opens it at all.
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::array<char, sizeof kMagic> header{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read it: ") + std::strerror(errno);
        return PathKind::Unusable;
    }
    in.read(header.data(), header.size());
    if (info.st_size < 100 || !in || !std::equal(header.begin(), header.end(), kMagic)) {
        error = "file is not a database";
        return PathKind::Unusable;
    }
    return PathKind::File;
}

// Read-only checks of an open database. Sets `needsTable` when the database is empty.
bool validate(sqlite3* db, bool& needsTable, std::string& error) {
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = "file is read-only";
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    if (!runFixed(db, "PRAGMA schema_version", &rows, error)) return false;
    rows.clear();
    const bool checked = runFixed(db, "PRAGMA integrity_check", &rows, error);
    if (!checked || rows.empty() || rows[0].empty() || rows[0][0] != "ok") {
        // SQLite either fails the check itself or lists what it found; either way name it.
        error = "database is damaged (" + (!checked ? error : rows.empty() || rows[0].empty() ? "no answer" : rows[0][0]) + ")";
        return false;
    }
    rows.clear();
    if (!runFixed(db, "SELECT name, type FROM sqlite_master", &rows, error)) return false;
    const auto settings =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.size() == 2 && row[0] == "settings"; });
    if (settings == rows.end()) {
        if (!rows.empty()) {
            error = "database holds other tables but no 'settings' table";
            return false;
        }
        needsTable = true;
        return true;
    }
    const std::string shapeError =
        "table 'settings' has another shape (expected key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
    if ((*settings)[1] != "table") {
        error = shapeError;
        return false;
    }
    // table_info rows: cid, name, type, notnull, default, pk.
    rows.clear();
    if (!runFixed(db, "PRAGMA table_info(settings)", &rows, error)) return false;
    const bool shapeOk = rows.size() == 2 && rows[0].size() == 6 && rows[1].size() == 6 &&
                         rows[0][1] == "key" && sameWord(rows[0][2], "TEXT") && rows[0][3] == "1" &&
                         rows[0][5] == "1" && rows[1][1] == "value" && sameWord(rows[1][2], "INTEGER") &&
                         rows[1][3] == "1" && rows[1][5] == "0";
    if (!shapeOk) {
        error = shapeError;
        return false;
    }
    needsTable = false;
    return true;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file name given";
        return nullptr;
    }
    const PathKind kind = inspectPath(path, error);
    if (kind == PathKind::Unusable) return nullptr;

    // A name beginning with "file:" would be read as a URI where URIs are on; keep it a name.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    // An existing file is opened without CREATE, so nothing replaces it if it vanishes.
    const int flags = kind == PathKind::Missing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // validate() only reads; switching to WAL is the first write, made once the file is ours.
    bool needsTable = false;
    std::vector<std::vector<std::string>> mode;
    if (!validate(db, needsTable, error) || !runFixed(db, "PRAGMA journal_mode=WAL", &mode, error) ||
        !runFixed(db, "PRAGMA synchronous=FULL", nullptr, error) ||
        (needsTable && !runFixed(db, kCreateTable, nullptr, error))) {
        sqlite3_close(db);
        return nullptr;
    }
    if (mode.empty() || mode[0].empty() || mode[0][0] != "wal") {
        // Still durable (a rollback journal with synchronous=FULL), only slower.
        engine::logLine("store: '%s' cannot use WAL; it keeps journal mode '%s'", path.c_str(),
                        mode.empty() || mode[0].empty() ? "?" : mode[0][0].c_str());
    }

    // The game is the file's only writer from here on, so what it holds now and what the
    // game writes later is all a read can see: reads are served from memory.
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, db));
    if (!store->prepareStatements(error) || !store->loadValues(error)) return nullptr;
    return store;
}

SqliteStore::SqliteStore(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqliteStore::~SqliteStore() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);  // the last connection of a WAL file checkpoints and removes the log
}

bool SqliteStore::prepareStatements(std::string& error) {
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
        error = reason();
        return false;
    }
    return true;
}

// Every row, once. A file whose rows cannot be read is no store to play on (as when validating).
bool SqliteStore::loadValues(std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, kSelectAll, -1, &stmt, nullptr) != SQLITE_OK) {
        error = reason();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int keyBytes = sqlite3_column_bytes(stmt, 0);
        const std::string name(key ? key : "", static_cast<std::size_t>(keyBytes));
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        values_[name] = value;
        // The column's INTEGER affinity still lets another program store text or a real number.
        if (const int type = sqlite3_column_type(stmt, 1); type != SQLITE_INTEGER) {
            const char* what = type == SQLITE_FLOAT ? "a real number" : type == SQLITE_TEXT ? "text" : type == SQLITE_BLOB ? "a blob" : "null";
            constexpr sqlite3_int64 lowest = std::numeric_limits<std::int32_t>::min();
            constexpr sqlite3_int64 highest = std::numeric_limits<std::int32_t>::max();
            engine::logLine("store: '%s' in '%s' holds %s, not an integer; it reads as %lld", name.c_str(), path_.c_str(),
                            what, static_cast<long long>(std::clamp(value, lowest, highest)));
        }
    }
    if (rc != SQLITE_DONE) error = reason();
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

std::string SqliteStore::reason() const { return sqlite3_errmsg(db_); }

std::int32_t SqliteStore::getInt(const std::string& key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const sqlite3_int64 stored = it->second;
    constexpr sqlite3_int64 lowest = std::numeric_limits<std::int32_t>::min();
    constexpr sqlite3_int64 highest = std::numeric_limits<std::int32_t>::max();
    const auto value = static_cast<std::int32_t>(std::clamp(stored, lowest, highest));
    if (value != stored && clampedKeys_.insert(key).second) {
        engine::logLine("store: '%s' in '%s' holds %lld, outside the 32-bit range; it reads as %d", key.c_str(),
                        path_.c_str(), static_cast<long long>(stored), value);
    }
    return value;
}

bool SqliteStore::getBool(const std::string& key) { return getInt(key) != 0; }

void SqliteStore::setBool(const std::string& key, bool value) { write(key, value ? 1 : 0); }

void SqliteStore::setInt(const std::string& key, std::int32_t value) { write(key, value); }

void SqliteStore::write(const std::string& key, std::int32_t value) {
    auto [it, added] = values_.try_emplace(key, value);
    // The file holds this value already (nobody else writes it): nothing to save.
    if (!added && it->second == value && !unsaved_.count(key)) return;
    it->second = value;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 2, value);
    const int rc = sqlite3_step(upsert_);
    ++fileWrites_;
    if (rc == SQLITE_DONE) {
        unsaved_.erase(key);
    } else {
        unsaved_.insert(key);
        if (!writeFailureLogged_) {
            writeFailureLogged_ = true;
            engine::logLine("store: cannot write '%s' to '%s': %s; unsaved values are kept in memory for this run",
                            key.c_str(), path_.c_str(), reason().c_str());
        }
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

void SqliteStore::flush() {
    // A write the file refused earlier gets another chance.
    const std::set<std::string> pending = unsaved_;
    for (const std::string& key : pending) write(key, static_cast<std::int32_t>(values_[key]));
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::shared_ptr<engine::Store> openSqliteStore(const std::string& path) {
    std::string error;
    if (std::shared_ptr<engine::Store> store = SqliteStore::open(path, error)) return store;
    engine::logLine("store: cannot use '%s': %s; progress is kept in memory for this run", path.c_str(),
                    error.c_str());
    return std::make_shared<engine::MemoryStore>();
}

}  // namespace platform
