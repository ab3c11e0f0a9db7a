#pragma once
// The default backend: one SQLite file (WAL), for one board process. Each server thread takes
// a connection of its own from a small pool; writes run in BEGIN IMMEDIATE transactions, so
// they queue behind each other (up to a 10 s busy wait) instead of failing.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/Storage.h"

namespace board {

class SqliteStorage final : public Storage {
public:
    // Opens (creating when missing) the database at `path` and its tables; throws
    // StorageError naming the file when it cannot.
    explicit SqliteStorage(std::string path);
    ~SqliteStorage() override;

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
    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace board
