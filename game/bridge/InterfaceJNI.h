#pragma once
// The native side of the Java activity: each operation calls one static method of the class
// named by `AppActivityClassName` ("com/quorvane/pelagor/AppActivity") through JNI 1.6, on
// the calling thread, and returns when the Java method returns. Nothing is kept between
// calls: the environment, the class and the method are looked up again every time.
//
// The void operations log their fixed diagnostic lines to the engine's debug log ("Status: %d",
// "jClass Located?", "What---", "mID: %d", "Finish", each operation leaving out its own set).
// A thread that is not attached to the VM is attached for the call and detached afterwards.
// A Java exception raised by a lookup or by the Java method is cleared and logged, never left
// pending. When the class cannot be found no method is looked up: after the status lines come
// the exception, "jClass not found: <class>" and "Finish". A missing method logs "mID: 0" and
// calls nothing. Without a Java VM each operation logs one line saying so and calls nothing.
//
// Never instantiated.

#include <string>

class InterfaceJNI {
public:
    InterfaceJNI() = delete;

    static void showLeaderboards();     // Java "showLeaderboards"
    static void IntertialCall();        // Java "IntertialCall": an interstitial may show
    static void IntertialCall_Video();  // Java "IntertialCall_Video"
    static void BannerShow_Header();    // Java "BannerShow_Header"
    static void BannerHide();           // Java "BannerHide"
    static void BannerShow_Footer();    // Java "BannerShow_Footer"
    static void TakeCamera();           // Java "TakeCamera"
    static void deleteiumage();         // Java "deleteiumage"
    static void PostOnFaceBook();       // Java "PostOnFaceBook"
    static void PostOnTwitter();        // Java "PostOnTwitter"
    static void PostOnEmail();          // Java "PostOnEmail"
    static void Share();                // Java "Share"
    static void MoreGame();             // Java "MoreGame"
    static void InApp();                // Java "PR_POLICY": opens the privacy policy

    // Hands `score` (zero-terminated decimal text; nullptr counts as "") to the Java method
    // "submitscore" as a byte array of exactly its bytes, without the terminator. Returns the
    // String the method returned, as UTF-8; empty when it returned null, threw, or could not
    // be called. Logs nothing unless something fails. The result is an owned copy, so no JNI
    // string or reference outlives the call.
    static std::string submitscore(const char* score);
    static std::string submitscore(const std::string& score) { return submitscore(score.c_str()); }
};
