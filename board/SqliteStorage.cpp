// SQLite backend. Every statement is prepared once per connection and bound, never built
// from values.

#include "board/SqliteStorage.h"

#include <sqlite3.h>

#include <map>

namespace board {
namespace {

// Raised by Query::row() for a broken constraint, apart from other failures, so that addPlayer,
// addSeed and settle can turn a duplicate into an ordinary answer while the rest reaches the
// caller as a StorageError.
struct ConstraintViolation : StorageError {
    using StorageError::StorageError;
};

// Run at every start, so each statement must be harmless on an existing database: IF NOT EXISTS
// and OR IGNORE keep tables, rows and the tie counter as they are. The players index has the order
// that board() sorts by. replay_hash is UNIQUE, yet many unused seeds can coexist because SQLite
// treats NULLs as distinct there.
constexpr const char* kSchema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  salt TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  total INTEGER NOT NULL DEFAULT 0,
  seq INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_total ON players (total DESC, seq ASC);
CREATE TABLE IF NOT EXISTS bests (
  player INTEGER NOT NULL REFERENCES players (id),
  level INTEGER NOT NULL,
  hunted INTEGER NOT NULL,
  PRIMARY KEY (player, level)
);
CREATE TABLE IF NOT EXISTS totals (
  total INTEGER PRIMARY KEY,
  players INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS seeds (
  seed INTEGER PRIMARY KEY,
  player INTEGER NOT NULL REFERENCES players (id),
  issued INTEGER NOT NULL,
  expires INTEGER NOT NULL,
  used INTEGER,
  replay_hash TEXT UNIQUE,
  refusal TEXT
);
CREATE TABLE IF NOT EXISTS counters (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT OR IGNORE INTO counters (name, value) VALUES ('seq', 0);
)";

}  // namespace

struct SqliteStorage::Connection {
    sqlite3* db = nullptr;
    std::map<const char*, sqlite3_stmt*> statements;  // keyed by the SQL's address: each is a literal

    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    ~Connection() {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    // Reads the connection's latest error, so call it before anything else runs on `db`.
    [[noreturn]] void fail(const std::string& what) const {
        throw StorageError("sqlite: " + what + ": " + sqlite3_errmsg(db));
    }
    // The cache compares pointers and not text, so `sql` must be a constant that outlives the
    // connection. Two live Query objects with the same literal on one connection would share, and
    // disturb, one statement.
    sqlite3_stmt* prepare(const char* sql) {
        auto it = statements.find(sql);
        if (it != statements.end()) return it->second;
        sqlite3_stmt* statement = nullptr;
        // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept for long. On
        // failure nothing enters the cache.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail("cannot prepare a statement");
        statements.emplace(sql, statement);
        return statement;
    }
    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The message belongs to SQLite's allocator, so it is copied and freed before the
            // throw.
            const std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw StorageError("sqlite: " + text);
        }
    }
};

namespace {

using Connection = SqliteStorage::Connection;

// One run of a cached statement: bind, step, read columns; reset when it goes out of scope.
class Query {
public:
    Query(Connection& c, const char* sql) : c_(c), s_(c.prepare(sql)) {}
    // A reset alone keeps the old bindings. Clearing them as well means that the next use of the
    // cached statement starts with NULL parameters.
    ~Query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query& bind(std::int64_t value) {
        // Parameters count from 1, hence the increment before use; the order of the bind calls
        // must follow the order of the question marks.
        sqlite3_bind_int64(s_, ++index_, value);
        return *this;
    }
    Query& bind(const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may be a temporary.
        sqlite3_bind_text(s_, ++index_, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bindNull() {
        sqlite3_bind_null(s_, ++index_);
        return *this;
    }
    // Steps once: true with a row to read, false at the end. Errors leave as exceptions, so a
    // false never stands for a failure.
    bool row() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The low byte is the primary code, so extended codes match too: a UNIQUE failure is 2067,
        // and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) throw ConstraintViolation(std::string("sqlite: ") + sqlite3_errmsg(c_.db));
        c_.fail("a statement failed");
    }
    void run() {
        while (row()) {
        }
    }
    // Columns count from 0, unlike parameters, and hold only until the next row().
    std::int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
    bool isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
    std::string text(int column) const {
        // The text is fetched before its length, because the fetch may convert the value and so
        // change the byte count. NULL comes back as an empty string, which is how a missing
        // refusal is read.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, column))) : std::string();
    }
    // Rows touched by the connection's latest finished INSERT, UPDATE or DELETE; read it before
    // another write runs.
    int changes() const { return sqlite3_changes(c_.db); }

private:
    Connection& c_;
    sqlite3_stmt* s_;
    int index_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT (or a plain BEGIN for reads that must see one moment), rolled
// back when left by an exception or without commit().
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so a second writer waits here and not halfway
    // through its work. The Query is a temporary and is reset before the constructor returns.
    explicit Transaction(Connection& c, bool write = true) : c_(c) { Query(c_, write ? "BEGIN IMMEDIATE" : "BEGIN").run(); }
    ~Transaction() {
        // Also runs when COMMIT itself failed, since done_ is set only after it. The result is
        // dropped because a destructor must not throw.
        if (!done_) sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        Query(c_, "COMMIT").run();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

// SQLite integers are signed, so the upper half of the seeds is stored as negative numbers:
// 18446744073709551615 becomes -1. The mapping is one to one, so the key stays unique, but every
// statement on seeds has to convert the same way.
std::int64_t asStored(std::uint64_t seed) { return static_cast<std::int64_t>(seed); }

// With one player at 50 and two at 40, a total of 40 ranks 1 + 1 = 2 and a total of 30 ranks 1 + 3
// = 4. Nobody needs to hold the total asked about. The SUM yields a row even for an empty table,
// so row() needs no check.
std::optional<std::int64_t> rankOf(Connection& c, std::int64_t total) {
    if (total <= 0) return std::nullopt;
    Query q(c, "SELECT COALESCE(SUM(players), 0) FROM totals WHERE total > ?");
    q.bind(total);
    q.row();
    return 1 + q.integer(0);
}

// Ranks already looked up in this request, by total: neighbours mostly share a few totals.
using RankMemo = std::map<std::int64_t, std::int64_t>;

// Rows of (id, name, total) into entries, each with its rank.
void collect(Connection& c, Query& q, std::vector<Entry>& out, RankMemo& memo) {
    while (q.row()) out.push_back(Entry{0, q.integer(0), q.text(1), q.integer(2)});
    // Starts only after `q` has given its last row. A total seen for the first time costs one
    // rankOf query; ties after it reuse the result.
    for (Entry& e : out) {
        auto [it, fresh] = memo.try_emplace(e.total, 0);
        if (fresh) it->second = rankOf(c, e.total).value_or(0);
        e.rank = it->second;
    }
}

}  // namespace

// Lends a connection to one thread for the length of a method. The pool has no upper limit: it
// grows to the largest number of leases ever held at once.
class SqliteStorage::Lease {
public:
    explicit Lease(SqliteStorage& s) : s_(s) {
        {
            std::lock_guard lock(s_.mutex_);
            if (!s_.idle_.empty()) {
                c_ = std::move(s_.idle_.back());
                s_.idle_.pop_back();
            }
        }
        // Opening happens outside the lock, so a slow open does not hold up threads that find an
        // idle connection.
        if (!c_) c_ = s_.open();
    }
    // Declare the Lease before any Query or Transaction on it. Locals die in reverse order, so
    // statements are reset and an open transaction is rolled back before another thread can take
    // the connection.
    ~Lease() {
        std::lock_guard lock(s_.mutex_);
        s_.idle_.push_back(std::move(c_));
    }
    Connection& operator*() { return *c_; }

private:
    SqliteStorage& s_;
    std::unique_ptr<Connection> c_;
};

// Opens one connection at once, so a bad path or database fails at construction. open() already
// names the file in its error; exec() does not, so the path is added here.
SqliteStorage::SqliteStorage(std::string path) : path_(std::move(path)) {
    std::unique_ptr<Connection> c = open();
    try {
        c->exec(kSchema);
    } catch (const StorageError& e) {
        throw StorageError(path_ + ": " + e.what());
    }
    idle_.push_back(std::move(c));
}

// Defined here because destroying idle_ needs the complete Connection type, which the header only
// declares.
SqliteStorage::~SqliteStorage() = default;

std::unique_ptr<Connection> SqliteStorage::open() {
    auto c = std::make_unique<Connection>();
    // NOMUTEX turns off SQLite's own locking of the connection, which relies on Lease giving it to
    // one thread at a time. A failed open usually still leaves a handle, which supplies the
    // message and is closed by ~Connection.
    if (sqlite3_open_v2(path_.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = c->db ? sqlite3_errmsg(c->db) : "out of memory";
        throw StorageError("sqlite: cannot open " + path_ + ": " + why);
    }
    sqlite3_busy_timeout(c->db, 10000);
    // SQLite keeps this setting per connection, so it belongs here and not in the schema, which
    // only the first connection runs.
    c->exec("PRAGMA foreign_keys = ON");
    return c;
}

std::optional<std::int64_t> SqliteStorage::addPlayer(const std::string& name, const std::string& saltHex,
                                                     const std::string& tokenHashHex, std::int64_t now) {
    Lease lease(*this);
    Connection& c = *lease;
    try {
        Query q(c, "INSERT INTO players (name, salt, token_hash, created) VALUES (?, ?, ?, ?) RETURNING id");
        q.bind(name).bind(saltHex).bind(tokenHashHex).bind(now);
        if (!q.row()) c.fail("no id for a new player");
        const std::int64_t id = q.integer(0);
        // Steps on to the end of the statement, so an error in finishing the INSERT throws here;
        // the reset in ~Query would drop it.
        q.run();
        return id;
    } catch (const ConstraintViolation&) {
        return std::nullopt;
    }
}

std::optional<PlayerRecord> SqliteStorage::player(std::int64_t id) {
    Lease lease(*this);
    Query q(*lease, "SELECT id, name, salt, token_hash, total FROM players WHERE id = ?");
    q.bind(id);
    if (!q.row()) return std::nullopt;
    return PlayerRecord{q.integer(0), q.text(1), q.text(2), q.text(3), q.integer(4)};
}

bool SqliteStorage::addSeed(std::uint64_t seed, std::int64_t player, std::int64_t issued, std::int64_t expires) {
    Lease lease(*this);
    try {
        Query(*lease, "INSERT INTO seeds (seed, player, issued, expires) VALUES (?, ?, ?, ?)")
            .bind(asStored(seed))
            .bind(player)
            .bind(issued)
            .bind(expires)
            .run();
        return true;
    } catch (const ConstraintViolation&) {
        return false;
    }
}

// Only a snapshot for choosing an answer: settle() tests the same conditions again when it writes.
SeedCheck SqliteStorage::checkSeed(std::uint64_t seed, std::int64_t player, std::int64_t now) {
    Lease lease(*this);
    Query q(*lease, "SELECT player, expires, used, replay_hash, refusal FROM seeds WHERE seed = ?");
    q.bind(asStored(seed));
    SeedCheck out;
    if (!q.row()) return out;
    // The order of the tests matters. Another player's seed reveals nothing more about itself, and
    // a used seed reports its earlier result even after it has expired. The expiry second itself
    // is too late: with expires 1000, now 999 is Fresh and now 1000 is Expired, as in settle().
    if (q.integer(0) != player) out.state = SeedState::OtherPlayer;
    else if (!q.isNull(2)) {
        out.state = SeedState::Used;
        out.replayHash = q.text(3);
        out.refusal = q.text(4);
    } else if (q.integer(1) <= now)
        out.state = SeedState::Expired;
    else
        out.state = SeedState::Fresh;
    return out;
}

std::optional<std::vector<Credit>> SqliteStorage::settle(std::uint64_t seed, std::int64_t player,
                                                         const std::string& replayHash, const std::string& refusal,
                                                         const std::vector<Credit>& hunts, std::int64_t now) {
    Lease lease(*this);
    Connection& c = *lease;
    Transaction txn(c);
    try {
        // The WHERE clause decides races: of two requests for one seed, the second finds `used`
        // set and changes no row. A replay already spent on another seed breaks the UNIQUE
        // replay_hash instead. Both return without commit, so the transaction rolls back.
        Query use(c,
                  "UPDATE seeds SET used = ?, replay_hash = ?, refusal = ? "
                  "WHERE seed = ? AND player = ? AND used IS NULL AND expires > ?");
        use.bind(now).bind(replayHash);
        if (refusal.empty()) use.bindNull();
        else
            use.bind(refusal);
        use.bind(asStored(seed)).bind(player).bind(now).run();
        if (use.changes() != 1) return std::nullopt;
    } catch (const ConstraintViolation&) {
        return std::nullopt;  // this very replay was used before
    }
    std::vector<Credit> raised;
    if (refusal.empty()) {
        for (const Credit& hunt : hunts) {
            // With a best of 12, a hunt of 9 or 12 fails the inner WHERE and changes() is 0, while
            // 15 overwrites it and gives 1. The first hunt of a level is a plain insert.
            Query up(c,
                     "INSERT INTO bests (player, level, hunted) VALUES (?, ?, ?) "
                     "ON CONFLICT (player, level) DO UPDATE SET hunted = excluded.hunted "
                     "WHERE excluded.hunted > bests.hunted");
            up.bind(player).bind(hunt.level).bind(hunt.hunted).run();
            if (up.changes() == 1) raised.push_back(hunt);
        }
    }
    if (!raised.empty()) {
        std::int64_t before = 0, after = 0;
        {
            Query q(c, "SELECT total FROM players WHERE id = ?");
            q.bind(player);
            if (q.row()) before = q.integer(0);
        }
        {
            // Summed afresh from bests, not added up from the raises, so the total cannot drift
            // away from the rows behind it.
            Query q(c, "SELECT COALESCE(SUM(hunted), 0) FROM bests WHERE player = ?");
            q.bind(player);
            q.row();
            after = q.integer(0);
        }
        if (after != before) {
            // Moves the player between totals: from 30 to 35, the count at 30 drops by one and
            // that at 35 rises by one. A player coming from 0 was not counted anywhere. A row left
            // with 0 players adds nothing to a rank.
            if (before > 0) Query(c, "UPDATE totals SET players = players - 1 WHERE total = ?").bind(before).run();
            Query(c,
                  "INSERT INTO totals (total, players) VALUES (?, 1) "
                  "ON CONFLICT (total) DO UPDATE SET players = players + 1")
                .bind(after)
                .run();
            std::int64_t seq = 0;
            {
                // Drawn under the write lock, so no two rises share a number and the numbers
                // follow the order of the commits.
                Query q(c, "UPDATE counters SET value = value + 1 WHERE name = 'seq' RETURNING value");
                if (!q.row()) c.fail("no tie counter");
                seq = q.integer(0);
                q.run();
            }
            Query(c, "UPDATE players SET total = ?, seq = ? WHERE id = ?").bind(after).bind(seq).bind(player).run();
        }
    }
    txn.commit();
    return raised;
}

std::vector<Credit> SqliteStorage::bests(std::int64_t player) {
    Lease lease(*this);
    Query q(*lease, "SELECT level, hunted FROM bests WHERE player = ? ORDER BY level");
    q.bind(player);
    std::vector<Credit> out;
    while (q.row()) out.push_back(Credit{static_cast<int>(q.integer(0)), static_cast<int>(q.integer(1))});
    return out;
}

std::int64_t SqliteStorage::playersOnBoard() {
    Lease lease(*this);
    // Counted from the totals table, which settle() keeps in step, so the players table is not
    // read.
    Query q(*lease, "SELECT COALESCE(SUM(players), 0) FROM totals WHERE total > 0");
    q.row();
    return q.integer(0);
}

std::optional<std::int64_t> SqliteStorage::rankOfTotal(std::int64_t total) {
    Lease lease(*this);
    return rankOf(*lease, total);
}

std::vector<Entry> SqliteStorage::board(std::int64_t offset, int limit) {
    Lease lease(*this);
    // One read transaction, so the page and the ranks looked up for it see the same moment even if
    // settle() commits in between.
    Transaction read(*lease, false);
    std::vector<Entry> out;
    {
        Query q(*lease, "SELECT id, name, total FROM players WHERE total > 0 ORDER BY total DESC, seq ASC LIMIT ? OFFSET ?");
        q.bind(limit).bind(offset);
        RankMemo memo;
        collect(*lease, q, out, memo);
    }
    read.commit();
    return out;
}

std::optional<Standing> SqliteStorage::standing(std::int64_t id, int around) {
    Lease lease(*this);
    Connection& c = *lease;
    Transaction read(c, false);
    Standing out;
    std::int64_t seq = 0;
    {
        Query q(c, "SELECT id, name, salt, token_hash, total, seq FROM players WHERE id = ?");
        q.bind(id);
        if (!q.row()) return std::nullopt;
        out.player = PlayerRecord{q.integer(0), q.text(1), q.text(2), q.text(3), q.integer(4)};
        seq = q.integer(5);
    }
    const std::int64_t total = out.player.total;
    out.rank = rankOf(c, total);
    // A player off the board has no neighbours. Leaving without commit rolls back a transaction
    // that only read.
    if (!out.rank) return out;
    // Above: the same total reached earlier, then higher totals; nearest first.
    std::vector<Entry> above, below;
    // Starts with the player's own total, so tied neighbours need no rank query.
    RankMemo memo{{total, *out.rank}};
    {
        Query q(c, "SELECT id, name, total FROM players WHERE total = ? AND seq < ? ORDER BY total DESC, seq DESC LIMIT ?");
        q.bind(total).bind(seq).bind(around);
        collect(c, q, above, memo);
    }
    // Tied players come first and higher totals fill what is left: with `around` 3 and one tie
    // ahead, two more are fetched. The sort is the exact reverse of the board's, so LIMIT keeps
    // the nearest.
    if (static_cast<int>(above.size()) < around) {
        Query q(c, "SELECT id, name, total FROM players WHERE total > ? ORDER BY total ASC, seq DESC LIMIT ?");
        q.bind(total).bind(around - static_cast<int>(above.size()));
        std::vector<Entry> more;
        collect(c, q, more, memo);
        above.insert(above.end(), more.begin(), more.end());
    }
    {
        Query q(c, "SELECT id, name, total FROM players WHERE total = ? AND seq > ? ORDER BY total DESC, seq ASC LIMIT ?");
        q.bind(total).bind(seq).bind(around);
        collect(c, q, below, memo);
    }
    if (static_cast<int>(below.size()) < around) {
        // The lower bound keeps players with a total of 0 out of the list.
        Query q(c, "SELECT id, name, total FROM players WHERE total < ? AND total > 0 ORDER BY total DESC, seq ASC LIMIT ?");
        q.bind(total).bind(around - static_cast<int>(below.size()));
        std::vector<Entry> more;
        collect(c, q, more, memo);
        below.insert(below.end(), more.begin(), more.end());
    }
    // `above` was gathered nearest first, so it is reversed to read in board order, best first.
    out.neighbours.assign(above.rbegin(), above.rend());
    out.neighbours.push_back(Entry{*out.rank, out.player.id, out.player.name, total});
    out.neighbours.insert(out.neighbours.end(), below.begin(), below.end());
    read.commit();
    return out;
}

}  // namespace board
