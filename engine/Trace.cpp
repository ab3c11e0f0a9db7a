#include "Trace.h"

#include <atomic>
#include <mutex>

#include "StateWriter.h"

namespace engine {
namespace {
// Any thread may trace: the sink is called under this lock, one record at a time, and is not
// swapped (or freed by its owner) while a record is under way.
std::recursive_mutex g_mutex;
std::atomic<TraceSink*> g_sink{nullptr};
}  // namespace

void setTraceSink(TraceSink* sink) {
    std::lock_guard lock(g_mutex);
    g_sink = sink;
}

bool isTracing() { return g_sink != nullptr; }

void traceEvent(std::string_view kind, const std::function<void(StateWriter& out)>& fields) {
    if (!g_sink) return;
    StateWriter writer;
    writer.beginObject();
    if (fields) fields(writer);
    writer.endObject();
    std::string json = writer.take();
    // Hand over the inside of the object only; the sink puts t, f and kind in front.
    std::lock_guard lock(g_mutex);
    if (TraceSink* sink = g_sink) sink->record(kind, json.substr(1, json.size() - 2));
}

}  // namespace engine
