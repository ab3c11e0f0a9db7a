#pragma once
// The test double of the activity (tests/bridge/java), loaded once per process through the
// host's start-up, and JNI helpers that read back what it recorded.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BridgeSupport.h"
#include "engine/JniHelper.h"
#include "game/app/GameValues.h"
#include "host/java/JavaHost.h"

namespace bridge_test {

struct SharedJava {
    bool started = false;
    std::vector<std::string> startLog;  // what the start-up logged
};

// Starts the VM on the test double the first time; every later call returns the same.
inline const SharedJava& sharedJava() {
    static const SharedJava shared = [] {
        SharedJava s;
        LogCapture log;
        const JavaStartEnvironment javaEnv;
        s.started = host::startJava(PELAGOR_TEST_ACTIVITY_JAR, "");
        s.startLog = log.take();
        return s;
    }();
    return shared;
}

inline JNIEnv* mainEnv() {
    JavaVM* vm = engine::JniHelper::getJavaVM();
    JNIEnv* env = nullptr;
    if (vm) vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

// Runs a static method of the double on the calling (attached) thread.
template <class Call>
auto callDouble(JNIEnv* env, const char* method, const char* signature, Call call) {
    jclass type = env->FindClass("com/quorvane/pelagor/AppActivity");
    EXPECT_NE(type, nullptr);
    jmethodID id = env->GetStaticMethodID(type, method, signature);
    EXPECT_NE(id, nullptr) << method;
    auto result = call(type, id);
    env->DeleteLocalRef(type);
    return result;
}

// The calls the double recorded since the last take.
inline std::vector<std::string> takeCalls() {
    JNIEnv* env = mainEnv();
    return callDouble(env, "takeCalls", "()[Ljava/lang/String;", [env](jclass type, jmethodID id) {
        std::vector<std::string> calls;
        auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(type, id));
        for (jsize i = 0; array && i < env->GetArrayLength(array); ++i) {
            auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            calls.push_back(engine::JniHelper::toUtf8(env, text));
            env->DeleteLocalRef(text);
        }
        if (array) env->DeleteLocalRef(array);
        return calls;
    });
}

// The bytes the double's submitscore got last.
inline std::vector<unsigned char> lastScore() {
    JNIEnv* env = mainEnv();
    return callDouble(env, "lastScore", "()[B", [env](jclass type, jmethodID id) {
        std::vector<unsigned char> bytes;
        auto array = static_cast<jbyteArray>(env->CallStaticObjectMethod(type, id));
        if (!array) return bytes;
        bytes.resize(static_cast<std::size_t>(env->GetArrayLength(array)));
        if (!bytes.empty())
            env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
        env->DeleteLocalRef(array);
        return bytes;
    });
}

inline bool lastCallerAlive() {
    JNIEnv* env = mainEnv();
    return callDouble(env, "lastCallerAlive", "()Z",
                      [env](jclass type, jmethodID id) { return env->CallStaticBooleanMethod(type, id) == JNI_TRUE; });
}

// The "mID: %d" line the bridge logs for the double's `method` ("()V").
inline std::string methodIdLine(const char* method) {
    JNIEnv* env = mainEnv();
    return callDouble(env, method, "()V", [](jclass, jmethodID id) {
        return "mID: " + std::to_string(static_cast<int>(reinterpret_cast<std::intptr_t>(id)));
    });
}

// Every test starts with the VM up, no recorded calls and the log captured.
class TestActivity : public testing::Test {
protected:
    void SetUp() override {
        savedClassName_ = AppActivityClassName;
        ASSERT_TRUE(sharedJava().started) << "start-up log:" << joinLines(sharedJava().startLog);
        takeCalls();
        log.take();
    }
    void TearDown() override {
        AppActivityClassName = savedClassName_;
        if (!engine::JniHelper::getJavaVM()) {
            JavaVM* vm = nullptr;
            jsize count = 0;
            JNI_GetCreatedJavaVMs(&vm, 1, &count);
            engine::JniHelper::setJavaVM(vm);
        }
    }
    LogCapture log;

private:
    const char* savedClassName_ = nullptr;
};

}  // namespace bridge_test
