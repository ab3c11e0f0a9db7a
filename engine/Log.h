#pragma once
// The debug log. Each line goes to every attached sink: stderr, the trace, a test's capture.
// Lines carry no level and no trailing newline. The host attaches the stderr and trace sinks
// (host/Runner.cpp).

#include <functional>
#include <string_view>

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

}  // namespace engine
