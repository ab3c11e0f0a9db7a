// PostgreSQL backend. Every statement is prepared by name on each connection and run with
// bound parameters.

#include "board/PostgresStorage.h"

#include <map>
#include <pqxx/pqxx>

namespace board {
namespace {

// The advisory lock is held until the transaction ends, so board processes that start together run
// these statements one after another. `totals` counts the players at each total, which lets a rank
// be summed over distinct totals instead of over players. `replay_hash` stays NULL until a seed is
// used, and a UNIQUE column accepts many NULLs.
constexpr const char* kSchema = R"(
SELECT pg_advisory_xact_lock(8470);
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  salt TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  total BIGINT NOT NULL DEFAULT 0,
  seq BIGINT NOT NULL DEFAULT 0,
  created BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_total ON players (total DESC, seq ASC) INCLUDE (id, name);
CREATE TABLE IF NOT EXISTS bests (
  player BIGINT NOT NULL REFERENCES players (id),
  level INTEGER NOT NULL,
  hunted INTEGER NOT NULL,
  PRIMARY KEY (player, level)
);
CREATE TABLE IF NOT EXISTS totals (
  total BIGINT PRIMARY KEY,
  players BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS seeds (
  seed BIGINT PRIMARY KEY,
  player BIGINT NOT NULL REFERENCES players (id),
  issued BIGINT NOT NULL,
  expires BIGINT NOT NULL,
  used BIGINT,
  replay_hash TEXT UNIQUE,
  refusal TEXT
);
CREATE SEQUENCE IF NOT EXISTS tie_seq;
)";

// The names here are the ones passed to exec_prepared(), and the order of the $n must match the
// arguments there. Several statements answer through their row count: use_seed changes no row
// unless the seed is the player's, unused and unexpired, and raise_best changes none when the
// stored best is as good or better. Among equal totals the lower `seq` stands higher.
const std::pair<const char*, const char*> kStatements[] = {
    {"add_player", "INSERT INTO players (name, salt, token_hash, created) VALUES ($1, $2, $3, $4) RETURNING id"},
    {"player", "SELECT id, name, salt, token_hash, total, seq FROM players WHERE id = $1"},
    {"lock_player", "SELECT total FROM players WHERE id = $1 FOR UPDATE"},
    {"add_seed", "INSERT INTO seeds (seed, player, issued, expires) VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING"},
    {"seed", "SELECT player, expires, used, replay_hash, refusal FROM seeds WHERE seed = $1"},
    {"use_seed",
     "UPDATE seeds SET used = $1, replay_hash = $2, refusal = $3 "
     "WHERE seed = $4 AND player = $5 AND used IS NULL AND expires > $1"},
    {"raise_best",
     "INSERT INTO bests (player, level, hunted) VALUES ($1, $2, $3) "
     "ON CONFLICT (player, level) DO UPDATE SET hunted = excluded.hunted "
     "WHERE excluded.hunted > bests.hunted"},
    {"sum_bests", "SELECT COALESCE(SUM(hunted), 0) FROM bests WHERE player = $1"},
    {"bests", "SELECT level, hunted FROM bests WHERE player = $1 ORDER BY level"},
    {"total_less", "UPDATE totals SET players = players - 1 WHERE total = $1"},
    {"total_more",
     "INSERT INTO totals (total, players) VALUES ($1, 1) "
     "ON CONFLICT (total) DO UPDATE SET players = totals.players + 1"},
    {"set_total", "UPDATE players SET total = $1, seq = nextval('tie_seq') WHERE id = $2"},
    {"on_board", "SELECT COALESCE(SUM(players), 0) FROM totals WHERE total > 0"},
    {"rank", "SELECT COALESCE(SUM(players), 0) FROM totals WHERE total > $1"},
    {"board", "SELECT id, name, total FROM players WHERE total > 0 ORDER BY total DESC, seq ASC LIMIT $1 OFFSET $2"},
    {"above_tied", "SELECT id, name, total FROM players WHERE total = $1 AND seq < $2 ORDER BY total DESC, seq DESC LIMIT $3"},
    {"above", "SELECT id, name, total FROM players WHERE total > $1 ORDER BY total ASC, seq DESC LIMIT $2"},
    {"below_tied", "SELECT id, name, total FROM players WHERE total = $1 AND seq > $2 ORDER BY total DESC, seq ASC LIMIT $3"},
    {"below", "SELECT id, name, total FROM players WHERE total < $1 AND total > 0 ORDER BY total DESC, seq ASC LIMIT $2"},
};

// BIGINT is signed, so seeds from 2^63 up are stored as negative numbers (18446744073709551615
// becomes -1). The mapping is one to one and seeds are only compared for equality, so nothing is
// lost; every statement that takes a seed must go through it.
std::int64_t asStored(std::uint64_t seed) { return static_cast<std::int64_t>(seed); }

// One more than the number of players with a higher total, so ties share a rank and the next rank
// is skipped: totals 50, 50, 30 rank 1, 1, 3. A total of 0 or less has no rank.
template <typename Txn>
std::optional<std::int64_t> rankOf(Txn& t, std::int64_t total) {
    if (total <= 0) return std::nullopt;
    return 1 + t.exec_prepared("rank", total)[0][0].template as<std::int64_t>();
}

// Ranks already looked up in this request, by total: neighbours mostly share a few totals.
using RankMemo = std::map<std::int64_t, std::int64_t>;

// Appends the rows to `out` and fills in their ranks. The query must select id, name and total as
// its first three columns, in that order.
template <typename Txn>
void collect(Txn& t, const pqxx::result& rows, std::vector<Entry>& out, RankMemo& memo) {
    for (const auto& row : rows)
        out.push_back(Entry{0, row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
    for (Entry& e : out) {
        // try_emplace tells whether this total is new to the memo, so ten entries sharing one
        // total cost a single rank query.
        auto [it, fresh] = memo.try_emplace(e.total, 0);
        if (fresh) it->second = rankOf(t, e.total).value_or(0);
        e.rank = it->second;
    }
}

}  // namespace

// Prepared statements belong to one database session, so each new connection has to prepare the
// whole list before any method can use it.
struct PostgresStorage::Connection {
    pqxx::connection db;
    explicit Connection(const std::string& uri) : db(uri) {
        for (const auto& [name, sql] : kStatements) db.prepare(name, sql);
    }
};

// Borrows a connection for the length of one storage call and gives it back on destruction. Idle
// connections wait in `idle_`, guarded by `mutex_`; when none is left a new one is opened, so
// concurrent calls never share a connection.
class PostgresStorage::Lease {
public:
    explicit Lease(PostgresStorage& s) : s_(s) {
        {
            std::lock_guard lock(s_.mutex_);
            if (!s_.idle_.empty()) {
                c_ = std::move(s_.idle_.back());
                s_.idle_.pop_back();
            }
        }
        // Done after the lock is released, so a slow connect does not hold up threads that could
        // take or return an idle connection.
        if (!c_ || !c_->db.is_open()) c_ = s_.open();
    }
    ~Lease() {
        // A connection found closed is dropped here instead of going back to the idle list.
        if (!c_ || !c_->db.is_open()) return;
        std::lock_guard lock(s_.mutex_);
        s_.idle_.push_back(std::move(c_));
    }
    pqxx::connection& db() { return c_->db; }
    // Runs `body(connection)`; once more on a fresh connection when this one was lost, and
    // up to five times in all when the database aborted the transaction over a conflict.
    template <typename Body>
    auto run(Body body) {
        // `body` may run more than once, so it must open its own transaction and build its result
        // from scratch each time. Both kinds of retry share this counter: a connection lost on
        // attempt 2, after a rollback on attempt 1, is reported and not retried.
        for (int attempt = 1;; ++attempt) {
            try {
                return body(c_->db);
            } catch (const pqxx::broken_connection& e) {
                if (attempt >= 2) throw StorageError(std::string("postgresql: ") + e.what());
                // The body's transaction was destroyed while the exception unwound, so the old
                // connection can be replaced here.
                c_ = s_.open();
            } catch (const pqxx::transaction_rollback& e) {
                // This handler and the next must stand before sql_error, their common base class,
                // which would otherwise swallow them.
                if (attempt >= 5) throw StorageError(std::string("postgresql: ") + e.what());
            } catch (const pqxx::unique_violation&) {
                // Passed on unchanged because addPlayer() and settle() turn it into an ordinary
                // "already taken" answer.
                throw;
            } catch (const pqxx::sql_error& e) {
                throw StorageError(std::string("postgresql: ") + e.what());
            }
        }
    }

private:
    PostgresStorage& s_;
    std::unique_ptr<Connection> c_;
};

PostgresStorage::PostgresStorage(std::string uri) : uri_(std::move(uri)) {
    std::unique_ptr<Connection> c = open();
    try {
        pqxx::work w(c->db);
        w.exec(kSchema);
        w.commit();
    } catch (const std::exception& e) {
        throw StorageError(std::string("postgresql: cannot create the tables: ") + e.what());
    }
    // The start-up connection becomes the first idle one, so the first Lease need not connect
    // again.
    idle_.push_back(std::move(c));
}

// Defined here, where Connection is a complete type, because destroying the unique_ptrs in `idle_`
// needs its definition.
PostgresStorage::~PostgresStorage() = default;

std::unique_ptr<PostgresStorage::Connection> PostgresStorage::open() {
    try {
        return std::make_unique<Connection>(uri_);
    } catch (const std::exception& e) {
        // libpq's message names the host and the reason; the URI may hold a password, so it is
        // not repeated here.
        throw StorageError(std::string("postgresql: cannot connect: ") + e.what());
    }
}

// Leaves the test for a taken name to the UNIQUE constraint instead of looking first, so of two
// simultaneous requests for one name exactly one gets an id and the other gets nullopt.
std::optional<std::int64_t> PostgresStorage::addPlayer(const std::string& name, const std::string& saltHex,
                                                       const std::string& tokenHashHex, std::int64_t now) {
    Lease lease(*this);
    try {
        return lease.run([&](pqxx::connection& db) -> std::optional<std::int64_t> {
            pqxx::work w(db);
            const pqxx::result r = w.exec_prepared("add_player", name, saltHex, tokenHashHex, now);
            w.commit();
            return r[0][0].as<std::int64_t>();
        });
    } catch (const pqxx::unique_violation&) {
        return std::nullopt;
    }
}

std::optional<PlayerRecord> PostgresStorage::player(std::int64_t id) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) -> std::optional<PlayerRecord> {
        // A single read needs no surrounding transaction, so nontransaction saves the BEGIN and
        // COMMIT round trips.
        pqxx::nontransaction t(db);
        const pqxx::result r = t.exec_prepared("player", id);
        if (r.empty()) return std::nullopt;
        return PlayerRecord{r[0][0].as<std::int64_t>(), r[0][1].as<std::string>(), r[0][2].as<std::string>(),
                            r[0][3].as<std::string>(), r[0][4].as<std::int64_t>()};
    });
}

