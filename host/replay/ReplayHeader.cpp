/*
 * Writes the opening lines of a recording and reads the first of them back. On the writing side,
 * the store's non-zero progress is collected and then formatted after the version, window size and
 * seed. The store is read as it stands at that moment, so this has to happen before the session
 * changes any progress. The reading side checks the first line's prefix, splits the rest into
 * words and hands the options to parseOptions; it does not look at the `set` lines. Both sides use
 * one prefix constant, so they cannot drift apart.
 */
#include "host/replay/ReplayHeader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Store.h"
#include "game/app/SavedProgress.h"
#include "host/run/Options.h"
#include "host/common/Quote.h"

namespace host {
namespace {
// The trailing space is part of the match and separates the prefix from the version.
constexpr const char* kMagic = "# pelagor ";
}  // namespace

ProgressValues startingProgress() {
    ProgressValues values;
    for (const std::string& key : progress::AllKeys()) {
        const std::int32_t value = engine::store().getInt(key);
        if (value != 0) values.emplace_back(key, value);
    }
    return values;
}

std::string replayHeader(const std::string& version, int windowWidth, int windowHeight, std::uint64_t seed,
                         const ProgressValues& progress, bool autoplay) {
    std::string out = kMagic + version + " --window " + std::to_string(windowWidth) + "x" + std::to_string(windowHeight) +
                      " --seed " + std::to_string(seed) + "\n";
    out += "# A recorded session: 'pelagor --replay FILE --trace -' plays it again headless.\n";
    if (autoplay) out += "# autoplay (the built-in autoplayer played this session)\n";
    for (const auto& [key, value] : progress) out += "set " + key + " " + std::to_string(value) + "\n";
    return out;
}

bool readReplayHeader(const std::string& path, ReplayOptions& out, std::string& error) {
    // Only the first line is read, and only so much of it: the file is anybody's.
    constexpr std::size_t kMaxHeader = 1024;
    // O_NONBLOCK keeps the open from hanging on a pipe nobody writes to, so that fstat gets the
    // chance to turn it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // errno is taken before close can change it. A directory gets the system's own wording,
        // while 0 selects the fixed text below.
        const int code = fd < 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR
                                                                : 0;
        if (fd >= 0) ::close(fd);
        error = "--replay: cannot read " + quotedPath(path) + ": " +
                (code ? std::strerror(code) : "not a regular file (a recording is one)");
        return false;
    }
    std::string line(kMaxHeader + 1, '\0');
    ssize_t n = 0;
    // A signal can interrupt the read before it delivers anything; it is then simply repeated from
    // offset 0.
    do n = ::pread(fd, line.data(), line.size(), 0);
    while (n < 0 && errno == EINTR);
    // Saved because close may overwrite errno.
    const int readErrno = errno;
    ::close(fd);
    if (n < 0) {
        error = "--replay: cannot read " + quotedPath(path) + ": " + std::strerror(readErrno);
        return false;
    }
    // An empty file leaves an empty line, which fails the prefix test below.
    line.resize(static_cast<std::size_t>(n));
    if (const std::size_t newline = line.find('\n'); newline != std::string::npos) line.resize(newline);
    // Accepts a file whose lines end in CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string expected = "a recording's first line '# pelagor VERSION --window WxH --seed N'";
    auto fail = [&](const std::string& what) {
        error = printable(path) + ":1: expected " + what + ", got " + host::quoted(line);
        return false;
    };
    if (line.rfind(kMagic, 0) != 0) return fail(expected);
    std::vector<std::string> words;
    std::size_t i = std::strlen(kMagic);
    // Runs of blanks count as one separator. `1.0.0 --window 1024x768 --seed 42` gives five words:
    // the version, then four for parseOptions.
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.empty()) return fail(expected);
    ReplayOptions result;
    result.version = words.front();
    words.erase(words.begin());
    HostOptions options;
    std::string why;
    if (!parseOptions(words, options, why)) return fail(expected + " (" + why + ")");
    // parseOptions may accept other host options, but a header may carry just these two. Values do
    // not start with `--` and pass.
    for (const std::string& word : words)
        if (word.rfind("--", 0) == 0 && word.rfind("--window", 0) != 0 && word.rfind("--seed", 0) != 0)
            return fail(expected + " (only --window and --seed)");
    result.windowWidth = options.windowWidth;
    result.windowHeight = options.windowHeight;
    result.seed = options.seed;
    // Assigned only on success, so a failed read leaves the caller's options untouched.
    out = result;
    return true;
}

}  // namespace host
