/*
 * Writes trace events as lines of JSON to a file or to standard output. `open` picks the stream,
 * `setClock` leaves the time and frame that `record` stamps on later lines, and `close` or the
 * destructor ends it. These take the one mutex, while `closeLocked` and `fail` rely on their
 * caller holding it. With no stream open, an event is dropped.
 */
#include "host/common/TraceFile.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/StateWriter.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"

namespace host {

TraceFile::~TraceFile() { close(); }

bool TraceFile::open(const std::string& path, std::string& error, const std::function<std::string(int fd)>& check) {
    std::lock_guard lock(mutex_);
    // The old stream ends before path_ changes, so a failure to close it is reported under its own
    // name. If the new path then fails, the trace stays closed.
    closeLocked();
    if (path == "-") {
        file_ = stdout;
        ownsFile_ = false;
    } else {
        file_ = openOutputStream(path, error, check);
        if (!file_) return false;
        ownsFile_ = true;
    }
    path_ = path;
    writeFailed_ = false;
    return true;
}

void TraceFile::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void TraceFile::closeLocked() {
    if (!file_) return;
    // Cleared so that an older error is not reported as this one; 0 makes `fail` use its own
    // words.
    errno = 0;
    const bool closed = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
    if (!closed) fail(errno, "closing failed");
    // Cleared even after a failure, since a stream may not be used again once fclose was called.
    file_ = nullptr;
    ownsFile_ = false;
}

void TraceFile::setClock(std::uint64_t frame, double seconds) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
    seconds_ = seconds;
}

void TraceFile::record(std::string_view kind, const std::string& fields) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    // The shortest form of a double takes at most 24 characters and a 64-bit count 20, so to_chars
    // cannot run out of room.
    std::array<char, 64> number{};
    line_.assign("{\"t\":");
    line_.append(number.data(), std::to_chars(number.data(), number.data() + number.size(), seconds_).ptr);
    line_.append(",\"f\":");
    line_.append(number.data(), std::to_chars(number.data(), number.data() + number.size(), frame_).ptr);
    line_.append(",\"kind\":");
    engine::appendJsonString(line_, kind);
    if (!fields.empty()) {
        line_.push_back(',');
        // The fields go in unescaped, so the caller passes finished JSON members without braces or
        // a leading comma, such as "n":1.
        line_.append(fields);
    }
    line_.append("}\n");
    errno = 0;
    if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) {
        fail(errno, "a short write");
    } else if (std::fflush(file_) != 0) {
        fail(errno, "flushing failed");
    }
}

// Said once on stderr: the log itself goes to this trace. `error` is the errno of the call that
// failed; without one (0) `what` says what went wrong.
void TraceFile::fail(int error, const char* what) {
    if (writeFailed_) return;
    writeFailed_ = true;
    std::fprintf(stderr, "pelagor: trace: cannot write to %s: %s\n", quotedPath(path_).c_str(),
                 error != 0 ? std::strerror(error) : what);
}

}  // namespace host
