// The local leaderboard kept next to the progress store: one "score<TAB>when" line per
// submission, the file replaced as a whole on each one.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/Log.h"
#include "host/common/SafeFile.h"
#include "host/java/JavaState.h"

namespace host::java {
namespace {

namespace fs = std::filesystem;


bool parseEntry(std::string_view line, LeaderboardEntry& entry) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 >= line.size()) return false;
    const std::string_view digits = line.substr(0, tab);
    int score = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), score);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    const std::string_view when = line.substr(tab + 1);
    if (when.find('\t') != std::string_view::npos) return false;
    entry.score = score;
    entry.when = std::string(when);
    return true;
}

enum class FileRead {
    missing,
    read,
    failed,
};

// The whole of `path` into `text`: `missing` when there is no such file, `failed` when it is
// there but cannot be read in full (permissions, a folder, an I/O error).
FileRead readWholeFile(const std::string& path, std::string& text) {
    text.clear();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return errno == ENOENT ? FileRead::missing : FileRead::failed;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, count);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    errno = error;  // the reason of a failed read, for the caller's message
    return failed ? FileRead::failed : FileRead::read;
}

std::string isoDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Appends one line to the leaderboard file, replacing the file as a whole (SafeFile.h) so a
// crash mid-write never leaves half a file. Lines already there, even ones that
// do not parse, are kept as they were. Call with the state's mutex held.
bool appendLeaderboardLocked(JavaState& s, int score) {
    const std::string& path = s.leaderboardPath;
    std::string text;
    // The file is rewritten as a whole, so one that cannot be read must not be replaced: the
    // scores in it would be lost.
    if (readWholeFile(path, text) == FileRead::failed) {
        engine::logLine("java: cannot read leaderboard '%s': %s; score %d not kept", path.c_str(), std::strerror(errno),
                        score);
        return false;
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += std::to_string(score) + '\t' + isoDateTimeNow() + '\n';

    std::error_code error;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    std::string why;
    if (!replaceFile(path, text, why)) {
        engine::logLine("java: cannot write leaderboard: %s", why.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Call with the state's mutex held.
std::vector<LeaderboardEntry> readLeaderboardLocked(JavaState& s) {
    std::vector<LeaderboardEntry> entries;
    if (s.leaderboardPath.empty()) return entries;
    std::string text;
    readWholeFile(s.leaderboardPath, text);  // what cannot be read lists nothing
    int malformed = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LeaderboardEntry entry;
        if (parseEntry(line, entry)) {
            entries.push_back(std::move(entry));
        } else if (!line.empty()) {
            ++malformed;
        }
        start = end + 1;
    }
    if (malformed > 0 && !s.warnedMalformed) {
        s.warnedMalformed = true;
        engine::logLine("java: leaderboard '%s': skipped %d malformed line(s)", s.leaderboardPath.c_str(), malformed);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    return entries;
}

// "submitscore": the text must be a decimal score; anything else is refused and not kept.
std::string submitScore(const std::vector<std::string>& args) {
    const std::string text = args.empty() ? std::string() : args.front();
    int score = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        engine::logLine("java: submitscore '%s' is not a score; not kept", text.c_str());
        return "refused";
    }
    JavaState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.leaderboardPath.empty()) {
        engine::logLine("java: no leaderboard file; score %d not kept", score);
        return "submitted " + std::to_string(score);
    }
    return appendLeaderboardLocked(s, score) ? "submitted " + std::to_string(score) : "not kept";
}

}  // namespace host::java

namespace host {

std::vector<LeaderboardEntry> localLeaderboard() {
    java::JavaState& s = java::state();
    std::lock_guard lock(s.mutex);
    return java::readLeaderboardLocked(s);
}

}  // namespace host
