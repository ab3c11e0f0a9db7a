/*
 * Reaches Java through one process-wide VM pointer and turns Java exceptions and strings into C++
 * text. setJavaVM has to come first: until then getEnv returns null and every lookup fails. A
 * lookup clears the pending exception after each step, because JNI allows very few calls while one
 * is pending. takeException follows the chain of causes, while clearException logs only the
 * exception itself.
 */
#include "JniHelper.h"

#include <atomic>
#include <string>

#include "Log.h"

namespace engine {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// A thread that getEnv() attached stays attached for the rest of its life (attaching on every
// call would be slow), and is detached when it ends: the VM keeps a Java thread for every
// attached native thread, and one that exits while still attached leaks it.
struct AttachedByUs {
    // Set only once getEnv has attached the thread, so a thread that Java or other code attached
    // is not detached here.
    JavaVM* vm = nullptr;
    ~AttachedByUs() {
        if (!vm) return;
        JNIEnv* env = nullptr;
        // Other code may have detached the thread meanwhile; GetEnv reports that without attaching
        // it again.
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) vm->DetachCurrentThread();
    }
};
thread_local AttachedByUs t_attached;

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What Throwable.toString() says; the exception must already be cleared.
std::string describeOne(JNIEnv* env, jthrowable error) {
    std::string text = "(no description)";
    jclass type = env->GetObjectClass(error);
    jmethodID toString = type ? env->GetMethodID(type, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto description = static_cast<jstring>(env->CallObjectMethod(error, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();  // a toString that throws too: keep the placeholder
        } else if (description) {
            text = JniHelper::toUtf8(env, description);
        }
        if (description) env->DeleteLocalRef(description);
    } else if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
    if (type) env->DeleteLocalRef(type);
    return text;
}

// An error thrown while a class initialises (ExceptionInInitializerError) says nothing of its
// own: the exception that was thrown is its cause.
constexpr int kMaxCauses = 8;

// Every failure, from a missing class to a getCause that throws, comes back as null, which
// describe takes as the end of the chain. A non-null result is a local reference the caller
// deletes.
jthrowable causeOf(JNIEnv* env, jthrowable error) {
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID getCause = throwable ? env->GetMethodID(throwable, "getCause", "()Ljava/lang/Throwable;") : nullptr;
    jthrowable cause = getCause ? static_cast<jthrowable>(env->CallObjectMethod(error, getCause)) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        cause = nullptr;
    }
    if (throwable) env->DeleteLocalRef(throwable);
    return cause;
}

std::string describe(JNIEnv* env, jthrowable error) {
    std::string text = describeOne(env, error);
    jthrowable current = causeOf(env, error);
    // The limit also ends a cycle among the causes; at most nine exceptions are named, the first
    // included.
    for (int depth = 0; current && depth < kMaxCauses; ++depth) {
        text += ", caused by " + describeOne(env, current);
        // A chain that returns to the first exception stops here: A caused by B caused by A reads
        // A, B, A. The next cause is fetched before the current reference is deleted, since the
        // lookup needs it.
        jthrowable next = env->IsSameObject(current, error) ? nullptr : causeOf(env, current);
        env->DeleteLocalRef(current);
        current = next;
    }
    // Non-null only when the limit was reached: this cause was fetched but not described.
    if (current) env->DeleteLocalRef(current);
    return text;
}

}  // namespace

std::string JniHelper::takeException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return {};
    jthrowable error = env->ExceptionOccurred();
    // Cleared before describing, since describe calls Java methods; the local reference keeps the
    // exception object alive meanwhile.
    env->ExceptionClear();
    const std::string text = error ? describe(env, error) : std::string("(no description)");
    if (error) env->DeleteLocalRef(error);
    return text;
}

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* JniHelper::getJavaVM() { return g_vm; }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) {
        logLine("JNI: cannot get the thread's environment (JNI 1.6): status %d", status);
        return nullptr;
    }
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    if (attached != JNI_OK) {
        logLine("JNI: cannot attach the thread to the Java VM: status %d", attached);
        return nullptr;
    }
    // Using the thread-local here creates it for this thread, which arranges the detach at thread
    // exit. Later calls on the thread return early with JNI_OK.
    t_attached.vm = vm;
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    // Reset first, so a failed lookup leaves no handles from an earlier use.
    info = {};
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass type = env->FindClass(className);
    // clearException stands first so that it runs even when the class is null; otherwise the
    // exception would still be pending when the caller goes on.
    if (clearException(env, ("FindClass " + std::string(className)).c_str()) || !type) {
        if (type) env->DeleteLocalRef(type);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(type, methodName, signature);
    const std::string where = "GetStaticMethodID " + std::string(methodName) + std::string(signature);
    if (clearException(env, where.c_str()) || !method) {
        env->DeleteLocalRef(type);
        return false;
    }
    info.env = env;
    info.classID = type;
    info.methodID = method;
    return true;
}

bool JniHelper::clearException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    const std::string text = error ? describeOne(env, error) : std::string("(no description)");
    if (error) env->DeleteLocalRef(error);
    logLine("JNI: Java exception in %s, cleared: %s", where ? where : "?", text.c_str());
    return true;
}

std::string JniHelper::toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return {};
    const jsize length = env->GetStringLength(text);
    // UTF-16 is read rather than JNI's own UTF-8, which is a modified form that writes characters
    // above U+FFFF as two surrogates. The units stay held until ReleaseStringChars, so no return
    // may come in between.
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        clearException(env, "GetStringChars");
        return {};
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        const char32_t unit = units[i];
        // The length is checked before the next unit is read, so a high surrogate at the very end
        // falls to the U+FFFD branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; the extra increment then
            // skips the low half.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    env->ReleaseStringChars(text, units);
    return out;
}

}  // namespace engine
