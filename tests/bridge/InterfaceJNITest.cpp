/*
 * Calls each InterfaceJNI operation against a Java double and compares the debug log and the calls
 * the double recorded with what a table expects. The same table serves a caller already attached
 * to the VM, a new thread that is not, and a process without a VM. Expected lines are kept as one
 * '|'-joined text and split just before they are compared. Taking the log or the recorded calls
 * also empties them, so a test has to take both after a call, or the leftovers show up in its next
 * comparison. submitscore passes and returns text, so it has tests of its own.
 */
#include "game/bridge/InterfaceJNI.h"

#include <cstdio>
#include <thread>

#include "TestActivity.h"

namespace bridge_test {
namespace {

// "mID" stands for the "mID: %d" line of the operation's Java method; lines are '|'-separated.
struct OperationCase {
    // Labels the trace of a failing case and is also part of the expected log line when there is
    // no VM, so it must be spelled as the operation reports itself.
    const char* name;
    void (*call)();
    const char* javaMethod;  // what the double must have recorded; "" for nothing
    // Lines when the calling thread already has a JNI environment.
    const char* onAttachedThread;
    // Lines when the call has to attach the thread first, which adds "Status 2: 0" and, for all
    // but TakeCamera, "Status isAttached: 1".
    const char* onNewThread;
};

// The double lacks IntertialCall_Video and throws from MoreGame.
const OperationCase kOperations[] = {
    {"showLeaderboards", InterfaceJNI::showLeaderboards, "showLeaderboards",
     "Static IntertialCall|Status: 0|jClass Located?|What---|mID|Finish",
     "Static IntertialCall|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|What---|mID|Finish"},
    {"IntertialCall", InterfaceJNI::IntertialCall, "IntertialCall",
     "Static IntertialCall|Status: 0|jClass Located?|What---|mID|Finish",
     "Static IntertialCall|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|What---|mID|Finish"},
    {"IntertialCall_Video", InterfaceJNI::IntertialCall_Video, "",
     "Status: 0|jClass Located?|What---|JNI: Java exception in IntertialCall_Video, cleared: "
     "java.lang.NoSuchMethodError*|mID: 0|Finish",
     "Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|What---|JNI: Java exception in "
     "IntertialCall_Video, cleared: java.lang.NoSuchMethodError*|mID: 0|Finish"},
    {"BannerShow_Header", InterfaceJNI::BannerShow_Header, "BannerShow_Header",
     "Static AdsCall|Status: 0|jClass Located?|What---|mID|Finish",
     "Static AdsCall|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|What---|mID|Finish"},
    {"BannerHide", InterfaceJNI::BannerHide, "BannerHide",
     "Static AdsCall|Status: 0|jClass Located?|What---|mID|Finish",
     "Static AdsCall|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|What---|mID|Finish"},
    {"BannerShow_Footer", InterfaceJNI::BannerShow_Footer, "BannerShow_Footer",
     "Static AdsCall|Status: 0|jClass Located?|What---|mID|Finish",
     "Static AdsCall|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|What---|mID|Finish"},
    {"TakeCamera", InterfaceJNI::TakeCamera, "TakeCamera",  //
     "Static AdsCall|mID|Finish",                           //
     "Static AdsCall|Status 2: 0|mID|Finish"},
    {"deleteiumage", InterfaceJNI::deleteiumage, "deleteiumage",  //
     "Static deleteiumage|Status: 0|Finish",                      //
     "Static deleteiumage|Status 2: 0|Status isAttached: 1|Status: 0|Finish"},
    {"PostOnFaceBook", InterfaceJNI::PostOnFaceBook, "PostOnFaceBook",  //
     "Static postMessageToFB|Status: 0|mID|Finish",                     //
     "Static postMessageToFB|Status 2: 0|Status isAttached: 1|Status: 0|mID|Finish"},
    {"PostOnTwitter", InterfaceJNI::PostOnTwitter, "PostOnTwitter",  //
     "Static postMessageToTweet|Status: 0|mID|Finish",               //
     "Static postMessageToTweet|Status 2: 0|Status isAttached: 1|Status: 0|mID|Finish"},
    {"PostOnEmail", InterfaceJNI::PostOnEmail, "PostOnEmail",  //
     "Status: 0|jClass Located?|mID|Finish",                   //
     "Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|mID|Finish"},
    {"Share", InterfaceJNI::Share, "Share",                     //
     "Static postMessageToTweet|Status: 0|jClass |mID|Finish",  //
     "Static postMessageToTweet|Status 2: 0|Status isAttached: 1|Status: 0|jClass |mID|Finish"},
    {"MoreGame", InterfaceJNI::MoreGame, "MoreGame",
     "Static postMessageEMail|Status: 0|jClass Located?|mID|JNI: Java exception in MoreGame, cleared: "
     "java.lang.IllegalStateException: MoreGame refused|Finish",
     "Static postMessageEMail|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|mID|JNI: Java "
     "exception in MoreGame, cleared: java.lang.IllegalStateException: MoreGame refused|Finish"},
    {"InApp", InterfaceJNI::InApp, "PR_POLICY",                       //
     "Static postMessageEMail|Status: 0|jClass Located?|mID|Finish",  //
     "Static postMessageEMail|Status 2: 0|Status isAttached: 1|Status: 0|jClass Located?|mID|Finish"},
};

// A method ID is only known at run time, so its line is put in here. Only a line that is exactly
// "mID" is replaced; the literal "mID: 0" of IntertialCall_Video, whose lookup fails, stays as
// written.
std::vector<std::string> expectedLines(const OperationCase& op, const char* joined) {
    std::vector<std::string> lines = splitLines(joined);
    for (std::string& line : lines)
        if (line == "mID") line = methodIdLine(op.javaMethod);
    return lines;
}

// An empty javaMethod has to give an empty list, since a list holding one empty string would not
// equal "no calls".
std::vector<std::string> recorded(const OperationCase& op) {
    return *op.javaMethod ? std::vector<std::string>{op.javaMethod} : std::vector<std::string>{};
}

using InterfaceJNITest = TestActivity;

TEST_F(InterfaceJNITest, EachOperationLogsItsLinesAndCallsItsMethodOnTheAttachedThread) {
    JNIEnv* env = mainEnv();
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        op.call();
        // Checked before anything else is asked of Java, because most JNI functions must not be
        // called while an exception is pending.
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        EXPECT_TRUE(linesMatch(expectedLines(op, op.onAttachedThread), log.take()));
        // MoreGame is expected here too: the double records the call before it throws.
        EXPECT_EQ(takeCalls(), recorded(op));
    }
}

TEST_F(InterfaceJNITest, AThreadThatIsNotAttachedIsAttachedForTheCallAndDetachedAfterwards) {
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        // Both start as JNI_OK, a value the checks below reject, so they cannot pass unless the
        // thread really stored its results.
        jint before = JNI_OK;
        jint after = JNI_OK;
        // A new thread for each operation, so that one left attached cannot affect the next case.
        std::thread caller([&] {
            JavaVM* vm = engine::JniHelper::getJavaVM();
            JNIEnv* env = nullptr;
            // GetEnv only reports whether the thread is attached and never attaches it, so asking
            // does not disturb what is being tested.
            before = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
            op.call();
            after = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        });
        // The join comes before before, after and the log are read; without it those reads would
        // race with the thread.
        caller.join();
        EXPECT_EQ(before, JNI_EDETACHED);
        EXPECT_EQ(after, JNI_EDETACHED) << "the thread was left attached";
        EXPECT_TRUE(linesMatch(expectedLines(op, op.onNewThread), log.take()));
        EXPECT_EQ(takeCalls(), recorded(op));
    }
}

