// What a run reads and writes: the files an output must not be, a replay's shots folder, and
// whether the session plays for the online board.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "host/common/Paths.h"
#include "host/common/Quote.h"
#include "host/run/Run.h"
#include "platform/sqlite/SqliteStore.h"

namespace host {

// Whether this session plays for the online board: the player's own sessions only (never a
// replay, a chosen --seed or the autoplayer), on the seed the server issued for it.
void Run::chooseBoardSession(const std::string& storePath) {
    if (!options_.replayPath.empty() || !setup_.startJava || storePath.empty()) return;
    board_ = platform_.boardSettings();
    if (!board_.on) return;
    boardDir_ = boardDirFor(storePath);
    if (options_.seed) {
        engine::logLine("board: --seed is given; this session is not sent to the online board");
        return;
    }
    if (options_.autoplay) {
        engine::logLine("board: the autoplayer plays this session; it is not sent to the online board");
        return;
    }
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::optional<std::uint64_t> seed = readIssuedSeed(boardDir_, now);
    if (!seed) {
        engine::logLine("board: no seed from the server yet; this session is not sent (the next one can be)");
        return;
    }
    options_.seed = *seed;
    boardReplay_ = queuedReplayName(*seed, now);
    // A headless session that opted in keeps its replay as a window session does.
    if (!recorder_) recorder_ = std::make_unique<Recorder>(options_.windowHeight);
}

// At each "submitscore": the session so far replaces its file in the queue.
void Run::queueBoardReplay() {
    std::string error;
    if (!queueReplay(boardDir_, boardReplay_, recorder_->snapshot(), error)) {
        warn("board: the session's replay is not queued: " + error);
        return;
    }
    engine::logLine("board: the session's replay is queued as %s", boardReplay_.c_str());
}

// What the run reads, or writes and reads back: an output must be none of these.
std::vector<RunFile> Run::runInputs(const std::string& storePath, const std::string& assetDir,
                                    const std::string& classpath) const {
    std::vector<RunFile> inputs;
    // The player's own files are inputs in every mode, whatever store this run uses.
    if (const std::string data = userDataDir(); !data.empty()) {
        const std::string store = defaultStorePath();
        if (store != storePath) {
            inputs.push_back({"the player's store", store});
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                inputs.push_back({"the player's store's " + std::string(suffix + 1) + " file", store + suffix});
            inputs.push_back({"the player's store's lock file", platform::SqliteStore::lockPathFor(store)});
            inputs.push_back({"the player's leaderboard", leaderboardPathFor(store)});
        }
        inputs.push_back({"the desktop settings", data + "/desktop.conf"});
        inputs.push_back({"the saved replays", data + "/replays", true});
        inputs.push_back({"the saved screenshots", data + "/screenshots", true});
    }
    if (!storePath.empty()) {
        const bool players = options_.storePath.empty();
        inputs.push_back({players ? "the player's store" : "--store", storePath});
        // SQLite's companions hold committed writes that are not in the main file yet.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            inputs.push_back({(players ? "the player's store's " : "the store's ") + std::string(suffix + 1) + " file",
                              storePath + suffix});
        inputs.push_back({"the store's lock file", platform::SqliteStore::lockPathFor(storePath)});
        inputs.push_back({"the local leaderboard", leaderboardPathFor(storePath)});
    }
    if (haveScript_ && options_.scriptPath != "-")
        inputs.push_back({options_.replayPath.empty() ? "--script" : "--replay", options_.scriptPath});
    inputs.push_back({"the asset folder", assetDir, true});
    std::size_t start = 0;
    while (start <= classpath.size()) {
        std::size_t end = classpath.find(':', start);
        if (end == std::string::npos) end = classpath.size();
        const std::string entry = classpath.substr(start, end - start);
        std::error_code ec;
        if (!entry.empty()) inputs.push_back({"the activity classpath", entry, std::filesystem::is_directory(entry, ec)});
        start = end + 1;
    }
    return inputs;
}

std::vector<RunFile> Run::runOutputs() const {
    std::vector<RunFile> outputs;
    if (!options_.tracePath.empty() && options_.tracePath != "-") outputs.push_back({"--trace", options_.tracePath});
    if (!options_.recordPath.empty()) outputs.push_back({"--record", options_.recordPath});
    // A replay's screenshots are names in a folder of their own (checkShots).
    if (options_.replayPath.empty())
        for (const auto& [line, file] : plan_.screenshots) outputs.push_back({"screenshot on line " + std::to_string(line), file});
    return outputs;
}

// A replay's shots folder must be new, and two shots must not share a name.
std::string Run::checkShots() const {
    if (options_.replayPath.empty()) return {};
    for (std::size_t i = 0; i < plan_.screenshots.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (plan_.screenshots[i].second == plan_.screenshots[j].second)
                return "screenshot on line " + std::to_string(plan_.screenshots[i].first) + " " +
                       quotedPath(plan_.screenshots[i].second) + " is the same file as screenshot on line " +
                       std::to_string(plan_.screenshots[j].first) + "; nothing was opened or written";
    if (options_.shotsDir.empty()) return {};
    struct stat info {};
    if (::lstat(options_.shotsDir.c_str(), &info) == 0)
        return "--shots " + quotedPath(options_.shotsDir) +
               " is already there; expected a folder that does not exist yet; nothing was opened or written";
    return findOutputClash(inputs_, {{"--shots", options_.shotsDir}});
}

// The folder a replay's screenshots go to: --shots, else pelagor-shots-<date and time> in the
// working folder ("-1", "-2", ... when taken). Made only when the replay takes screenshots or
// --shots asks for it, and named on stderr.
bool Run::makeShotsFolder(std::string& error) {
    if (options_.replayPath.empty() || (plan_.screenshots.empty() && options_.shotsDir.empty())) return true;
    if (!options_.shotsDir.empty()) {
        if (::mkdir(options_.shotsDir.c_str(), 0777) != 0) {
            error = "--shots: cannot make the folder " + quotedPath(options_.shotsDir) + ": " + std::strerror(errno);
            return false;
        }
        shotsDir_ = options_.shotsDir;
    } else {
        const std::string stamp = localTimeStamp();
        for (int n = 0;; ++n) {
            // Appended a piece at a time: GCC 12 at -O3 sees a false overlap in the concatenation.
            std::string name = "pelagor-shots-";
            name += stamp;
            if (n) name.append(1, '-').append(std::to_string(n));
            if (::mkdir(name.c_str(), 0777) == 0) {
                shotsDir_ = name;
                break;
            }
            if (errno != EEXIST || n >= 1000) {
                error = "--replay: cannot make the folder " + quotedPath(name) +
                        " for the screenshots in the working folder (or use --shots DIR): " + std::strerror(errno);
                return false;
            }
        }
    }
    std::fprintf(stderr, "pelagor: --replay: the screenshots go to %s\n", quotedPath(shotsDir_).c_str());
    return true;
}

}  // namespace host
