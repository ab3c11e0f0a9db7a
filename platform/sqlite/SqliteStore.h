#pragma once
// The desktop progress store: one SQLite file, so a player can look at a save with the
// `sqlite3` tool:
//
//     CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)
//
// one row per key, booleans as 0/1. Here: opening and validating the file, the lock that keeps
// one game per file, reads, writes, retries, flush. Elsewhere: tracing of writes
// (engine/Store.cpp, engine::store()), the fallback store (engine::MemoryStore), choosing the
// file and calling poll() once a frame (host).
//
// One game per file. While a store is open it holds an advisory lock (flock) on
// "<file>.lock" beside it; a second store on the same file is refused ("in use") and the
// host tells the player another Pelagor runs with this progress. The lock dies with its
// process, so one left by a killed game never blocks. The database itself is not locked
// (SQLite's exclusive mode): the `sqlite3` tool and backups still read it, and may write it.
//
// Reads come from memory. Opening reads every row once; from then on the store keeps each
// value it has read or written, and a read costs a map lookup, not a statement (the hunt
// reads the magazine every frame). Another program's commits are seen: poll() asks SQLite's
// `PRAGMA data_version` at most once a frame and at most every `lookInterval` of real time
// (a window's frame is longer; a headless run at thousands of frames a second looks about a
// hundred times a second), and reloads every row when someone else committed. A write is
// never skipped because memory says the file holds the value already.
//
// Writes go through to the file at once, each an UPSERT of its own. raiseInt writes
// `max(value, excluded.value)` in the same statement, so a value that only rises never goes
// below what the file holds, whoever wrote it; setInt writes exactly (the progress reset).
//
// Durability: WAL with synchronous=NORMAL. A write that returned is in the log, and survives
// the death of the process (a crash, kill -9); a power cut or an operating-system crash may
// lose the last writes before the next checkpoint, never the file itself (it stays a sound
// database). flush() checkpoints: after it, everything written so far survives a power cut.
//
// Failures. A write the file refuses (locked by another writer past the short busy timeout,
// disk full, read-only, I/O error) or one that would go to a file no longer at the path (the
// file or its folder removed or replaced while the game runs) is kept in memory, read back
// from there, and retried by poll() every `retryInterval` and by poll(Final) and flush(); the
// writes made while some wait join them, so the file sees them in order. A file that vanished
// is made again at its path (its folder too) and gets everything the store holds. status()
// says whether anything waits and why; a log line says it once per run of failures.
//
// Safety: a file that is not a usable store is never written to. It is opened without
// CREATE and read (header, schema, integrity, the table's shape) before any statement that
// writes; only an empty database (a new file, or a zero-length one, which SQLite takes as
// an empty database) gets the table. An existing database that holds other tables but no
// `settings` is someone else's file and is refused. Every statement with a key is prepared
// once and bound, never built from text.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

struct SqliteStoreOptions {
    int busyTimeoutMs = 20;                        // a write waits this long for another writer
    std::chrono::milliseconds lookInterval{10};    // between looks for other programs' commits
    std::chrono::milliseconds retryInterval{250};  // between retries of waiting writes
};

class SqliteStore final : public engine::Store {
public:
    enum class OpenFailure {
        None,
        Unusable,
        InUse,
    };

    // Opens or creates the store at `path` (its folder must exist) and takes its lock. Null,
    // with the reason in `error` ("file is not a database", "folder '/x' does not exist", "in
    // use by another program (its lock '/x/progress.db.lock' is held)", ...) and the kind of
    // failure in `failure`, when the file cannot be used; the file is then left exactly as it
    // was.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error,
                                             const SqliteStoreOptions& options = SqliteStoreOptions(),
                                             OpenFailure* failure = nullptr);
    // The lock file of the store at `path`.
    static std::string lockPathFor(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Absent keys read false / 0. A stored value outside the 32-bit range reads clamped to
    // it (logged once per key), and one that is no integer (text, a real number) as SQLite
    // converts it (said when the file is opened or reloaded). Served from memory.
    bool getBool(const std::string& key) override;
    std::int32_t getInt(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int32_t value) override;
    void raiseInt(const std::string& key, std::int32_t value) override;
    // Retries what waits, then moves the write-ahead log into the main file (synced).
    void flush() override;
    // Frame: look for other programs' commits and retry waiting writes when their time has
    // come. Final: both now, then checkpoint.
    void poll(PollMode mode) override;
    engine::StoreStatus status() const override;
    bool isSaved(const std::string& key) const override { return pending_.count(key) == 0; }
    std::vector<engine::LateWrite> takeLateWrites() override;

    const std::string& path() const { return path_; }
    // Statements that wrote a value to the file so far (for the benchmarks).
    std::uint64_t fileWrites() const { return fileWrites_; }

private:
    struct Connection;
    struct Pending {
        std::int64_t value = 0;
        bool raise = false;
    };
    using Clock = std::chrono::steady_clock;

    SqliteStore(std::string path, const SqliteStoreOptions& options, std::unique_ptr<Connection> connection);
    bool loadValues(std::string& error);
    void write(const std::string& key, std::int32_t value, bool raise);
    bool fileIsOurs() const;
    void lookForChanges();
    void retry();
    void fail(const std::string& problem);
    void fileLost();
    std::string reason() const;  // the connection's last error

    std::string path_;
    SqliteStoreOptions options_;
    std::unique_ptr<Connection> connection_;
    std::unordered_map<std::string, std::int64_t> values_;  // the file's rows, and every write since
    std::map<std::string, Pending> pending_;                // writes that wait for a retry
    std::set<std::string> raisedKeys_;                      // keys written by raiseInt
    std::set<std::string> clampedKeys_;                     // already logged as out of range
    std::vector<engine::LateWrite> lateWrites_;
    std::string problem_;  // why the waiting writes failed
    bool lost_ = false;    // the file at the path is not the one the connection has open
    bool failureLogged_ = false;
    Clock::time_point lastLook_{}, nextRetry_{};
    std::uint64_t fileWrites_ = 0;
};

// The store for `path`: a SqliteStore, or, when the file cannot be used, an empty
// engine::MemoryStore (status MemoryOnly) after one log line naming the file and the reason,
// e.g.
//   store: cannot use '/home/p/progress.db': file is not a database; progress is kept in
//   memory for this run
std::shared_ptr<engine::Store> openSqliteStore(const std::string& path);

}  // namespace platform