bool PostgresStorage::addSeed(std::uint64_t seed, std::int64_t player, std::int64_t issued, std::int64_t expires) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) {
        pqxx::work w(db);
        const pqxx::result r = w.exec_prepared("add_seed", asStored(seed), player, issued, expires);
        w.commit();
        // ON CONFLICT DO NOTHING makes a seed that already exists change 0 rows instead of raising
        // an error; false tells the caller to draw another.
        return r.affected_rows() == 1;
    });
}

// Only reads, so the answer can be out of date by the time the caller acts on it; settle() tests
// the same conditions again when it uses the seed.
SeedCheck PostgresStorage::checkSeed(std::uint64_t seed, std::int64_t player, std::int64_t now) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        const pqxx::result r = t.exec_prepared("seed", asStored(seed));
        SeedCheck out;
        if (r.empty()) return out;
        const auto row = r[0];
        // The order of the tests matters. Ownership comes first, so another player's seed reveals
        // nothing about its use. Used comes before Expired, so a retry sent after the deadline
        // still finds the stored verdict.
        if (row[0].as<std::int64_t>() != player) out.state = SeedState::OtherPlayer;
        else if (!row[2].is_null()) {
            out.state = SeedState::Used;
            out.replayHash = row[3].is_null() ? "" : row[3].as<std::string>();
            // A NULL refusal means the replay was accepted, and is handed on as an empty string.
            out.refusal = row[4].is_null() ? "" : row[4].as<std::string>();
        } else if (row[1].as<std::int64_t>() <= now)
            out.state = SeedState::Expired;
        else
            out.state = SeedState::Fresh;
        return out;
    });
}

