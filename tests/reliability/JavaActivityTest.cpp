// Activities that misbehave, run in the real game: one whose thread floods the host with calls
// while the game traces, one whose class cannot be initialised.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

// Frames with a state dump each, so the render thread traces all the while.
std::string busyScript(int frames) {
    std::string script;
    for (int i = 0; i < frames; ++i) script += "frames 1\nstate\n";
    return script;
}

TEST(JavaActivity, CallsFromAThreadOfItsOwnAreTracedWholeAndInOrderAtTheNextFrames) {
    scenario::Scenario game;
    game.arg("--activity-classpath").arg(PELAGOR_FLOOD_ACTIVITY_JAR);
    // PLAY opens the gun selection, whose BannerHide waits for the thread to finish.
    const scenario::Run run = game.run(busyScript(300) + design::kTapPlay + "wait 0.5\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(run.stderrText, "");
    EXPECT_TRUE(run.traceErrors.empty()) << run.traceErrors.size() << " bad lines, e.g. " << run.traceErrors.front();
    EXPECT_EQ(run.traceText.find('\0'), std::string::npos) << "NUL bytes in the trace";

    int next = 0;
    bool inOrder = true;
    bool bannerFirst = false;
    for (const scenario::Event* call : run.all("java")) {
        if ((*call)["method"].str() == "BannerShow_Footer" && next == 0) bannerFirst = true;
        if ((*call)["method"].str() != "Flood") continue;
        inOrder = inOrder && (*call)["args"][0].str() == std::to_string(next);
        ++next;
    }
    EXPECT_EQ(next, 5000) << "every call is traced once";
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(bannerFirst) << "the calls wait for the render thread, after the call that started them";
    EXPECT_NE(run.find("scene", "screen", "ChooseGun"), nullptr) << run.describe();
}

TEST(JavaActivity, AStaticInitialiserThatThrowsIsReportedAsThrownAndTheGamePlaysOn) {
    scenario::Scenario game;
    game.arg("--activity-classpath").arg(PELAGOR_THROWING_ACTIVITY_JAR);
    const scenario::Run run = game.run("wait 1\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    const std::string expected = std::string("java: class com/quorvane/pelagor/AppActivity from classpath '") +
                                 PELAGOR_THROWING_ACTIVITY_JAR +
                                 "' cannot be loaded: java.lang.ExceptionInInitializerError, caused by "
                                 "java.lang.IllegalStateException: broken on purpose; Java is off";
    EXPECT_TRUE(run.logged(expected)) << run.describe();
    EXPECT_FALSE(run.logged("not found")) << run.describe();
    ASSERT_NE(run.last("state"), nullptr);
    EXPECT_EQ((*run.last("state"))["screen"].str(), "MainMenu");
}

}  // namespace
