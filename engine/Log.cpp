#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Sinks {
    std::vector<std::pair<SinkId, LogSink>> list;
    SinkId next = 1;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

}  // namespace

SinkId addLogSink(LogSink sink) {
    Sinks& s = sinks();
    s.list.emplace_back(s.next, std::move(sink));
    return s.next++;
}

void removeLogSink(SinkId id) {
    auto& list = sinks().list;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == id) {
            list.erase(it);
            return;
        }
    }
}

void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    // A sink may add or remove sinks; deliver to the ones present when the line was logged.
    const auto snapshot = sinks().list;
    for (const auto& [id, sink] : snapshot) sink(line);
}

}  // namespace engine
