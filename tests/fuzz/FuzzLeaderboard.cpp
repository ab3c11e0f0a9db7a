// The local leaderboard file of any bytes, read through the host's public reader (no Java VM:
// the classpath does not exist, which leaves the leaderboard file set and Java off).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "host/java/JavaHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        engine::addLogSink([](std::string_view) {});
        char name[] = "/tmp/pelagor-fuzz-board-XXXXXX";
        const std::string file = std::string(::mkdtemp(name) ? name : "/tmp") + "/leaderboard.tsv";
        host::startJava("/nonexistent/pelagor-activity.jar", file);
        return file;
    }();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::vector<host::LeaderboardEntry> entries = host::localLeaderboard();
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].score < entries[i].score) std::abort();  // highest first
    for (const host::LeaderboardEntry& entry : entries)
        if (entry.when.empty() || entry.when.find('\t') != std::string::npos || entry.when.find('\n') != std::string::npos)
            std::abort();
    return 0;
}
