#pragma once
// The trace: one JSON object a line, written by the host (which adds "t", "f" and "kind").
// Engine services report what they do through `traceEvent` — effects and music
// (AudioEngine), store writes and flushes (store()), message boxes, scene starts (Director) —
// whatever backend is installed, so a headless run and a window run trace alike.
// Here: the sink seam and `traceEvent`. Elsewhere: the trace file and its clock
// (host/common/TraceFile.h), and the kinds the host writes itself — "log", "scene", "state",
// "java" (host/run/Runner.cpp, host/java/JavaCalls.cpp).

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class StateWriter;

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // `fields` is the inside of a JSON object (no braces), e.g. "\"file\":\"GunSound.mp3\"",
    // possibly empty.
    virtual void record(std::string_view kind, const std::string& fields) = 0;
};

void setTraceSink(TraceSink* sink);  // not owned; nullptr turns tracing off
bool isTracing();
// Writes one event; `fields` fills the event's object (called only while tracing).
void traceEvent(std::string_view kind, const std::function<void(StateWriter& out)>& fields = {});

}  // namespace engine
