/*
 * Writes a trace as one JSON object per line, to a file or to standard output. `setClock` sets the
 * time and frame that later `record` calls stamp on their lines until it is called again. Without
 * an open target, records are dropped silently.
 */
#include "host/TraceFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/StateWriter.h"
#include "host/Quote.h"

namespace host {

TraceFile::~TraceFile() { close(); }

bool TraceFile::open(const std::string& path, std::string& error) {
    // Ends an earlier trace first, so the object can be reused. If fopen then fails, no target is
    // left.
    close();
    if (path == "-") {
        file_ = stdout;
        ownsFile_ = false;
    } else {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) {
            error = "cannot open " + quotedPath(path) + " for writing: " + std::strerror(errno);
            return false;
        }
        ownsFile_ = true;
    }
    path_ = path;
    // Each newly opened target gets its own warning.
    writeFailed_ = false;
    return true;
}

void TraceFile::close() {
    if (!file_) return;
    // Standard output is only flushed, since other code may still write to it. Buffered data can
    // fail as late as this, so the result is checked.
    const bool closed = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
    if (!closed) fail();
    file_ = nullptr;
    ownsFile_ = false;
}

void TraceFile::setClock(std::uint64_t frame, double seconds) {
    frame_ = frame;
    seconds_ = seconds;
}

// `fields` is copied unescaped, so it must be ready-made JSON members without outer braces or a
// leading comma, such as "x":1.
void TraceFile::record(std::string_view kind, const std::string& fields) {
    if (!file_) return;
    std::array<char, 64> number{};
    line_.assign("{\"t\":");
    // to_chars ignores the locale, so the decimal separator is a point as JSON requires.
    line_.append(number.data(), std::to_chars(number.data(), number.data() + number.size(), seconds_).ptr);
    line_.append(",\"f\":");
    line_.append(number.data(), std::to_chars(number.data(), number.data() + number.size(), frame_).ptr);
    line_.append(",\"kind\":");
    engine::appendJsonString(line_, kind);
    if (!fields.empty()) {
        line_.push_back(',');
        line_.append(fields);
    }
    line_.append("}\n");
    // Flushing per record keeps finished lines out of the process's buffer if it dies.
    const bool ok = std::fwrite(line_.data(), 1, line_.size(), file_) == line_.size() && std::fflush(file_) == 0;
    if (!ok) fail();
}

// Said once on stderr: the log itself goes to this trace.
void TraceFile::fail() {
    // Only the message is suppressed; later records are still tried.
    if (writeFailed_) return;
    writeFailed_ = true;
    std::fprintf(stderr, "pelagor: trace: cannot write to '%s': %s\n", path_.c_str(), std::strerror(errno));
}

}  // namespace host
