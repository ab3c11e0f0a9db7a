// SQLite progress store. Here: validation before any write, the lock, the settings table,
// every row read at open and again when another program committed, writes through statements
// prepared once, the writes that wait for a retry. Elsewhere: tracing (engine/Store.cpp).
// One concern that reads best whole: opening, reloading, writing and retrying all go through
// the one connection, its lock and its statements, so the file stays whole past 500 lines.

#include "platform/sqlite/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
// A value that only rises keeps what the file holds when that is more, and says what it holds.
constexpr const char* kRaise =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = max(value, excluded.value) "
    "RETURNING value";
constexpr const char* kDataVersion = "PRAGMA data_version";

constexpr sqlite3_int64 kLowest = std::numeric_limits<std::int32_t>::min();
constexpr sqlite3_int64 kHighest = std::numeric_limits<std::int32_t>::max();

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
enum class PathKind {
    Missing,
    File,
    Unusable,
};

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
        error = "database is damaged (" + (!checked ? error : rows.empty() || rows[0].empty() ? "no answer"
                                                                                              : rows[0][0]) +
                ")";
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


std::int64_t stepInt(sqlite3_stmt* stmt, bool& ok) {
    ok = sqlite3_step(stmt) == SQLITE_ROW;
    const std::int64_t value = ok ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return value;
}

}  // namespace

// One open database with its statements and the lock that makes it this game's.
struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* raise = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    int lockFd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t version = 0;  // PRAGMA data_version when the rows were last read

    ~Connection() {
        sqlite3_finalize(set);
        sqlite3_finalize(raise);
        sqlite3_finalize(dataVersion);
        sqlite3_close(db);                 // the last connection of a WAL file checkpoints and removes the log
        if (lockFd >= 0) ::close(lockFd);  // and only then lets the next game in
    }

    // Opens the store at `path`: validated, locked, in WAL, with its table and statements.
    static std::unique_ptr<Connection> make(const std::string& path, const SqliteStoreOptions& options,
                                            std::string& error, OpenFailure& failure) {
        failure = OpenFailure::Unusable;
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
        auto c = std::make_unique<Connection>();
        if (sqlite3_open_v2(name.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
            error = c->db ? sqlite3_errmsg(c->db) : "out of memory";
            return nullptr;
        }
        sqlite3_busy_timeout(c->db, options.busyTimeoutMs);

        // validate() only reads; the lock comes next, and switching to WAL is the first write,
        // made once the file is ours.
        bool needsTable = false;
        if (!validate(c->db, needsTable, error)) return nullptr;
        const std::string lockPath = lockPathFor(path);
        c->lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (c->lockFd < 0) {
            error = "cannot make its lock file '" + lockPath + "': " + std::strerror(errno);
            return nullptr;
        }
        if (::flock(c->lockFd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                failure = OpenFailure::InUse;
                error = "in use by another program (its lock '" + lockPath + "' is held)";
            } else {
                error = "cannot lock '" + lockPath + "': " + std::strerror(errno);
            }
            return nullptr;
        }
        std::vector<std::vector<std::string>> mode;
        if (!runFixed(c->db, "PRAGMA journal_mode=WAL", &mode, error) ||
            !runFixed(c->db, "PRAGMA synchronous=NORMAL", nullptr, error) ||
            (needsTable && !runFixed(c->db, kCreateTable, nullptr, error)))
            return nullptr;
        if (mode.empty() || mode[0].empty() || mode[0][0] != "wal") {
            // Still durable (a rollback journal), only slower.
            engine::logLine("store: '%s' cannot use WAL; it keeps journal mode '%s'", path.c_str(),
                            mode.empty() || mode[0].empty() ? "?" : mode[0][0].c_str());
        }
        for (auto [sql, stmt] : {std::pair{kUpsert, &c->set}, std::pair{kRaise, &c->raise}, std::pair{kDataVersion, &c->dataVersion}}) {
            if (sqlite3_prepare_v3(c->db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(c->db);
                return nullptr;
            }
        }
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            error = std::string("it vanished while being opened: ") + std::strerror(errno);
            return nullptr;
        }
        c->device = info.st_dev;
        c->inode = info.st_ino;
        bool ok = false;
        c->version = stepInt(c->dataVersion, ok);
        failure = OpenFailure::None;
        return c;
    }
};

std::string SqliteStore::lockPathFor(const std::string& path) { return path + ".lock"; }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error,
                                               const SqliteStoreOptions& options, OpenFailure* failure) {
    OpenFailure why = OpenFailure::Unusable;
    std::unique_ptr<Connection> connection = Connection::make(path, options, error, why);
    if (failure) *failure = why;
    if (!connection) return nullptr;
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, options, std::move(connection)));
    if (!store->loadValues(error)) {
        if (failure) *failure = OpenFailure::Unusable;
        return nullptr;
    }
    return store;
}

