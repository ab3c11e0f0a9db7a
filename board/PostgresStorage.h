#pragma once
// The PostgreSQL backend (libpqxx), for boards that outgrow one machine: any number of board
// processes may share one database. Correct under that concurrency by the database's own
// means: a seed is used by one UPDATE that matches only while it is unused, a player's row is
// locked while their bests change, names and replays are unique by constraint, and the tie
// order comes from a sequence. A transaction that loses a deadlock is run again.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/Storage.h"

namespace board {

class PostgresStorage final : public Storage {
public:
    // `uri` as libpq takes it (postgresql://user@host:port/db?host=/socket/dir ...). Creates
    // the tables when missing; throws StorageError when the server cannot be reached.
    explicit PostgresStorage(std::string uri);
    ~PostgresStorage() override;

    std::optional<std::int64_t> addPlayer(const std::string& name, const std::string& saltHex,
                                          const std::string& tokenHashHex, std::int64_t now) override;
    std::optional<PlayerRecord> player(std::int64_t id) override;
    bool addSeed(std::uint64_t seed, std::int64_t player, std::int64_t issued, std::int64_t expires) override;
    SeedCheck checkSeed(std::uint64_t seed, std::int64_t player, std::int64_t now) override;
    std::optional<std::vector<Credit>> settle(std::uint64_t seed, std::int64_t player, const std::string& replayHash,
                                              const std::string& refusal, const std::vector<Credit>& hunts,
                                              std::int64_t now) override;
    std::vector<Credit> bests(std::int64_t player) override;
    std::int64_t playersOnBoard() override;
    std::optional<std::int64_t> rankOfTotal(std::int64_t total) override;
    std::vector<Entry> board(std::int64_t offset, int limit) override;
    std::optional<Standing> standing(std::int64_t id, int around) override;

    struct Connection;

private:
    class Lease;
    std::unique_ptr<Connection> open();
    std::string uri_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace board
