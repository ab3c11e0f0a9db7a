#pragma once
// Where the board keeps its players, seeds and bests: one interface, two backends
// (SqliteStorage: one file, the default; PostgresStorage: a server that several board
// processes share). Every backend answers the same questions with the same meaning:
//
//   players  id, name (unique), salt and token hash, total, and `seq`, which orders ties:
//            a player's seq is drawn from one rising counter whenever the total rises, so
//            of two players with the same total the one who reached it first has the lower.
//   bests    (player, level) -> the most sharks hunted in one verified won hunt.
//   totals   total -> how many players hold it, so a rank is one sum over distinct totals.
//   seeds    seed -> the player it was issued to, issue and expiry (unix seconds), and once
//            used: when, the SHA-256 of the replay that used it, and the refusal if refused.
//
// Ranks follow standard competition ranking: 1 + the number of players with a higher total.
// Players with a total of 0 are not on the board. Methods throw StorageError when the
// database fails; the server answers that as a 500.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlayerRecord {
    std::int64_t id = 0;
    std::string name;
    std::string salt;       // hex
    std::string tokenHash;  // hex
    std::int64_t total = 0;
};

struct Entry {
    std::int64_t rank = 0;
    std::int64_t id = 0;
    std::string name;
    std::int64_t total = 0;
};

struct Credit {
    int level = 0;
    int hunted = 0;
    bool operator==(const Credit&) const = default;
};

enum class SeedState {
    Fresh,
    Unknown,
    OtherPlayer,
    Used,
    Expired,
};

struct SeedCheck {
    SeedState state = SeedState::Unknown;
    std::string replayHash;  // Used: the replay that used it
    std::string refusal;     // Used: why that replay was refused ("" when it was accepted)
};

struct Standing {
    PlayerRecord player;
    std::optional<std::int64_t> rank;  // none while the total is 0
    std::vector<Entry> neighbours;     // up to `around` above, the player, up to `around` below
};

class Storage {
public:
    virtual ~Storage() = default;

    // The new player's id; nullopt when the name is taken.
    virtual std::optional<std::int64_t> addPlayer(const std::string& name, const std::string& saltHex,
                                                  const std::string& tokenHashHex, std::int64_t now) = 0;
    virtual std::optional<PlayerRecord> player(std::int64_t id) = 0;

    // False when the seed was issued before (to anyone): the caller draws another.
    virtual bool addSeed(std::uint64_t seed, std::int64_t player, std::int64_t issued, std::int64_t expires) = 0;
    virtual SeedCheck checkSeed(std::uint64_t seed, std::int64_t player, std::int64_t now) = 0;

    // One transaction: marks the seed used by the replay `replayHash` (refused when `refusal`
    // is not empty) and, for an accepted replay, raises the player's best of each level in
    // `hunts` that it beats. Answers the levels raised (with their new bests); nullopt when
    // the seed is no longer fresh or the replay was used before (another request won the race).
    virtual std::optional<std::vector<Credit>> settle(std::uint64_t seed, std::int64_t player,
                                                      const std::string& replayHash, const std::string& refusal,
                                                      const std::vector<Credit>& hunts, std::int64_t now) = 0;

    virtual std::vector<Credit> bests(std::int64_t player) = 0;
    virtual std::int64_t playersOnBoard() = 0;
    virtual std::optional<std::int64_t> rankOfTotal(std::int64_t total) = 0;  // none for 0
    virtual std::vector<Entry> board(std::int64_t offset, int limit) = 0;
    virtual std::optional<Standing> standing(std::int64_t id, int around) = 0;
};

}  // namespace board
