/*
 * Checks the queue of message boxes through the two places where it can be observed: the backend
 * that displays boxes and the trace. Showing a box appends it to a queue shared by the whole
 * process, and the backend hears about a box when it reaches the top. Dismissing closes the top
 * box and brings up the next. Because that state outlives a test, the fixture empties the queue
 * before and after each one and installs a fresh recording backend.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Trace.h"
#include "tests/support/EngineFixture.h"

namespace {

struct RecordingBoxes : engine::MessageBoxBackend {
    std::vector<std::string> calls;
    // The title comes first here, while showMessageBox takes the text first. The recorded string
    // keeps the backend's order, which would expose swapped arguments.
    void shown(const std::string& title, const std::string& text) override {
        calls.push_back("shown " + title + ": " + text);
    }
    void dismissed() override { calls.push_back("dismissed"); }
};

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // Clears before the new backend is installed, because closing a leftover box reports a
        // dismissal that must not end up in this test's record.
        engine::clearMessageBoxes();
        engine::PlatformBackends backends;
        backends.messageBoxes = backend;
        engine::installPlatform(backends);
        engine::setTraceSink(&trace);
    }
    void TearDown() override {
        // The sink points at a member of the fixture, so it is unset before that member is
        // destroyed.
        engine::setTraceSink(nullptr);
        engine::clearMessageBoxes();
    }
    // Shared with the installed platform, so the test can still read the recorded calls while the
    // engine uses the backend.
    std::shared_ptr<RecordingBoxes> backend = std::make_shared<RecordingBoxes>();
    engine_test::CapturedTrace trace;
};

TEST_F(MessageBoxTest, BoxesQueueAndTheBackendSeesOnlyTheTopOne) {
    EXPECT_FALSE(engine::isMessageBoxShowing());
    EXPECT_FALSE(engine::dismissMessageBox());
    // With nothing queued, the top box is an empty one rather than an error, and dismissing
    // reports false.
    EXPECT_EQ(engine::topMessageBox().title, "");

    engine::showMessageBox("Game reset succesfully", "Pelagor");
    engine::showMessageBox("You have killed 50 Sharks ...Welldone", "Pelagor");
    engine::showMessageBox("Game reset succesfully", "Pelagor");  // the same box again queues again
    EXPECT_TRUE(engine::isMessageBoxShowing());
    EXPECT_EQ(engine::messageBoxCount(), 3u);
    EXPECT_EQ(engine::topMessageBox().text, "Game reset succesfully");
    EXPECT_EQ(backend->calls, std::vector<std::string>{"shown Pelagor: Game reset succesfully"});

    // One dismissal makes two backend calls when another box waits: "dismissed" for the old box,
    // then "shown" for the next. The last dismissal makes just the first of these, so three boxes
    // give six calls.
    ASSERT_TRUE(engine::dismissMessageBox());
    EXPECT_EQ(engine::topMessageBox().text, "You have killed 50 Sharks ...Welldone");
    ASSERT_TRUE(engine::dismissMessageBox());
    ASSERT_TRUE(engine::dismissMessageBox());
    EXPECT_FALSE(engine::isMessageBoxShowing());
    EXPECT_EQ(engine::messageBoxCount(), 0u);
    EXPECT_FALSE(engine::dismissMessageBox());

    const std::vector<std::string> calls = {
        "shown Pelagor: Game reset succesfully",
        "dismissed",
        "shown Pelagor: You have killed 50 Sharks ...Welldone",
        "dismissed",
        "shown Pelagor: Game reset succesfully",
        "dismissed",
    };
    EXPECT_EQ(backend->calls, calls);
}

TEST_F(MessageBoxTest, EveryShowIsTracedWhenAsked) {
    engine::showMessageBox("Now you are reach at 150 hunting score..Fantastic!!!!", "Pelagor");
    engine::showMessageBox("Game reset succesfully", "Pelagor");
    engine::dismissMessageBox();
    const std::vector<std::string> lines = {
        R"(messagebox {"title":"Pelagor","text":"Now you are reach at 150 hunting score..Fantastic!!!!"})",
        R"(messagebox {"title":"Pelagor","text":"Game reset succesfully"})",
    };
    // Two shows give two lines. The dismissal adds none, even though it brings the second box to
    // the top.
    EXPECT_EQ(trace.lines, lines);
}

TEST_F(MessageBoxTest, ClearingClosesTheShowingBox) {
    engine::showMessageBox("a", "Pelagor");
    engine::showMessageBox("b", "Pelagor");
    engine::clearMessageBoxes();
    EXPECT_FALSE(engine::isMessageBoxShowing());
    // Box "b" was still waiting, so it vanishes without a backend call. The extra parentheses keep
    // the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(backend->calls, (std::vector<std::string>{"shown Pelagor: a", "dismissed"}));
    engine::showMessageBox("c", "Pelagor");
    EXPECT_EQ(backend->calls.back(), "shown Pelagor: c");
}

}  // namespace
