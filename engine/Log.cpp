/*
 * Formats printf-style lines and hands them to registered callbacks, kept in one list for all
 * lines and another for warnings. If the calling thread has a capture open, the line is stored
 * there; otherwise it goes to the sinks, a warning to both lists. Stored lines reach the sinks
 * later through replay().
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Any thread may log; each line goes whole to each sink.
struct Sinks {
    std::mutex mutex;
    std::vector<std::pair<SinkId, LogSink>> list;
    // Each list counts its own ids from 1, so an id is valid only for the list that issued it.
    SinkId next = 1;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

Sinks& warningSinks() {
    static Sinks s;
    return s;
}

thread_local LogCapture* t_capture = nullptr;

SinkId add(Sinks& s, LogSink sink) {
    std::lock_guard lock(s.mutex);
    s.list.emplace_back(s.next, std::move(sink));
    return s.next++;
}

void remove(Sinks& s, SinkId id) {
    std::lock_guard lock(s.mutex);
    for (auto it = s.list.begin(); it != s.list.end(); ++it) {
        if (it->first == id) {
            s.list.erase(it);
            return;
        }
    }
}

std::string format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, on a copy because vsnprintf uses up its va_list. The buffer
    // needs one extra char for the terminator: "abc" measures 3, is written into 4 and cut back to
    // 3. A failed or empty format gives an empty line.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(length));
    }
    return line;
}

// A sink may add or remove sinks; deliver to the ones present when the line was logged.
void deliver(Sinks& s, const std::string& line) {
    std::vector<std::pair<SinkId, LogSink>> snapshot;
    {
        // The lock covers only the copy: the mutex is not recursive, so a sink that adds or
        // removes sinks under it would deadlock.
        std::lock_guard lock(s.mutex);
        snapshot = s.list;
    }
    for (const auto& [id, sink] : snapshot) sink(line);
}

}  // namespace

// Captures nest: the newest takes the lines and its end restores the outer one, so they must end
// in reverse order on their own thread.
LogCapture::LogCapture() : outer_(t_capture) { t_capture = this; }
LogCapture::~LogCapture() { t_capture = outer_; }

std::vector<LogCapture::Line> LogCapture::take() {
    std::vector<Line> lines;
    lines.swap(lines_);
    return lines;
}

void LogCapture::replay(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        // The text is already formatted and may contain percent signs, hence "%s".
        if (line.warning) warnLine("%s", line.text.c_str());
        else
            logLine("%s", line.text.c_str());
    }
}

SinkId addLogSink(LogSink sink) { return add(sinks(), std::move(sink)); }
void removeLogSink(SinkId id) { remove(sinks(), id); }
SinkId addWarningSink(LogSink sink) { return add(warningSinks(), std::move(sink)); }
void removeWarningSink(SinkId id) { remove(warningSinks(), id); }

void logLine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    if (t_capture) {
        t_capture->lines_.push_back({false, std::move(line)});
        return;
    }
    deliver(sinks(), line);
}

void warnLine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    if (t_capture) {
        t_capture->lines_.push_back({true, std::move(line)});
        return;
    }
    deliver(sinks(), line);
    deliver(warningSinks(), line);
}

}  // namespace engine