SqliteStore::SqliteStore(std::string path, const SqliteStoreOptions& options, std::unique_ptr<Connection> connection)
    : path_(std::move(path)), options_(options), connection_(std::move(connection)) {}

SqliteStore::~SqliteStore() = default;

// Every row. A file whose rows cannot be read is no store to play on (as when validating); on
// a reload the rows in memory stay as they were. Writes that wait keep their values on top.
bool SqliteStore::loadValues(std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection_->db, kSelectAll, -1, &stmt, nullptr) != SQLITE_OK) {
        error = reason();
        return false;
    }
    std::unordered_map<std::string, std::int64_t> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int keyBytes = sqlite3_column_bytes(stmt, 0);
        const std::string name(key ? key : "", static_cast<std::size_t>(keyBytes));
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        rows[name] = value;
        // The column's INTEGER affinity still lets another program store text or a real number.
        if (const int type = sqlite3_column_type(stmt, 1); type != SQLITE_INTEGER) {
            const char* what = type == SQLITE_FLOAT ? "a real number" : type == SQLITE_TEXT ? "text"
                                                                    : type == SQLITE_BLOB   ? "a blob"
                                                                                            : "null";
            engine::logLine("store: '%s' in '%s' holds %s, not an integer; it reads as %lld", name.c_str(), path_.c_str(),
                            what, static_cast<long long>(std::clamp(value, kLowest, kHighest)));
        }
    }
    if (rc != SQLITE_DONE) error = reason();
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return false;
    for (const auto& [key, write] : pending_) {
        auto [it, added] = rows.try_emplace(key, write.value);
        if (!added) it->second = write.raise ? std::max(it->second, write.value) : write.value;
    }
    values_ = std::move(rows);
    return true;
}

std::string SqliteStore::reason() const { return connection_ ? sqlite3_errmsg(connection_->db) : "no database is open"; }

std::int32_t SqliteStore::getInt(const std::string& key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const sqlite3_int64 stored = it->second;
    const auto value = static_cast<std::int32_t>(std::clamp(stored, kLowest, kHighest));
    if (value != stored && clampedKeys_.insert(key).second) {
        engine::logLine("store: '%s' in '%s' holds %lld, outside the 32-bit range; it reads as %d", key.c_str(),
                        path_.c_str(), static_cast<long long>(stored), value);
    }
    return value;
}

bool SqliteStore::getBool(const std::string& key) { return getInt(key) != 0; }

void SqliteStore::setBool(const std::string& key, bool value) { write(key, value ? 1 : 0, false); }

void SqliteStore::setInt(const std::string& key, std::int32_t value) { write(key, value, false); }

void SqliteStore::raiseInt(const std::string& key, std::int32_t value) { write(key, value, true); }

// True while the path still names the file the connection has open: a file removed (or its
// folder) or replaced by another would take the game's writes into a file nobody sees again.
bool SqliteStore::fileIsOurs() const {
    if (!connection_) return false;
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) return errno != ENOENT && errno != ENOTDIR;
    return info.st_dev == connection_->device && info.st_ino == connection_->inode && info.st_nlink > 0;
}

void SqliteStore::write(const std::string& key, std::int32_t value, bool raise) {
    if (raise) raisedKeys_.insert(key);
    std::string problem;
    if (pending_.empty() && !lost_) {
        if (fileIsOurs()) {
            sqlite3_stmt* stmt = raise ? connection_->raise : connection_->set;
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 2, value);
            sqlite3_int64 held = value;
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                held = sqlite3_column_int64(stmt, 0);
                rc = sqlite3_step(stmt);
            }
            if (rc != SQLITE_DONE) problem = reason();
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            ++fileWrites_;
            if (problem.empty()) {
                values_[key] = held;
                return;
            }
        } else {
            fileLost();
        }
    }
    // Kept in memory, in the order written, behind the writes that wait already.
    auto [it, added] = pending_.try_emplace(key, Pending{value, raise});
    if (!added) {
        if (raise) it->second.value = std::max<std::int64_t>(it->second.value, value);
        else
            it->second = Pending{value, false};
    }
    auto [cached, fresh] = values_.try_emplace(key, value);
    if (!fresh) cached->second = raise ? std::max<std::int64_t>(cached->second, value) : value;
    if (!problem.empty()) fail(problem);
}

