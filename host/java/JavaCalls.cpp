// The native method of the desktop activity, and the calls it hands over: traced, then served
// on the render thread; those from the activity's own threads wait in a queue for the next
// frame.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "engine/StateWriter.h"
#include "engine/Trace.h"
#include "host/java/JavaState.h"

namespace host::java {
namespace {


// Traces one call and serves it, on the render thread. Returns the answer of "submitscore".
std::optional<std::string> serve(const std::string& method, const std::vector<std::string>& args) {
    // The board client's own lines (OnlineBoard.h): the game's debug log, not a call of the game's.
    if (method == "boardLog") {
        if (!args.empty()) engine::logLine("board: %s", args.front().c_str());
        return std::nullopt;
    }
    engine::traceEvent("java", [&](engine::StateWriter& out) {
        out.field("method", method);
        out.key("args");
        out.beginArray();
        for (const std::string& arg : args) out.value(arg);
        out.endArray();
    });
    if (method == "submitscore") {
        std::string answer = submitScore(args);
        std::function<void()> listener;
        {
            std::lock_guard lock(state().mutex);
            listener = state().submitListener;
        }
        if (listener) listener();
        return answer;
    }
    JavaCallHandler handler;
    {
        std::lock_guard lock(state().mutex);
        handler = state().handler;
    }
    if (handler) handler(method, args);
    return std::nullopt;
}

}  // namespace

// private static native String hostCall(String method, String[] args)
jstring JNICALL hostCall(JNIEnv* env, jclass, jstring javaMethod, jobjectArray javaArgs) {
    // Nothing may unwind into the VM.
    try {
        QueuedJavaCall call;
        call.method = engine::JniHelper::toUtf8(env, javaMethod);
        const jsize count = javaArgs ? env->GetArrayLength(javaArgs) : 0;
        for (jsize i = 0; i < count; ++i) {
            auto arg = static_cast<jstring>(env->GetObjectArrayElement(javaArgs, i));
            call.args.push_back(engine::JniHelper::toUtf8(env, arg));
            if (arg) env->DeleteLocalRef(arg);
        }

        // A call from a thread of the activity's own waits for the next frame: the trace, the
        // overlays and the game belong to the render thread.
        JavaState& s = state();
        {
            std::lock_guard lock(s.mutex);
            if (s.renderThread != std::thread::id() && std::this_thread::get_id() != s.renderThread) {
                const bool answers = call.method == "submitscore";
                if (s.queued.size() < kMaxQueuedCalls) s.queued.push_back(std::move(call));
                else
                    ++s.dropped;
                return answers ? env->NewStringUTF("queued") : nullptr;
            }
        }
        const std::optional<std::string> answer = serve(call.method, call.args);
        return answer ? env->NewStringUTF(answer->c_str()) : nullptr;  // ASCII only
    } catch (const std::exception& error) {
        engine::logLine("java: hostCall failed: %s", error.what());
    } catch (...) {
        engine::logLine("java: hostCall failed");
    }
    return nullptr;
}

}  // namespace host::java

namespace host {

using java::JavaState;
using java::QueuedJavaCall;
using java::kMaxQueuedCalls;
using java::state;

void setJavaRenderThread() {
    std::lock_guard lock(state().mutex);
    state().renderThread = std::this_thread::get_id();
}

void runQueuedJavaCalls() {
    JavaState& s = state();
    std::vector<QueuedJavaCall> calls;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(s.mutex);
        calls.swap(s.queued);
        std::swap(dropped, s.dropped);
    }
    if (dropped > 0)
        engine::logLine("java: %zu calls from other threads dropped (over %zu waiting for a frame)", dropped,
                        kMaxQueuedCalls);
    for (const QueuedJavaCall& call : calls) java::serve(call.method, call.args);
}

void setJavaCallHandler(JavaCallHandler handler) {
    std::lock_guard lock(state().mutex);
    state().handler = std::move(handler);
}

void setSubmitScoreListener(std::function<void()> listener) {
    std::lock_guard lock(state().mutex);
    state().submitListener = std::move(listener);
}

}  // namespace host
