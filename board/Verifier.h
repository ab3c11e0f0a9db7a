#pragma once
// Verification: a submitted replay counts only for what the game itself shows when it plays
// the replay again.
//
// 1. inspectReplay() reads the text before anything runs: the header must be a recording's
//    ("# pelagor VERSION --window WxH --seed N"), and it refuses sessions the recorder marked
//    as played by the built-in autoplayer ("--autoplay" in the header, or a "# autoplay"
//    comment line) and any `screenshot` line. `set` lines of bests and the total
//    (CCC_Score1..22, CCC_TotalScore) are blanked: they are what the player's device claims,
//    and a replay without them plays the same (the game reads them only to compare and to
//    add up), so every hunt won during the session writes its own count to the trace. Other
//    `set` lines (the level reached, the magazine, the first-run markers) stay: they are the
//    progress the session started from.
// 2. Verifier::run() plays the result with `GAME --replay FILE --trace -` in a child process:
//    a fresh empty working folder, CPU seconds and address space capped (RLIMIT_CPU,
//    RLIMIT_AS), no network (a network namespace of its own where the system allows one),
//    uid/gid 65534 when the board runs as root, a clean environment, no Java, and a
//    wall-clock deadline after which the whole process group is killed.
// 3. TraceCredits reads the trace: a hunt of level N (1..21) counts when, while `Screen1`
//    runs, the game stores CCC_ScoreN (it does so only when the level is won); the infinite
//    hunt (22) counts its highest stored CCC_Score22 while `Screen22` runs. The best per level
//    over the session is its credit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Storage.h"

namespace board {

struct InspectedReplay {
    std::optional<std::uint64_t> seed;  // none when the header names none
    std::string refusal;                // empty when it may be played
    std::string playable;               // the text to play: claims of bests blanked, lines kept in place
};
InspectedReplay inspectReplay(std::string_view text);

class TraceCredits {
public:
    void line(std::string_view text);     // one trace line, without its newline
    std::vector<Credit> credits() const;  // by level
    bool malformed() const { return malformed_; }

private:
    std::string screen_;
    int best_[23] = {};
    bool malformed_ = false;
};

struct VerifierLimits {
    int cpuSeconds = 30;
    std::uint64_t memoryBytes = 2ull << 30;  // 0: no cap
    double wallSeconds = 60;
    std::uint64_t traceBytes = 256ull << 20;
};

struct Verdict {
    enum class Outcome {
        Accepted,
        Refused,
        Failed,
    } outcome = Outcome::Failed;
    std::string reason;  // Refused: for the player; Failed: for the operator
    std::vector<Credit> hunts;
};

class Verifier {
public:
    // `game`: the pelagor executable; `scratch`: where each run's working folder is made.
    Verifier(std::string game, std::string scratch, VerifierLimits limits);
    Verdict run(const std::string& playable) const;
    // How the runs are kept off the network, for the start-up line.
    const std::string& isolation() const { return isolation_; }
    const std::string& game() const { return game_; }

private:
    std::string game_, scratch_;
    VerifierLimits limits_;
    std::string isolation_;
};

}  // namespace board
