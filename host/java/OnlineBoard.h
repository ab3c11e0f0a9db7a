#pragma once
// The game's side of the online board: the files it keeps beside the progress store, and the
// calls into the activity's board client (java/com/quorvane/pelagor/BoardClient.java), which
// talks to the server on a thread of its own. The server's API: docs/LEADERBOARD.md.
//
// The board folder is named from the store like the local leaderboard
// (progress.db -> progress-board/; --store /x/run.db -> /x/run-board/) and holds:
//   token      the player's id and secret token, two lines, mode 0600; written by the client,
//              never read, logged or traced by the host
//   seed       one seed the server issued and nobody used: the decimal seed, then its expiry in
//              unix seconds; written by the client, taken (removed) by the next session
//   queue/     replays waiting for upload, one file each (replaceFile, SafeFile.h)
//   refused/   replays the server refused for good, each with FILE.why holding the reason
//
// A session plays for the board when the board is on, it is not a replay, no --seed was given,
// no autoplayer plays, and a seed file was there at launch: that seed is the session's. At
// each "submitscore" the session's replay so far (it ends after the frame that won) replaces
// its one file in the queue, which the client holds back until the session ends (then sends
// it, waiting a little at the end of the run). A session killed mid-way leaves its file
// queued; the next launch sends it.
//
// Threads: everything here runs on the render thread and returns at once (the network is the
// client's), except endBoardSession, which waits at most the time it is given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct BoardSettings {
    bool on = false;
    std::string server;  // "http://HOST:PORT"
    std::string name;    // the player's name, used when registering

    bool operator==(const BoardSettings&) const = default;
};

// "<folder>/<store name without extension>-board".
std::string boardDirFor(const std::string& storePath);

// The seed the server issued. nullopt when there is none, or it is not a seed or has expired at
// `nowUnixSeconds` (both logged, and that file removed). A usable seed stays in its file
// until discardIssuedSeed: the launch takes it only once it is sure to run (it holds the store).
std::optional<std::uint64_t> readIssuedSeed(const std::string& boardDir, std::int64_t nowUnixSeconds);
void discardIssuedSeed(const std::string& boardDir);

// The queue file's name for a session with `seed` that started at `startUnixSeconds`:
// "YYYYMMDD-HHMMSS-SEED.replay" (UTC), unique because an issued seed is used once.
std::string queuedReplayName(std::uint64_t seed, std::int64_t startUnixSeconds);

// Writes `replay` as queue/<name>, replacing what is there; the folders are made when missing.
// False with a reason naming the file.
bool queueReplay(const std::string& boardDir, const std::string& name, std::string_view replay, std::string& error);

// ---- The activity's board client -------------------------------------------------------------

// Starts (or restarts) the client on the board folder with the server and name. False, logged,
// when the activity has no board client (another activity class, no Java VM).
bool startBoardClient(const std::string& boardDir, const BoardSettings& settings);
// Stops the client (the player turned the board off); what is queued stays for later.
void stopBoardClient();
// The session keeps queue/<name> growing: the client does not send it until the session ends.
void holdBoardReplay(const std::string& name);
// The session is over: lets its replay go and waits up to `waitMillis` for the queue to be
// sent. The replays still waiting (they go at the next launch); -1 when the client is off.
int endBoardSession(int waitMillis);
// Asks the client to fetch the board again soon.
void refreshOnlineBoard();

struct OnlineBoardRow {
    long long rank = 0;
    std::string name;
    long long total = 0;
    bool operator==(const OnlineBoardRow&) const = default;
};

// The board as the client last fetched it.
struct OnlineBoard {
    std::string server;
    bool fetched = false;  // false: never reached this run (top, me, players are empty)
    long long players = 0;
    std::vector<OnlineBoardRow> top;   // at most ten, best first
    std::optional<OnlineBoardRow> me;  // the player's own row; none when not on the board
    std::string status = "ok";         // the last round: "ok", or why the server was not reached
};

// The client's text (lines of tab-separated fields: "server URL", "players N", "entry RANK
// NAME TOTAL", "me RANK NAME TOTAL", "status TEXT"); unknown or bad lines are skipped.
OnlineBoard parseOnlineBoard(std::string_view text);
// The client's board; nullopt when the client is not running.
std::optional<OnlineBoard> onlineBoard();

// The line over the leaderboard that says which board it is: the online one (and the player's
// place on it), the online one out of reach (the local one shown instead), or the local one.
std::string leaderboardSourceLine(const std::optional<OnlineBoard>& online, bool boardOn);

}  // namespace host
