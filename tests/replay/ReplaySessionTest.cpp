// Real window sessions of about a minute each, played with real X input (clicks, keys, the
// mouse aim, a pad, focus lost and back), each recorded with --record and replayed headless:
// the replay's trace must equal the session's line for line, but for the lines about the
// window itself (WindowSession.h: comparableLines). Label `replay`; they run in the optimised
// build only, all five at once, each on an X server of its own.
//
// The buttons are clicked at their design points (tests/support/DesignPoints.h); the other
// window coordinates below are the director's view at 1024 x 768 (origin top left): the result
// screen's leaderboard button (885, 558) and back (135, 668), a message box's OK (512, 384).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/replay/WindowSession.h"
#include "tests/support/ToolCheck.h"

namespace replay_test {
namespace {

using scenario::Event;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplaySession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!session.problem().empty()) PELAGOR_SKIP_WITHOUT_TOOL(session.problem());
    }

    // Ends the session and checks its replay; `expect` looks at the session's trace first.
    void finishAndReplay(double timeoutSeconds) {
        const int status = session.wait(timeoutSeconds);
        ASSERT_EQ(status, 0) << readAll(session.dir() + "/game.err");
        const std::string sessionTrace = readAll(session.tracePath());
        ASSERT_NE(sessionTrace.find("\"kind\":\"state\""), std::string::npos) << "the session did not end on its state";
        // The recording plus the `state` the session's own script ended with.
        const std::string replayFile = session.dir() + "/replay.script";
        std::ofstream(replayFile) << readAll(session.recordPath()) << "state\n";
        std::string err;
        const std::string replayTrace = session.dir() + "/replay.trace";
        ASSERT_EQ(replay(replayFile, replayTrace, err), 0) << err;
        const std::string difference = firstDifference(comparableLines(sessionTrace), comparableLines(readAll(replayTrace)));
        EXPECT_TRUE(difference.empty()) << difference << "(folder " << session.dir() << ")";
        EXPECT_EQ(readAll(session.recordPath()).find("# inexact"), std::string::npos);
    }

    bool has(const std::function<bool(const Event&)>& match) {
        for (const Event& e : session.trace())
            if (match(e)) return true;
        return false;
    }
    static std::function<bool(const Event&)> storeSet(const std::string& key, int value) {
        return [=](const Event& e) { return e.kind == "store" && e["key"].str() == key && e["value"].num() == value; };
    }
    static std::function<bool(const Event&)> java(const std::string& method) {
        return [=](const Event& e) { return e.kind == "java" && e["method"].str() == method; };
    }
    static std::function<bool(const Event&)> box(const std::string& text) {
        return [=](const Event& e) { return e.kind == "messagebox" && e["text"].str().find(text) != std::string::npos; };
    }

    // The pad plugged in, its stick leaned for a while, a button pressed.
    void usePad(int button) {
        session.pad("attach");
        WindowSession::sleep(0.5);
        session.pad("axis 0 26000");
        session.pad("axis 1 -12000");
        WindowSession::sleep(0.7);
        session.pad("axis 0 0");
        session.pad("axis 1 0");
        session.pad("button " + std::to_string(button) + " 1");
        WindowSession::sleep(0.1);
        session.pad("button " + std::to_string(button) + " 0");
    }
    // Mouse aim on, a few moves and shots, off again.
    void mouseAim() {
        session.key("m");
        for (int i = 0; i < 6; ++i) {
            session.mouseBy(i % 2 ? -35 : 50, i % 3 ? 20 : -25);
            WindowSession::sleep(0.15);
        }
        session.xdo({"click", "1"});
        WindowSession::sleep(0.3);
        session.xdo({"click", "3"});
        session.key("m");
    }

    WindowSession session;
};

// Level 1 won (the autoplayer aims and fires alongside the player's own input), the next
// level started from the result screen with Enter.
TEST_F(ReplaySession, AHuntWon) {
    ASSERT_TRUE(session.start(60, {"--autoplay"})) << session.problem();
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.click(design::kPlay);
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(0.8);
    session.key("1");
    ASSERT_TRUE(session.waitForScene("Screen1"));
    WindowSession::sleep(2);
    usePad(0);  // A fires
    mouseAim();
    session.holdKey("Right", 0.5);
    session.focusAway(1.5);
    session.holdKey("w", 0.4);
    ASSERT_TRUE(session.waitFor(storeSet("CCC_Level", 2), 60)) << "level 1 was not won";
    ASSERT_TRUE(session.waitForScene("RingAlert"));
    WindowSession::sleep(1.5);
    session.key("Return");  // NEXT
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(0.8);
    session.click(design::kUpperGun);
    ASSERT_TRUE(session.waitForScene("Screen1"));
    WindowSession::sleep(3);
    session.key("p");  // pause
    WindowSession::sleep(1);
    session.pad("button 6 1");  // Start: play again
    WindowSession::sleep(0.1);
    session.pad("button 6 0");
    session.pad("detach");
    finishAndReplay(200);
}