void SqliteStore::fail(const std::string& problem) {
    problem_ = problem;
    nextRetry_ = Clock::now() + options_.retryInterval;
    if (failureLogged_) return;
    failureLogged_ = true;
    engine::logLine("store: cannot save to '%s': %s; kept in memory and retried", path_.c_str(), problem.c_str());
}

// The file at the path is not the connection's any more: everything the store holds waits to
// be written into the file made again (or found) there.
void SqliteStore::fileLost() {
    if (lost_) return;
    lost_ = true;
    for (const auto& [key, value] : values_) pending_[key] = Pending{value, raisedKeys_.count(key) > 0};
    fail("'" + path_ + "' was removed or replaced");
}

void SqliteStore::lookForChanges() {
    if (!connection_ || lost_) return;
    if (!fileIsOurs()) {
        fileLost();
        return;
    }
    bool ok = false;
    const std::int64_t version = stepInt(connection_->dataVersion, ok);
    if (!ok || version == connection_->version) return;
    std::string error;
    if (loadValues(error)) {
        connection_->version = version;
    } else {
        engine::logLine("store: cannot read '%s' again after another program changed it: %s", path_.c_str(), error.c_str());
    }
}

void SqliteStore::retry() {
    nextRetry_ = Clock::now() + options_.retryInterval;
    if (!lost_ && !fileIsOurs()) fileLost();
    bool reopened = false;
    if (lost_) {
        // Let go of the old file (and its lock) first: the new one may share the lock file.
        connection_.reset();
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        std::string error;
        OpenFailure failure = OpenFailure::None;
        connection_ = Connection::make(path_, options_, error, failure);
        if (!connection_) {
            problem_ = "'" + path_ + "' was removed or replaced, and cannot be made again: " + error;
            return;
        }
        lost_ = false;
        reopened = true;
    }
    sqlite3* db = connection_->db;
    std::string error;
    if (!runFixed(db, "BEGIN IMMEDIATE", nullptr, error)) {
        problem_ = error;
        return;
    }
    std::vector<std::pair<std::string, sqlite3_int64>> saved;
    for (const auto& [key, write] : pending_) {
        sqlite3_stmt* stmt = write.raise ? connection_->raise : connection_->set;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, write.value);
        sqlite3_int64 held = write.value;
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            held = sqlite3_column_int64(stmt, 0);
            rc = sqlite3_step(stmt);
        }
        if (rc != SQLITE_DONE) error = reason();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) break;
        saved.emplace_back(key, held);
    }
    if (saved.size() != pending_.size() || !runFixed(db, "COMMIT", nullptr, error)) {
        problem_ = error;
        std::string ignored;
        runFixed(db, "ROLLBACK", nullptr, ignored);
        return;
    }
    fileWrites_ += saved.size();
    for (const auto& [key, held] : saved) {
        values_[key] = held;
        lateWrites_.push_back({key, static_cast<std::int32_t>(std::clamp(held, kLowest, kHighest))});
    }
    engine::logLine("store: %zu waiting value%s saved to '%s'", saved.size(), saved.size() == 1 ? "" : "s", path_.c_str());
    pending_.clear();
    problem_.clear();
    failureLogged_ = false;
    if (reopened) {
        // What a file found at the path held besides the game's own values.
        bool ok = false;
        connection_->version = stepInt(connection_->dataVersion, ok);
        std::string ignored;
        loadValues(ignored);
    }
}

void SqliteStore::poll(PollMode mode) {
    const Clock::time_point now = Clock::now();
    const bool final = mode == PollMode::Final;
    if (final || now - lastLook_ >= options_.lookInterval) {
        lastLook_ = now;
        lookForChanges();
    }
    if ((!pending_.empty() || lost_) && (final || now >= nextRetry_)) retry();
    if (final && connection_ && pending_.empty())
        sqlite3_wal_checkpoint_v2(connection_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SqliteStore::flush() {
    if (!pending_.empty() || lost_) retry();
    if (connection_) sqlite3_wal_checkpoint_v2(connection_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

engine::StoreStatus SqliteStore::status() const {
    if (pending_.empty() && !lost_) return {};
    return {engine::StoreStatus::State::Retrying, problem_, pending_.size()};
}

std::vector<engine::LateWrite> SqliteStore::takeLateWrites() {
    std::vector<engine::LateWrite> taken;
    taken.swap(lateWrites_);
    return taken;
}

std::shared_ptr<engine::Store> openSqliteStore(const std::string& path) {
    std::string error;
    if (std::shared_ptr<engine::Store> store = SqliteStore::open(path, error)) return store;
    engine::logLine("store: cannot use '%s': %s; progress is kept in memory for this run", path.c_str(),
                    error.c_str());
    return std::make_shared<engine::MemoryStore>(error);
}

}  // namespace platform
