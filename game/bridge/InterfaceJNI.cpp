#include "game/bridge/InterfaceJNI.h"

#include <jni.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "game/app/GameValues.h"

namespace {

// Diagnostic lines of the common sequence that an operation leaves out.
enum Omit : unsigned {
    kNone = 0,
    kIsAttached = 1u << 0,  // "Status isAttached: %d"
    kStatus = 1u << 1,      // "Status: %d"
    kLocated = 1u << 2,     // "jClass Located?"
    kWhat = 1u << 3,        // "What---"
    kMethodId = 1u << 4,    // "mID: %d"
    kJClassOnly = 1u << 5,  // "jClass " in place of "jClass Located?" and "What---"
};

struct Operation {
    const char* name;        // the native operation, for the log
    const char* javaMethod;  // the static "()V" method on the activity class
    const char* firstLine;   // nullptr: none
    unsigned omit;
};

// Calls one static void method of the activity class with no arguments, logging the
// operation's lines. The thread is attached for the call only when it was not attached.
void callActivity(const Operation& op) {
    JavaVM* vm = engine::JniHelper::getJavaVM();
    bool attachedHere = false;
    if (!vm) {
        // The desktop game runs without Java when none is installed; say so instead of
        // failing on a null VM.
        engine::logLine("InterfaceJNI: no Java VM; %s not called", op.name);
        return;
    }
    if (op.firstLine) engine::logLine("%s", op.firstLine);

    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status < 0) {
        status = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
        engine::logLine("Status 2: %d", status);
        if (status < 0) return;
        attachedHere = true;
        if (!(op.omit & kIsAttached)) engine::logLine("Status isAttached: %d", attachedHere ? 1 : 0);
    }
    if (!(op.omit & kStatus)) engine::logLine("Status: %d", status);

    jclass activity = env->FindClass(AppActivityClassName);
    const bool lookupFailed = engine::JniHelper::clearException(env, op.name);
    if (!activity || lookupFailed) {
        // Without the class there is nothing to look a method up on; the thread is still
        // given back below.
        if (activity) env->DeleteLocalRef(activity);
        engine::logLine("jClass not found: %s", AppActivityClassName);
        engine::logLine("Finish");
        if (attachedHere) vm->DetachCurrentThread();
        return;
    }
    if (op.omit & kJClassOnly) {
        engine::logLine("jClass ");
    } else {
        if (!(op.omit & kLocated)) engine::logLine("jClass Located?");
        if (!(op.omit & kWhat)) engine::logLine("What---");
    }

    jmethodID method = env->GetStaticMethodID(activity, op.javaMethod, "()V");
    // A missing method raises NoSuchMethodError; it must not stay pending past the lookup.
    if (engine::JniHelper::clearException(env, op.name)) method = nullptr;
    // The ID is shown as the 32-bit value of its pointer, as the diagnostics always did.
    if (!(op.omit & kMethodId)) engine::logLine("mID: %d", static_cast<int>(reinterpret_cast<std::intptr_t>(method)));
    if (method) {
        env->CallStaticVoidMethod(activity, method);
        // What the activity threw is not the caller's to handle, and any further JNI call
        // with it pending (the next bridge call on this thread included) would be undefined.
        engine::JniHelper::clearException(env, op.name);
    }
    engine::logLine("Finish");
    env->DeleteLocalRef(activity);
    if (attachedHere) vm->DetachCurrentThread();
}

}  // namespace

void InterfaceJNI::showLeaderboards() {
    callActivity({"showLeaderboards", "showLeaderboards", "Static IntertialCall", kNone});
}

void InterfaceJNI::IntertialCall() { callActivity({"IntertialCall", "IntertialCall", "Static IntertialCall", kNone}); }

void InterfaceJNI::IntertialCall_Video() {
    callActivity({"IntertialCall_Video", "IntertialCall_Video", nullptr, kNone});
}

void InterfaceJNI::BannerShow_Header() {
    callActivity({"BannerShow_Header", "BannerShow_Header", "Static AdsCall", kNone});
}

void InterfaceJNI::BannerHide() { callActivity({"BannerHide", "BannerHide", "Static AdsCall", kNone}); }

void InterfaceJNI::BannerShow_Footer() {
    callActivity({"BannerShow_Footer", "BannerShow_Footer", "Static AdsCall", kNone});
}

void InterfaceJNI::TakeCamera() {
    callActivity({"TakeCamera", "TakeCamera", "Static AdsCall", kIsAttached | kStatus | kLocated | kWhat});
}

void InterfaceJNI::deleteiumage() {
    callActivity({"deleteiumage", "deleteiumage", "Static deleteiumage", kLocated | kWhat | kMethodId});
}

void InterfaceJNI::PostOnFaceBook() {
    callActivity({"PostOnFaceBook", "PostOnFaceBook", "Static postMessageToFB", kLocated | kWhat});
}

void InterfaceJNI::PostOnTwitter() {
    callActivity({"PostOnTwitter", "PostOnTwitter", "Static postMessageToTweet", kLocated | kWhat});
}

void InterfaceJNI::PostOnEmail() { callActivity({"PostOnEmail", "PostOnEmail", nullptr, kWhat}); }

void InterfaceJNI::Share() { callActivity({"Share", "Share", "Static postMessageToTweet", kJClassOnly}); }

void InterfaceJNI::MoreGame() { callActivity({"MoreGame", "MoreGame", "Static postMessageEMail", kWhat}); }

void InterfaceJNI::InApp() { callActivity({"InApp", "PR_POLICY", "Static postMessageEMail", kWhat}); }

std::string InterfaceJNI::submitscore(const char* score) {
    if (!engine::JniHelper::getJavaVM()) {
        engine::logLine("InterfaceJNI: no Java VM; submitscore not called");
        return {};
    }
    if (!score) score = "";
    const std::size_t length = std::strlen(score);
    if (length > static_cast<std::size_t>(INT_MAX)) {
        engine::logLine("InterfaceJNI: submitscore text of %zu bytes is too long; not called", length);
        return {};
    }
    engine::JniMethodInfo call;
    if (!engine::JniHelper::getStaticMethodInfo(call, AppActivityClassName, "submitscore", "([B)Ljava/lang/String;"))
        return {};
    JNIEnv* env = call.env;

    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(length));
    if (!bytes) {
        engine::JniHelper::clearException(env, "submitscore");
        env->DeleteLocalRef(call.classID);
        return {};
    }
    if (length > 0) env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(length), reinterpret_cast<const jbyte*>(score));

    auto returned = static_cast<jstring>(env->CallStaticObjectMethod(call.classID, call.methodID, bytes));
    std::string text;
    if (!engine::JniHelper::clearException(env, "submitscore") && returned) text = engine::JniHelper::toUtf8(env, returned);
    if (returned) env->DeleteLocalRef(returned);
    env->DeleteLocalRef(bytes);
    env->DeleteLocalRef(call.classID);
    return text;
}