// Level 1 lost on the clock, with shots that miss, a pause, the pad and the mouse aim; F9
// halfway through the hunt saves a replay that reproduces the session up to that frame.
TEST_F(ReplaySession, AHuntLostAndAReplaySavedWithF9) {
    ASSERT_TRUE(session.start(60)) << session.problem();
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.key("Return");  // PLAY
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(0.8);
    session.click(design::kUpperGun);
    ASSERT_TRUE(session.waitForScene("Screen1"));
    WindowSession::sleep(1.5);
    session.key("space");
    usePad(2);  // X: reload (refused above 5 bullets)
    session.key("p");
    WindowSession::sleep(1);
    session.key("p");
    mouseAim();
    session.focusAway(1);
    session.key("F9");
    session.holdKey("Left", 0.6);
    session.key("space");
    ASSERT_TRUE(session.waitForScene("RingAlert", 45)) << "the level did not end";
    EXPECT_FALSE(has(storeSet("CCC_Level", 2))) << "the level was won";
    WindowSession::sleep(1.5);
    session.key("Return");  // RESTART
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(0.8);
    session.key("Escape");
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.click(design::kSound);  // sound off
    WindowSession::sleep(1);
    session.click(design::kSound);  // and on
    finishAndReplay(200);
    if (HasFailure()) return;

    // The F9 replay: the session's trace up to the moment it was saved.
    const std::string saved = [&] {
        for (const Event& e : session.trace())
            if (e.kind == "log" && e["text"].str().rfind("window: replay saved to ", 0) == 0)
                return e["text"].str().substr(std::string("window: replay saved to ").size());
        return std::string();
    }();
    ASSERT_FALSE(saved.empty()) << "F9 saved no replay";
    const std::string trace = session.dir() + "/f9.trace";
    std::string err;
    ASSERT_EQ(replay(saved, trace, err), 0) << err;
    const std::vector<std::string> upToF9 = comparableLines(readAll(session.tracePath()), "window: replay saved to ");
    const std::string difference = firstDifference(upToF9, comparableLines(readAll(trace)));
    EXPECT_TRUE(difference.empty()) << difference;
}

// The infinite hunt past its first milestone (50 sharks), whose box the player closes with a
// click; the count then moves on.
TEST_F(ReplaySession, TheInfiniteHuntPastAMilestoneBox) {
    // Progress at level 22, written with a headless run of `set` lines.
    {
        scenario::Scenario setup;
        const std::string script = session.dir() + "/setup.script";
        std::ofstream(script) << "set InitFirst 1\nset CCC_Level 22\nset CCC_Bullet1 15\n";
        ASSERT_EQ(setup.runRaw({"--headless", "--store", session.storePath(), "--script", script}).exitStatus, 0);
    }
    // Fifty sharks take the autoplayer nearly four minutes of game time: the session runs at
    // up to five times the clock's pace, so it lasts about a minute on a machine with a core
    // to spare (a busy one slows it down; the deadlines allow for that), and its replay is
    // frame for frame.
    ASSERT_TRUE(session.start(270, {"--autoplay", "--seed", "6", "--speed", "5"})) << session.problem();
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.click(design::kPlay);
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(0.8);
    session.key("2");
    ASSERT_TRUE(session.waitForScene("Screen22"));
    WindowSession::sleep(3);
    mouseAim();
    usePad(0);
    session.focusAway(1);
    ASSERT_TRUE(session.waitFor(box("50 Sharks"), 300)) << "no milestone box";
    session.click(512, 384);  // OK
    WindowSession::sleep(1);
    session.holdKey("Down", 0.5);
    finishAndReplay(300);
    const std::string recording = readAll(session.recordPath());
    EXPECT_NE(recording.find("--seed 6\n"), std::string::npos) << "the seed given is the one recorded";
    EXPECT_NE(recording.find("dismiss\n"), std::string::npos) << "the box was closed";
}

