// Starting the embedded Java VM: libjvm found at run time, the VM created (or the process's
// one found), the activity class loaded and the host's native method registered on it.

#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "game/app/GameValues.h"
#include "host/common/Paths.h"
#include "host/java/JavaHost.h"
#include "host/java/JavaState.h"
#include "host/java/JavaVmOptions.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using java::hostCall;
using java::JavaState;
using java::state;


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
    std::vector<JavaVMOption> options;
    options.push_back({classpathOption.data(), nullptr});
    for (const char* option : kJavaVmOptions) options.push_back({const_cast<char*>(option), nullptr});
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_6;
    init.nOptions = static_cast<jint>(options.size());
    init.options = options.data();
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
    return (fs::path(installedDataDir(dir.string())) / "pelagor-activity.jar").string();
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
