#pragma once
// The JNI utility: keeps the Java VM, gives the calling thread's environment (attaching the
// thread when it is not attached) and looks up static methods. Nothing is cached between
// calls. Any Java exception raised by a lookup is cleared (and logged) before returning.

#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference the caller deletes
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();  // nullptr when there is no Java VM
    // The calling thread's environment; attaches the thread if needed. nullptr without a VM
    // or when attaching fails.
    static JNIEnv* getEnv();
    // Looks up `className` (slashes, "com/quorvane/pelagor/AppActivity") and its static
    // method. False (and nothing to delete) when the VM, the class or the method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    // Clears a pending Java exception, logging it under `where`; true when there was one.
    static bool clearException(JNIEnv* env, const char* where);
    // Clears a pending Java exception and says what it was, its causes after it
    // ("java.lang.ExceptionInInitializerError, caused by java.lang.IllegalStateException: x");
    // "" when none was pending.
    static std::string takeException(JNIEnv* env);
    // The text of a Java String as UTF-8 (surrogate pairs joined; a lone surrogate becomes
    // U+FFFD); "" for null.
    static std::string toUtf8(JNIEnv* env, jstring text);
};

}  // namespace engine