// The progress reset on the gun selection, twice (its box closed by a click, then by Enter),
// a hunt left with Esc, the gun column dragged.
TEST_F(ReplaySession, AResetOfTheProgress) {
    {
        scenario::Scenario setup;
        const std::string script = session.dir() + "/setup.script";
        std::ofstream(script) << "set InitFirst 1\nset IsFirstAttttttt 1\nset SoundOn 1\nset CCC_Level 5\n"
                                 "set CCC_Bullet1 9\nset CCC_Score1 6\nset CCC_Score2 14\nset CCC_TotalScore 20\n";
        ASSERT_EQ(setup.runRaw({"--headless", "--store", session.storePath(), "--script", script}).exitStatus, 0);
    }
    ASSERT_TRUE(session.start(60)) << session.problem();
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.click(design::kPlay);
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(1);
    session.click(design::kGunReset);
    ASSERT_TRUE(session.waitFor(box("Game reset succesfully"), 10));
    WindowSession::sleep(1);
    session.click(300, 300);
    WindowSession::sleep(1);
    session.click(design::kGunReset);
    WindowSession::sleep(1);
    session.key("Return");
    WindowSession::sleep(1);
    // A drag beside the gun column scrolls it.
    session.click(200, 500);
    session.xdo({"mousedown", "1"});
    for (int i = 0; i < 5; ++i) {
        session.mouseBy(0, -30);
        WindowSession::sleep(0.1);
    }
    session.xdo({"mouseup", "1"});
    WindowSession::sleep(1.5);
    session.key("1");
    ASSERT_TRUE(session.waitForScene("Screen1"));
    WindowSession::sleep(2);
    session.key("space");
    usePad(0);
    session.focusAway(1);
    WindowSession::sleep(1);
    session.key("BackSpace");  // Esc would pause the hunt first
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(1);
    session.pad("button 1 1");  // B: back to the main menu
    WindowSession::sleep(0.1);
    session.pad("button 1 0");
    finishAndReplay(200);
    int boxes = 0;
    for (const Event& e : session.trace()) boxes += box("Game reset succesfully")(e) ? 1 : 0;
    EXPECT_EQ(boxes, 2);
}

// The leaderboard from the main menu and from the result screen (after a lost level, whose
// total is submitted), each closed again.
TEST_F(ReplaySession, TheLeaderboard) {
    ASSERT_TRUE(session.start(60)) << session.problem();
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.click(design::kLeaderboard);
    ASSERT_TRUE(session.waitFor(java("showLeaderboards"), 10));
    WindowSession::sleep(1.5);
    session.click(512, 384);  // closes it
    WindowSession::sleep(0.8);
    session.key("Return");
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(0.8);
    session.key("1");
    ASSERT_TRUE(session.waitForScene("Screen1"));
    WindowSession::sleep(2);
    usePad(0);
    mouseAim();
    session.focusAway(1);
    ASSERT_TRUE(session.waitForScene("RingAlert", 45));
    ASSERT_TRUE(session.waitFor(java("submitscore"), 10));
    WindowSession::sleep(1.5);
    session.click(885, 558);
    WindowSession::sleep(1.5);
    session.key("Escape");  // closes it
    WindowSession::sleep(1);
    session.click(135, 668);  // back
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    finishAndReplay(200);
    int boards = 0;
    for (const Event& e : session.trace()) boards += java("showLeaderboards")(e) ? 1 : 0;
    EXPECT_EQ(boards, 2);
}

// A session that dies leaves its replay as it was half a second before, and it replays.
TEST_F(ReplaySession, ACrashedSessionLeavesItsReplay) {
    ASSERT_TRUE(session.start(60)) << session.problem();
    ASSERT_TRUE(session.waitForScene("MainMenu"));
    WindowSession::sleep(1);
    session.click(design::kPlay);
    ASSERT_TRUE(session.waitForScene("ChooseGun"));
    WindowSession::sleep(2);
    session.kill();
    // Written up to half a second before the end: the click on PLAY, and the gun selection
    // entered two seconds before the end, which the replay shows.
    std::string recording = readAll(session.recordPath());
    EXPECT_NE(recording.find("\ndown 578 135\nup 578 135\n"), std::string::npos) << recording.substr(0, 400);
    // What was written is whole lines up to the last flush; cut anything after the last one.
    recording.erase(recording.rfind('\n') + 1);
    const std::string replayFile = session.dir() + "/crashed.script";
    std::ofstream(replayFile) << recording << "state\n";
    std::string err;
    ASSERT_EQ(replay(replayFile, session.dir() + "/crashed.trace", err), 0) << err;
    EXPECT_NE(readAll(session.dir() + "/crashed.trace").find("\"screen\":\"ChooseGun\""), std::string::npos);
}

}  // namespace
}  // namespace replay_test
