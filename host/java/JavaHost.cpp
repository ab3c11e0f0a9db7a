// The embedded JVM of the desktop host and the native side of the desktop activity's
// `hostCall`: tracing each call and serving it (local leaderboard, call handler).
// Elsewhere: the calls into Java (game/bridge/InterfaceJNI.cpp), the VM handle
// (engine/JniHelper.cpp).

#include "host/java/JavaHost.h"

#include <jni.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <system_error>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "engine/StateWriter.h"
#include "engine/Trace.h"
#include "game/app/GameValues.h"
#include "host/common/SafeFile.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A call handed over by another thread, served at the next frame.
struct QueuedJavaCall {
    std::string method;
    std::vector<std::string> args;
};

// Calls waiting for a frame; past this a runaway thread's calls are dropped and counted.
constexpr std::size_t kMaxQueuedCalls = 100000;

struct JavaState {
    std::mutex mutex;
    std::thread::id renderThread;  // the game's (setJavaRenderThread); none: calls are served where they come
    std::vector<QueuedJavaCall> queued;
    std::size_t dropped = 0;
    bool startAttempted = false;
    bool running = false;
    std::string leaderboardPath;
    bool warnedMalformed = false;
    JavaCallHandler handler;
    std::function<void()> submitListener;
};

JavaState& state() {
    static JavaState s;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Local leaderboard: one "score<TAB>when" line per submission.

bool parseEntry(std::string_view line, LeaderboardEntry& entry) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 >= line.size()) return false;
    const std::string_view digits = line.substr(0, tab);
    int score = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), score);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    const std::string_view when = line.substr(tab + 1);
    if (when.find('\t') != std::string_view::npos) return false;
    entry.score = score;
    entry.when = std::string(when);
    return true;
}

enum class FileRead { missing, read, failed };

// The whole of `path` into `text`: `missing` when there is no such file, `failed` when it is
// there but cannot be read in full (permissions, a folder, an I/O error).
FileRead readWholeFile(const std::string& path, std::string& text) {
    text.clear();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return errno == ENOENT ? FileRead::missing : FileRead::failed;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, count);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    errno = error;  // the reason of a failed read, for the caller's message
    return failed ? FileRead::failed : FileRead::read;
}

// Call with the state's mutex held.
std::vector<LeaderboardEntry> readLeaderboardLocked(JavaState& s) {
    std::vector<LeaderboardEntry> entries;
    if (s.leaderboardPath.empty()) return entries;
    std::string text;
    readWholeFile(s.leaderboardPath, text);  // what cannot be read lists nothing
    int malformed = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LeaderboardEntry entry;
        if (parseEntry(line, entry)) {
            entries.push_back(std::move(entry));
        } else if (!line.empty()) {
            ++malformed;
        }
        start = end + 1;
    }
    if (malformed > 0 && !s.warnedMalformed) {
        s.warnedMalformed = true;
        engine::logLine("java: leaderboard '%s': skipped %d malformed line(s)", s.leaderboardPath.c_str(), malformed);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    return entries;
}

std::string isoDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Appends one line to the leaderboard file, replacing the file as a whole (SafeFile.h) so a
// crash mid-write never leaves half a file. Lines already there, even ones that
// do not parse, are kept as they were. Call with the state's mutex held.
bool appendLeaderboardLocked(JavaState& s, int score) {
    const std::string& path = s.leaderboardPath;
    std::string text;
    // The file is rewritten as a whole, so one that cannot be read must not be replaced: the
    // scores in it would be lost.
    if (readWholeFile(path, text) == FileRead::failed) {
        engine::logLine("java: cannot read leaderboard '%s': %s; score %d not kept", path.c_str(), std::strerror(errno),
                        score);
        return false;
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += std::to_string(score) + '\t' + isoDateTimeNow() + '\n';

    std::error_code error;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    std::string why;
    if (!replaceFile(path, text, why)) {
        engine::logLine("java: cannot write leaderboard: %s", why.c_str());
        return false;
    }
    return true;
}

// "submitscore": the text must be a decimal score; anything else is refused and not kept.
std::string submitScore(const std::vector<std::string>& args) {
    const std::string text = args.empty() ? std::string() : args.front();
    int score = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        engine::logLine("java: submitscore '%s' is not a score; not kept", text.c_str());
        return "refused";
    }
    JavaState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.leaderboardPath.empty()) {
        engine::logLine("java: no leaderboard file; score %d not kept", score);
        return "submitted " + std::to_string(score);
    }
    return appendLeaderboardLocked(s, score) ? "submitted " + std::to_string(score) : "not kept";
}

