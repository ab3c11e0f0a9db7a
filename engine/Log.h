#pragma once
// The debug log. Each line goes to every attached sink: stderr, the trace, a test's capture.
// Lines carry no level and no trailing newline. The host attaches the stderr and trace sinks
// (host/run/Runner.cpp).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;
using SinkId = int;

SinkId addLogSink(LogSink sink);
void removeLogSink(SinkId id);
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line that reports something going wrong (a file that cannot be written, a device that
// cannot be opened): logged like any line, and also handed to every warning sink, which the
// host uses to put it on stderr even when the debug log is not shown there.
SinkId addWarningSink(LogSink sink);
void removeWarningSink(SinkId id);
void warnLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While one is alive on a thread, that thread's lines (debug lines and warnings) are kept here
// instead of reaching the sinks, so work done on a helper thread can have its lines logged
// later, in their place among the others (the host's start-up: the Java VM starts on a thread
// of its own). The sinks are not touched from the capturing thread at all.
class LogCapture {
public:
    struct Line {
        bool warning = false;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<Line> take();  // the lines so far, oldest first
    // Logs `lines` on the calling thread, each as it was logged (warnLine or logLine).
    static void replay(const std::vector<Line>& lines);

private:
    friend void logLine(const char* format, ...);
    friend void warnLine(const char* format, ...);
    std::vector<Line> lines_;
    LogCapture* outer_;
};

}  // namespace engine
