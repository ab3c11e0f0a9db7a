#pragma once
// A recording's header and the progress it starts from (the recorder's side is Recorder.h).
//
// The first line of a recording names the version that made it and the options a replay
// needs to run the session again:
//   # pelagor 1.0.0 --window 1024x768 --seed 42
// then a comment saying how to replay it, then one `set KEY VALUE` line for every saved
// progress key the session started with (keys that read 0 / false are left out: a key never
// written reads the same).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

using ProgressValues = std::vector<std::pair<std::string, std::int32_t>>;

// Every saved progress key of the store in force (engine::store()) that is not 0.
ProgressValues startingProgress();

// The lines before the first frame, each ending in '\n'. A session the built-in autoplayer
// played says so in a comment line starting "# autoplay" (its input is recorded like a
// player's, so the replay needs no option for it; an online board refuses such a session).
std::string replayHeader(const std::string& version, int windowWidth, int windowHeight, std::uint64_t seed,
                         const ProgressValues& progress, bool autoplay = false);

struct ReplayOptions {
    std::string version;
    int windowWidth = 1024, windowHeight = 768;
    std::optional<std::uint64_t> seed;
};
// Reads the first line of the recording at `path`. False with "FILE:1: expected ..., got ..."
// (or "--replay: cannot read 'FILE': reason") when it is not a recording's header.
bool readReplayHeader(const std::string& path, ReplayOptions& out, std::string& error);

}  // namespace host