// ---------------------------------------------------------------------------------------------
// The native method of the desktop activity.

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
                else ++s.dropped;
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

// ---------------------------------------------------------------------------------------------
// Start-up

bool classpathExists(const std::string& classpath, std::string& missing) {
    if (classpath.empty()) {
        missing = "(empty)";
        return false;
    }
    std::size_t start = 0;
    while (start <= classpath.size()) {
        std::size_t end = classpath.find(':', start);
        if (end == std::string::npos) end = classpath.size();
        const std::string entry = classpath.substr(start, end - start);
        std::error_code error;
        if (!entry.empty() && !fs::exists(entry, error)) {
            missing = entry;
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The invocation API, looked up in libjvm at run time: the game must start (without Java) on a
// machine that has no Java runtime, so the executable does not link libjvm.
struct InvocationApi {
    jint (*createJavaVM)(JavaVM**, void**, void*) = nullptr;
    jint (*getCreatedJavaVMs)(JavaVM**, jsize, jsize*) = nullptr;
};

// Where libjvm is looked for, in order: $PELAGOR_LIBJVM, the one the game was built against,
// $JAVA_HOME's, then the dynamic loader's own search.
std::vector<std::string> libjvmCandidates() {
    std::vector<std::string> candidates;
    if (const char* path = std::getenv("PELAGOR_LIBJVM"); path && *path) {
        candidates.emplace_back(path);
        return candidates;  // an explicit choice is the only one tried
    }
#ifdef PELAGOR_LIBJVM_PATH
    candidates.emplace_back(PELAGOR_LIBJVM_PATH);
#endif
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        candidates.push_back(std::string(home) + "/lib/server/libjvm.so");
    candidates.emplace_back("libjvm.so");
    return candidates;
}

bool loadInvocationApi(InvocationApi& api) {
    std::string tried;
    for (const std::string& candidate : libjvmCandidates()) {
        void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            tried += tried.empty() ? candidate : ", " + candidate;
            continue;
        }
        api.createJavaVM = reinterpret_cast<decltype(api.createJavaVM)>(dlsym(library, "JNI_CreateJavaVM"));
        api.getCreatedJavaVMs =
            reinterpret_cast<decltype(api.getCreatedJavaVMs)>(dlsym(library, "JNI_GetCreatedJavaVMs"));
        if (api.createJavaVM && api.getCreatedJavaVMs) return true;
        tried += tried.empty() ? candidate : ", " + candidate;
    }
    engine::logLine("java: no Java runtime found (tried %s); Java is off", tried.c_str());
    return false;
}

bool createOrFindVm(const std::string& classpath, JavaVM*& vm, JNIEnv*& env) {
    InvocationApi api;
    if (!loadInvocationApi(api)) return false;
    // Another part of the process may already have made the one VM a process can have.
    jsize existing = 0;
    if (api.getCreatedJavaVMs(&vm, 1, &existing) == JNI_OK && existing > 0) {
        env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED)
            vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
        return env != nullptr;
    }
    std::string classpathOption = "-Djava.class.path=" + classpath;
    JavaVMOption options[] = {
        {classpathOption.data(), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        // G1 with one thread of each kind: the small heap needs no more, and G1 (not the
        // serial collector) is what lets the VM map the archived heap of the JDK's class-data
        // archive, so the module system starts from it (about 15 ms less to start).
        {const_cast<char*>("-XX:ParallelGCThreads=1"), nullptr},
        {const_cast<char*>("-XX:ConcGCThreads=1"), nullptr},
        // The process keeps its own signal handling (SIGINT, SIGTERM, SIGQUIT, SIGHUP).
        {const_cast<char*>("-Xrs"), nullptr},
        // Fast start: the activity's methods are tiny and seldom called.
        {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
        // VM warnings go to stderr: stdout may be the trace ("--trace -").
        {const_cast<char*>("-XX:+DisplayVMOutputToStderr"), nullptr},
        // No hsperfdata file in /tmp for every run.
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        // No attach listener: no thread waiting for debuggers, and no /tmp/.java_pid<pid>
        // left behind when the process leaves without the VM's own shutdown.
        {const_cast<char*>("-XX:+DisableAttachMechanism"), nullptr},
        {const_cast<char*>("-Djava.awt.headless=true"), nullptr},
    };
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_6;
    init.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
    init.options = options;
    init.ignoreUnrecognized = JNI_FALSE;
    const jint status = api.createJavaVM(&vm, reinterpret_cast<void**>(&env), &init);
    if (status != JNI_OK) {
        engine::logLine("java: cannot create the Java VM (status %d) for classpath '%s'; Java is off", status,
                        classpath.c_str());
        vm = nullptr;
        env = nullptr;
        return false;
    }
    return true;
}

bool startJavaOnce(const std::string& classpath) {
    std::string missing;
    if (!classpathExists(classpath, missing)) {
        engine::logLine("java: activity classpath '%s' not found ('%s' is missing); Java is off", classpath.c_str(),
                        missing.c_str());
        return false;
    }
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (!createOrFindVm(classpath, vm, env)) return false;

    jclass activity = env->FindClass(AppActivityClassName);
    const std::string thrown = engine::JniHelper::takeException(env);
    if (!thrown.empty() || !activity) {
        if (activity) env->DeleteLocalRef(activity);
        // A plain NoClassDefFoundError says no more than "not found"; anything else (a static
        // initialiser that threw, a class file the VM refuses) is named as it was thrown.
        const std::size_t cause = thrown.find(", caused by ");
        const bool notFound =
            thrown.empty() || (thrown.rfind("java.lang.NoClassDefFoundError", 0) == 0 &&
                               (cause == std::string::npos ||
                                thrown.compare(cause, std::string::npos,
                                               ", caused by java.lang.ClassNotFoundException: com.quorvane.pelagor.AppActivity") == 0));
        if (notFound) {
            engine::logLine("java: class %s not found in classpath '%s'; Java is off", AppActivityClassName,
                            classpath.c_str());
        } else {
            engine::logLine("java: class %s from classpath '%s' cannot be loaded: %s; Java is off",
                            AppActivityClassName, classpath.c_str(), thrown.c_str());
        }
        return false;
    }
    const JNINativeMethod natives[] = {
        {const_cast<char*>("hostCall"), const_cast<char*>("(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;"),
         reinterpret_cast<void*>(&hostCall)},
    };
    if (env->RegisterNatives(activity, natives, 1) != JNI_OK) {
        // RegisterNatives raises NoSuchMethodError; it carries nothing the line below lacks.
        if (env->ExceptionCheck()) env->ExceptionClear();
        engine::logLine("java: %s has no hostCall; desktop services are off", AppActivityClassName);
    }
    env->DeleteLocalRef(activity);
    engine::JniHelper::setJavaVM(vm);
    return true;
}

}  // namespace

bool startJava(const std::string& classpath, const std::string& leaderboardPath) {
    // A second caller waits for the first start and gets its result.
    static std::mutex startMutex;
    std::lock_guard startLock(startMutex);
    JavaState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.startAttempted) return s.running;
        s.startAttempted = true;
        s.leaderboardPath = leaderboardPath;
    }
    const bool running = startJavaOnce(classpath);
    std::lock_guard lock(s.mutex);
    s.running = running;
    return running;
}

