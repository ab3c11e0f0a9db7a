#pragma once
// The desktop progress store: one SQLite file, so a player can look at a save with the
// `sqlite3` tool:
//
//     CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)
//
// one row per key, booleans as 0/1. Here: opening and validating the file, reads, writes,
// flush. Elsewhere: tracing of writes (engine/Store.cpp, engine::store()), the fallback
// store (engine::MemoryStore), choosing the file (host).
//
// Reads come from memory. Opening reads every row once; from then on the store keeps each
// value it has read or written, and a read costs a map lookup, not a statement (the hunt
// reads the magazine every frame). The game is the file's only writer while it runs: a value
// another program changes in the file meanwhile is not seen, and the game's next write of
// that key replaces it. The file is not locked for the game alone (SQLite's exclusive
// locking mode): other programs — the `sqlite3` tool, a backup — still read it while the game
// runs, and a file that another program holds locked behaves as it always has (below).
//
// Writes go through to the file at once. Durability: the file runs in WAL mode with
// synchronous=FULL. Every write of a changed value is one UPSERT, its own transaction, and
// FULL syncs the log at each commit, so a write that returned survives a crash of the game and
// a power cut alike. (NORMAL would only sync at checkpoints: fast, but the last writes can
// vanish on power loss, and the game writes rarely — a shot, a level, a switch — so the sync
// costs nothing that shows.) A write of the value the file already holds is not repeated.
//
// Safety: a file that is not a usable store is never written to. It is opened without
// CREATE and read (header, schema, integrity, the table's shape) before any statement that
// writes; only an empty database (a new file, or a zero-length one, which SQLite takes as
// an empty database) gets the table. An existing database that holds other tables but no
// `settings` is someone else's file and is refused. Every statement with a key is prepared
// once and bound, never built from text.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStore final : public engine::Store {
public:
    // Opens or creates the store at `path` (its folder must exist). Null, with the reason in
    // `error` ("file is not a database", "folder '/x' does not exist", ...), when the file
    // cannot be used; the file is then left exactly as it was.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Absent keys read false / 0. A stored value outside the 32-bit range reads clamped to
    // it (logged once per key), and one that is no integer (text, a real number) as SQLite
    // converts it (said when the file is opened). Served from memory: what the file held when
    // it was opened, and every value written since.
    bool getBool(const std::string& key) override;
    std::int32_t getInt(const std::string& key) override;
    // Durable when they return. A write the file refuses (disk full, locked by another
    // program for over a second) is logged once per store and kept in memory, so this run
    // still reads back what it wrote; `flush` tries it again.
    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int32_t value) override;
    // Moves the write-ahead log into the main file, so the .db file alone holds everything.
    void flush() override;

    const std::string& path() const { return path_; }
    // Statements that wrote a value to the file so far (for the benchmarks).
    std::uint64_t fileWrites() const { return fileWrites_; }

private:
    SqliteStore(std::string path, sqlite3* db);
    bool prepareStatements(std::string& error);
    bool loadValues(std::string& error);
    void write(const std::string& key, std::int32_t value);
    std::string reason() const;  // the connection's last error

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, std::int64_t> values_;  // the file's rows, and every write since
    std::set<std::string> unsaved_;                         // keys whose last write the file refused
    std::set<std::string> clampedKeys_;                     // already logged as out of range
    std::uint64_t fileWrites_ = 0;
    bool writeFailureLogged_ = false;
};

// The store for `path`: a SqliteStore, or, when the file cannot be used, an empty
// engine::MemoryStore after one log line naming the file and the reason, e.g.
//   store: cannot use '/home/p/progress.db': file is not a database; progress is kept in
//   memory for this run
std::shared_ptr<engine::Store> openSqliteStore(const std::string& path);

}  // namespace platform
