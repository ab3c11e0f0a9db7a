#include "Trace.h"

#include "StateWriter.h"

namespace engine {
namespace {
TraceSink* g_sink = nullptr;
}

void setTraceSink(TraceSink* sink) { g_sink = sink; }

bool isTracing() { return g_sink != nullptr; }

void traceEvent(std::string_view kind, const std::function<void(StateWriter& out)>& fields) {
    if (!g_sink) return;
    StateWriter writer;
    writer.beginObject();
    if (fields) fields(writer);
    writer.endObject();
    std::string json = writer.take();
    // Hand over the inside of the object only; the sink puts t, f and kind in front.
    g_sink->record(kind, json.substr(1, json.size() - 2));
}

}  // namespace engine
