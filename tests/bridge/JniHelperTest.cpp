/*
 * Tests the JNI helper beneath the bridge against a running VM: getting an environment for the
 * calling thread, looking up static methods, and turning pending Java exceptions into log lines.
 * Threads that getEnv attaches stay attached until they end, so those checks need a thread of
 * their own and a look at it after the join. A failed lookup must leave neither a pending
 * exception nor stale handles behind. The last test removes the VM and expects quiet failures.
 */
#include "engine/JniHelper.h"

#include <thread>

#include "TestActivity.h"

namespace bridge_test {
namespace {

using JniHelperTest = TestActivity;

TEST_F(JniHelperTest, GivesTheAttachedThreadItsOwnEnvironment) {
    EXPECT_NE(engine::JniHelper::getEnv(), nullptr);
    EXPECT_EQ(engine::JniHelper::getEnv(), mainEnv());
}

TEST_F(JniHelperTest, AttachesAThreadThatIsNotAttachedUntilTheThreadEnds) {
    jint before = JNI_OK;
    // Starts as an error, so the check below fails if the thread leaves early: an ASSERT inside
    // the lambda returns only from the lambda.
    jint during = JNI_ERR;
    std::thread worker([&] {
        JavaVM* vm = engine::JniHelper::getJavaVM();
        JNIEnv* env = nullptr;
        before = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        JNIEnv* attached = engine::JniHelper::getEnv();
        ASSERT_NE(attached, nullptr);
        // Asks the VM itself instead of the helper, to see that the attachment outlasts the getEnv
        // call.
        during = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        engine::JniMethodInfo info;
        ASSERT_TRUE(engine::JniHelper::getStaticMethodInfo(info, "com/quorvane/pelagor/AppActivity", "noteCaller", "()V"));
        // Makes this thread the last caller the Java side knows, which is what lastCallerAlive
        // reports on after the join.
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
        // On success the caller owns the local class reference and has to release it.
        info.env->DeleteLocalRef(info.classID);
    });
    worker.join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(during, JNI_OK) << "getEnv must leave the thread attached";
    EXPECT_FALSE(lastCallerAlive()) << "the thread was still attached after it ended";
}

TEST_F(JniHelperTest, LooksUpStaticMethodsAndClearsWhatAFailedLookupRaised) {
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
        bool found;
        const char* logged;
    };
    // The failures cover the three parts of a lookup: class, method name and signature. BannerHide
    // exists, but not with (I)V, so a right name alone is not enough. The '*' leaves open what the
    // VM writes after the exception's name.
    const Case cases[] = {
        {"com/quorvane/pelagor/AppActivity", "BannerHide", "()V", true, ""},
        {"com/quorvane/pelagor/AppActivity", "submitscore", "([B)Ljava/lang/String;", true, ""},
        {"com/quorvane/pelagor/NoSuchActivity", "BannerHide", "()V", false,
         "JNI: Java exception in FindClass com/quorvane/pelagor/NoSuchActivity, cleared: "
         "java.lang.NoClassDefFoundError: com/quorvane/pelagor/NoSuchActivity"},
        {"com/quorvane/pelagor/AppActivity", "IntertialCall_Video", "()V", false,
         "JNI: Java exception in GetStaticMethodID IntertialCall_Video()V, cleared: java.lang.NoSuchMethodError*"},
        {"com/quorvane/pelagor/AppActivity", "BannerHide", "(I)V", false,
         "JNI: Java exception in GetStaticMethodID BannerHide(I)V, cleared: java.lang.NoSuchMethodError*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.method + c.signature);
        engine::JniMethodInfo info;
        info.classID = reinterpret_cast<jclass>(&info);  // must be reset on failure too
        EXPECT_EQ(engine::JniHelper::getStaticMethodInfo(info, c.className, c.method, c.signature), c.found);
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
        EXPECT_TRUE(linesMatch(splitLines(c.logged), log.take()));
        if (c.found) {
            EXPECT_EQ(info.env, mainEnv());
            EXPECT_NE(info.classID, nullptr);
            EXPECT_NE(info.methodID, nullptr);
            info.env->DeleteLocalRef(info.classID);
        } else {
            // A failed lookup clears all three fields, even env, which was available, so nothing
            // in info can be used by mistake.
            EXPECT_EQ(info.env, nullptr);
            EXPECT_EQ(info.classID, nullptr);
            EXPECT_EQ(info.methodID, nullptr);
        }
    }
}

TEST_F(JniHelperTest, ClearExceptionLogsWhatWasPending) {
    JNIEnv* env = mainEnv();
    // With nothing pending it returns false and logs nothing; the exact one-line log expected
    // below would show an extra line.
    EXPECT_FALSE(engine::JniHelper::clearException(env, "nothing"));
    jclass type = env->FindClass("java/lang/RuntimeException");
    env->ThrowNew(type, "lost signal");
    // DeleteLocalRef is among the few JNI functions allowed while an exception is pending.
    env->DeleteLocalRef(type);
    EXPECT_TRUE(engine::JniHelper::clearException(env, "a test"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(log.take(),
              std::vector<std::string>{"JNI: Java exception in a test, cleared: java.lang.RuntimeException: lost signal"});
    // A null environment counts as nothing to clear and must not be dereferenced.
    EXPECT_FALSE(engine::JniHelper::clearException(nullptr, "no env"));
}

// A null Java string becomes an empty text, so this result does not tell null from "".
TEST_F(JniHelperTest, ToUtf8OfNullIsEmpty) { EXPECT_EQ(engine::JniHelper::toUtf8(mainEnv(), nullptr), ""); }

TEST_F(JniHelperTest, WithoutAVmThereIsNoEnvironmentAndNoMethod) {
    // Every helper call below has to cope with the missing VM by itself.
    engine::JniHelper::setJavaVM(nullptr);
    EXPECT_EQ(engine::JniHelper::getJavaVM(), nullptr);
    EXPECT_EQ(engine::JniHelper::getEnv(), nullptr);
    engine::JniMethodInfo info;
    EXPECT_FALSE(engine::JniHelper::getStaticMethodInfo(info, "com/quorvane/pelagor/AppActivity", "BannerHide", "()V"));
    EXPECT_EQ(info.classID, nullptr);
    // The helper stays silent without a VM; the line about it comes from InterfaceJNI.
    EXPECT_TRUE(log.take().empty());
}

}  // namespace
}  // namespace bridge_test
