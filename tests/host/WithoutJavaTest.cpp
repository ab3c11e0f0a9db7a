// The game on a machine without a usable Java runtime: it starts, says so once, and every
// bridge call says that no Java VM is there instead of calling one.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

TEST(WithoutJava, TheGameRunsAndTheBridgeCallsNothing) {
    struct Case {
        const char* what;
        const char* libjvm;     // PELAGOR_LIBJVM, or "" for the usual search
        const char* classpath;  // --activity-classpath, or "" for the built jar
        const char* startLine;
    };
    const Case cases[] = {
        {"no libjvm", "/nonexistent/libjvm.so", "", "java: no Java runtime found (tried /nonexistent/libjvm.so)"},
        {"no activity jar", "", "/nonexistent/pelagor.jar",
         "java: activity classpath '/nonexistent/pelagor.jar' not found"},
    };
    for (const Case& c : cases) {
        scenario::Scenario game;
        if (*c.classpath) game.arg("--activity-classpath").arg(c.classpath);
        if (*c.libjvm) game.env("PELAGOR_LIBJVM", c.libjvm);
        // Main menu, then the play button: the menus call the bridge on the way.
        const scenario::Run run = game.run("wait 1\n" + design::kTapPlay + "wait 0.5\nstate\n");
        ASSERT_EQ(run.exitStatus, 0) << c.what << "\n"
                                     << run.describe();
        EXPECT_TRUE(run.logged(c.startLine)) << c.what << "\n"
                                             << run.describe();
        EXPECT_TRUE(run.logged("InterfaceJNI: no Java VM; BannerShow_Footer not called")) << c.what;
        EXPECT_TRUE(run.logged("InterfaceJNI: no Java VM; BannerHide not called")) << c.what;
        EXPECT_EQ(run.first("java"), nullptr) << c.what;
        const scenario::Event* state = run.last("state");
        ASSERT_NE(state, nullptr) << c.what;
        EXPECT_EQ((*state)["screen"].str(), "ChooseGun") << c.what;
    }
}

}  // namespace