// Uses up the seed, records the verdict and credits the hunts in one transaction, so a failure
// part way leaves none of it. nullopt means the seed could not be used or this replay hash is
// already stored; an empty list means the session was settled but raised no best.
std::optional<std::vector<Credit>> PostgresStorage::settle(std::uint64_t seed, std::int64_t player,
                                                           const std::string& replayHash, const std::string& refusal,
                                                           const std::vector<Credit>& hunts, std::int64_t now) {
    Lease lease(*this);
    try {
        return lease.run([&](pqxx::connection& db) -> std::optional<std::vector<Credit>> {
            pqxx::work w(db);
            // Acceptance is stored as NULL, not as empty text, matching what checkSeed() reads
            // back.
            const std::optional<std::string> why = refusal.empty() ? std::nullopt : std::optional(refusal);
            const pqxx::result used = w.exec_prepared("use_seed", now, replayHash, why, asStored(seed), player);
            if (used.affected_rows() != 1) return std::nullopt;  // rolled back
            std::vector<Credit> raised;
            if (refusal.empty()) {
                // Locks the player's row before any best is touched. Without it, two sessions of
                // one player settling together could each sum the bests without seeing the
                // other's, and the later write would store too small a total.
                const std::int64_t before = w.exec_prepared("lock_player", player)[0][0].as<std::int64_t>();
                for (const Credit& hunt : hunts)
                    if (w.exec_prepared("raise_best", player, hunt.level, hunt.hunted).affected_rows() == 1)
                        raised.push_back(hunt);
                if (!raised.empty()) {
                    // Summed afresh from `bests` rather than by adding differences. If the best on
                    // level 3 rises from 10 to 15 and the total was 50, this gives 55, and one
                    // player moves from the 50 row of `totals` to the 55 row.
                    const std::int64_t after = w.exec_prepared("sum_bests", player)[0][0].as<std::int64_t>();
                    if (after != before) {
                        // Rows of `totals` are always locked in ascending order, so two players
                        // moving past each other cannot deadlock.
                        if (before > 0 && before < after) w.exec_prepared("total_less", before);
                        w.exec_prepared("total_more", after);
                        if (before > 0 && before > after) w.exec_prepared("total_less", before);
                        // Also draws a new tie number, so a player who reaches a total later
                        // stands below those who already had it.
                        w.exec_prepared("set_total", after, player);
                    }
                }
            }
            // Reached for refused replays too: the seed is then spent and the refusal kept, with
            // nothing credited.
            w.commit();
            return raised;
        });
    } catch (const pqxx::unique_violation&) {
        return std::nullopt;  // this very replay was used before
    }
}