bool isJavaRunning() {
    std::lock_guard lock(state().mutex);
    return state().running;
}

std::string defaultActivityClasspath(const std::string& executableDir) {
    const fs::path dir(executableDir.empty() ? "." : executableDir);
    const fs::path built = dir / "pelagor-activity.jar";
    std::error_code error;
    if (fs::exists(built, error)) return built.string();
    return (dir / ".." / "share" / "pelagor" / "pelagor-activity.jar").string();
}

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
    for (const QueuedJavaCall& call : calls) serve(call.method, call.args);
}

void setJavaCallHandler(JavaCallHandler handler) {
    std::lock_guard lock(state().mutex);
    state().handler = std::move(handler);
}

void setSubmitScoreListener(std::function<void()> listener) {
    std::lock_guard lock(state().mutex);
    state().submitListener = std::move(listener);
}

std::vector<LeaderboardEntry> localLeaderboard() {
    JavaState& s = state();
    std::lock_guard lock(s.mutex);
    return readLeaderboardLocked(s);
}

}  // namespace host

// LeakSanitizer asks for this when the process starts. The JVM keeps its start-up allocations
// for the life of the process, some owned by objects on the Java heap, which LSan does not
// scan; without these every sanitized run that embeds the VM (the game, its tests) would end
// in a leak report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjli.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libz.so\n";
}
