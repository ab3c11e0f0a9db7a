#pragma once
// What the Java host's parts share (inside host/java/ only): the VM's start, the calls the
// activity hands over and the queue of those from other threads, the local leaderboard.
//   JavaVm.cpp            starting the VM and registering the host's native method
//   JavaCalls.cpp         the native method, the cross-thread call queue, the handlers
//   LocalLeaderboard.cpp  the local leaderboard file and "submitscore"

#include <jni.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/java/JavaHost.h"

namespace host::java {

// A call handed over by another thread, served at the next frame.
struct QueuedJavaCall {
    std::string method;
    std::vector<std::string> args;
};

// Calls waiting for a frame; past this a runaway thread's calls are dropped and counted.
inline constexpr std::size_t kMaxQueuedCalls = 100000;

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

// One for the process.
inline JavaState& state() {
    static JavaState s;
    return s;
}

// The activity's native hostCall (JavaCalls.cpp), registered when the VM starts.
jstring JNICALL hostCall(JNIEnv* env, jclass, jstring javaMethod, jobjectArray javaArgs);

// "submitscore" (LocalLeaderboard.cpp): its answer.
std::string submitScore(const std::vector<std::string>& args);
// The leaderboard file's entries, highest first. Call with the state's mutex held.
std::vector<LeaderboardEntry> readLeaderboardLocked(JavaState& s);

}  // namespace host::java
