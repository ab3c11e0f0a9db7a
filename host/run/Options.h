#pragma once
// The command line of `pelagor`:
//   pelagor [--headless] [--window WxH] [--store FILE] [--script FILE|-] [--trace FILE|-]
//           [--seed N] [--activity-classpath PATH] [--autoplay] [--fullscreen]
//           [--record FILE] [--speed N] [--verbose] | --replay FILE [--trace FILE|-] [--shots DIR] | --version | --help

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The largest window, on either side: an offscreen frame of it is 256 MiB.
inline constexpr int kMaxWindowSide = 8192;
// The fastest --speed.
inline constexpr int kMaxSpeed = 8;

struct HostOptions {
    bool headless = false;
    int windowWidth = 1024;  // the director's window size in pixels
    int windowHeight = 768;
    std::string storePath;   // empty: the user's data directory
    std::string scriptPath;  // empty: no script; "-": standard input
    std::string tracePath;   // empty: no trace; "-": standard output
    std::optional<std::uint64_t> seed;
    std::string activityClasspath;  // empty: the built jar next to the executable
    bool autoplay = false;
    bool fullscreen = false;
    int speed = 1;           // --speed: a window's game time runs this many times as fast as the clock
    std::string recordPath;  // --record: window mode, the session's replay goes there too
    std::string replayPath;  // --replay: a headless run of that recording (sets headless)
    std::string shotsDir;    // --shots: where a replay's screenshots go (made fresh); empty: a
                             // new dated folder in the working folder, made at the first shot
    bool verbose = false;    // --verbose: the debug log on stderr too
    bool help = false;       // --help: print usage() and exit 0
    bool version = false;    // --version: print "pelagor <version>" and exit 0
};

// Parses argv (without argv[0]). On a bad option or value returns false with a message that
// names the option and what was expected.
bool parseOptions(const std::vector<std::string>& args, HostOptions& out, std::string& error);
std::string usage();

}  // namespace host