TEST_F(InterfaceJNITest, AThrowingMethodIsClearedAndTheNextCallWorks) {
    InterfaceJNI::MoreGame();
    EXPECT_FALSE(mainEnv()->ExceptionCheck());
    // Drops MoreGame's lines so the comparison below sees only BannerHide's. The recorded calls
    // are left alone, which is why both names are expected at the end.
    log.take();
    InterfaceJNI::BannerHide();
    EXPECT_TRUE(linesMatch({"Static AdsCall", "Status: 0", "jClass Located?", "What---", methodIdLine("BannerHide"),
                            "Finish"},
                           log.take()));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"MoreGame", "BannerHide"}));
}

TEST_F(InterfaceJNITest, AMissingClassLooksUpAndCallsNothingAndStillDetaches) {
    // With this name the class lookup itself fails, so no operation gets as far as a method ID or
    // a call.
    AppActivityClassName = "com/quorvane/pelagor/NoSuchActivity";
    // The %s takes the operation's name. The leading '|' lets the text be appended straight to the
    // lines logged before the lookup.
    const std::string missing =
        "|JNI: Java exception in %s, cleared: java.lang.NoClassDefFoundError: com/quorvane/pelagor/NoSuchActivity"
        "|jClass not found: com/quorvane/pelagor/NoSuchActivity|Finish";
    struct Case {
        void (*call)();
        const char* name;
        const char* attached;
        const char* newThread;
    };
    // Three operations whose lines before the lookup differ; TakeCamera, for one, logs no "Status:
    // 0".
    const Case cases[] = {
        {InterfaceJNI::BannerHide, "BannerHide", "Static AdsCall|Status: 0",
         "Static AdsCall|Status 2: 0|Status isAttached: 1|Status: 0"},
        {InterfaceJNI::TakeCamera, "TakeCamera", "Static AdsCall", "Static AdsCall|Status 2: 0"},
        {InterfaceJNI::InApp, "InApp", "Static postMessageEMail|Status: 0",
         "Static postMessageEMail|Status 2: 0|Status isAttached: 1|Status: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filled-in text is under 200 characters, so it fits; snprintf would cut a longer one
        // short, and the comparison would then fail.
        char tail[512];
        std::snprintf(tail, sizeof tail, missing.c_str(), c.name);
        c.call();
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
        EXPECT_TRUE(linesMatch(splitLines(std::string(c.attached) + tail), log.take()));

        jint after = JNI_OK;
        // The failed lookup must not skip the detach, so the same call is repeated on a thread
        // that starts out detached.
        std::thread caller([&] {
            c.call();
            JNIEnv* env = nullptr;
            after = engine::JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        });
        caller.join();
        EXPECT_EQ(after, JNI_EDETACHED);
        EXPECT_TRUE(linesMatch(splitLines(std::string(c.newThread) + tail), log.take()));
    }
    EXPECT_EQ(InterfaceJNI::submitscore("12"), "");
    // Covers all the calls above, on both threads, as nothing has taken the record since the test
    // began.
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(InterfaceJNITest, SubmitscorePassesExactlyTheTextsBytesAndReturnsTheAnswerAsUtf8) {
    struct Case {
        const char* text;
        std::vector<unsigned char> bytes;
        std::string answer;
        const char* logged;  // '|'-separated, "" for nothing
    };
    // The text sent picks the double's answer. "null" and "throw" both come back as an empty
    // string, but only "throw" logs. F0 9F A6 88 is one four-byte UTF-8 character, which JNI's
    // modified UTF-8 would spell as two surrogates of three bytes each; EF BF BD is the
    // replacement character U+FFFD. The literals are split because a following 'e' or 'b' would be
    // read as part of the hex escape.
    const Case cases[] = {
        {"0", {0x30}, "got 1 bytes", ""},
        {"", {}, "got 0 bytes", ""},
        {"1234", {'1', '2', '3', '4'}, "got 4 bytes", ""},
        {"null", {'n', 'u', 'l', 'l'}, "", ""},
        {"utf", {'u', 't', 'f'},
         "Gr\xC3\xB6\xC3\x9F"
         "e \xF0\x9F\xA6\x88",
         ""},
        {"lone", {'l', 'o', 'n', 'e'},
         "a\xEF\xBF\xBD"
         "b",
         ""},
        {"throw", {'t', 'h', 'r', 'o', 'w'}, "", "JNI: Java exception in submitscore, cleared: java.lang.IllegalArgumentException: no score today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InterfaceJNI::submitscore(c.text), c.answer);
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
        // Compares the whole array, so an added terminator or a dropped byte would show.
        EXPECT_EQ(lastScore(), c.bytes);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"submitscore"});
        EXPECT_TRUE(linesMatch(splitLines(c.logged), log.take()));
    }
    // A null pointer is sent as an empty array, just like "", and the call is still made.
    EXPECT_EQ(InterfaceJNI::submitscore(static_cast<const char*>(nullptr)), "got 0 bytes");
    EXPECT_EQ(InterfaceJNI::submitscore(std::string("77")), "got 2 bytes");
}

TEST_F(InterfaceJNITest, SubmitscoreFromAThreadThatIsNotAttached) {
    std::string answer;
    std::thread caller([&] { answer = InterfaceJNI::submitscore("5"); });
    caller.join();
    EXPECT_EQ(answer, "got 1 bytes");
    EXPECT_EQ(lastScore(), std::vector<unsigned char>{'5'});
    EXPECT_FALSE(lastCallerAlive()) << "the thread was not detached when it ended";
    // Unlike the operations in the table, submitscore logs nothing about attaching the thread.
    EXPECT_TRUE(log.take().empty());
}

TEST_F(InterfaceJNITest, WithoutAJavaVmEachOperationLogsOneLineAndCallsNothing) {
    engine::JniHelper::setJavaVM(nullptr);
    for (const OperationCase& op : kOperations) {
        op.call();
        // Compared exactly, so this one line has to replace all the usual ones, "Finish" included.
        EXPECT_EQ(log.take(), std::vector<std::string>{"InterfaceJNI: no Java VM; " + std::string(op.name) + " not called"});
    }
    EXPECT_EQ(InterfaceJNI::submitscore("3"), "");
    EXPECT_EQ(log.take(), std::vector<std::string>{"InterfaceJNI: no Java VM; submitscore not called"});
    // gtest calls TearDown again after the body, so it has to bear being run twice.
    TearDown();  // puts the VM back so the double can be asked
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(InterfaceJNITest, AnActivityWithoutTheHostsNativeIsStillCalled) {
    // The line was logged when the shared VM started, so it is read from the log kept from that
    // moment and not from this test's capture.
    EXPECT_EQ(sharedJava().startLog,
              std::vector<std::string>{"java: com/quorvane/pelagor/AppActivity has no hostCall; desktop services are off"});
    EXPECT_TRUE(host::isJavaRunning());
}

}  // namespace
}  // namespace bridge_test