std::vector<Credit> PostgresStorage::bests(std::int64_t player) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        std::vector<Credit> out;
        for (const auto& row : t.exec_prepared("bests", player)) out.push_back(Credit{row[0].as<int>(), row[1].as<int>()});
        return out;
    });
}

// Adds up the counts in `totals` instead of counting players; a row whose count has dropped to 0
// adds nothing.
std::int64_t PostgresStorage::playersOnBoard() {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        return t.exec_prepared("on_board")[0][0].as<std::int64_t>();
    });
}

std::optional<std::int64_t> PostgresStorage::rankOfTotal(std::int64_t total) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) {
        pqxx::nontransaction t(db);
        return rankOf(t, total);
    });
}

std::vector<Entry> PostgresStorage::board(std::int64_t offset, int limit) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) {
        pqxx::read_transaction t(db);
        std::vector<Entry> out;
        RankMemo memo;
        collect(t, t.exec_prepared("board", limit, offset), out, memo);
        return out;
    });
}

// Finds a player's place and up to `around` neighbours on each side. Example with around = 2: A
// has 90, B, C and D have 70 in that tie order, E has 40. For C, the tied query above gives B and
// the next gives A; below come D, then E. The result is A, B, C, D, E with ranks 1, 2, 2, 2, 5.
std::optional<Standing> PostgresStorage::standing(std::int64_t id, int around) {
    Lease lease(*this);
    return lease.run([&](pqxx::connection& db) -> std::optional<Standing> {
        pqxx::read_transaction t(db);
        const pqxx::result r = t.exec_prepared("player", id);
        if (r.empty()) return std::nullopt;
        Standing out;
        out.player = PlayerRecord{r[0][0].as<std::int64_t>(), r[0][1].as<std::string>(), r[0][2].as<std::string>(),
                                  r[0][3].as<std::string>(), r[0][4].as<std::int64_t>()};
        const std::int64_t total = out.player.total, seq = r[0][5].as<std::int64_t>();
        out.rank = rankOf(t, total);
        // A player without points is not on the board, so the answer has neither rank nor
        // neighbours.
        if (!out.rank) return out;
        std::vector<Entry> above, below;
        // Starts with the player's own rank, so tied neighbours need no further query.
        RankMemo memo{{total, *out.rank}};
        collect(t, t.exec_prepared("above_tied", total, seq, around), above, memo);
        // Players tied with this one are nearest, so higher totals are asked for only to fill the
        // places left over.
        if (static_cast<int>(above.size()) < around) {
            std::vector<Entry> more;
            collect(t, t.exec_prepared("above", total, around - static_cast<int>(above.size())), more, memo);
            above.insert(above.end(), more.begin(), more.end());
        }
        collect(t, t.exec_prepared("below_tied", total, seq, around), below, memo);
        if (static_cast<int>(below.size()) < around) {
            std::vector<Entry> more;
            collect(t, t.exec_prepared("below", total, around - static_cast<int>(below.size())), more, memo);
            below.insert(below.end(), more.begin(), more.end());
        }
        // `above` was gathered from the nearest outwards; reading it backwards puts the best
        // first, as on the board.
        out.neighbours.assign(above.rbegin(), above.rend());
        out.neighbours.push_back(Entry{*out.rank, out.player.id, out.player.name, total});
        out.neighbours.insert(out.neighbours.end(), below.begin(), below.end());
        return out;
    });
}

}  // namespace board
