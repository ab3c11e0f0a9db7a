// The recorder's encoding of a session's input into script lines (the window round trips are
// in tests/replay), and --replay on the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/InputObserver.h"
#include "engine/MessageBox.h"
#include "host/replay/Recorder.h"
#include "host/replay/ReplayHeader.h"
#include "host/run/Script.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace {

using engine::InputEvent;
using engine::TouchPhase;
using Kind = engine::InputEvent::Kind;

// Builds a touch as the encoder receives it: `view` counts y down from the window's top, while
// script lines count it up from the bottom. With a window height of 768, a y of 700 here is
// expected as 68 in the text.
InputEvent touch(TouchPhase phase, int id, float x, float y) {
    InputEvent e;
    e.kind = Kind::Touch;
    e.phase = phase;
    e.id = id;
    e.view = engine::Vec2(x, y);
    return e;
}
// The two values stay doubles all the way, which lets NumbersComeBackBitForBit compare them with
// the parsed script without a cast.
InputEvent reading(double x, double y) {
    InputEvent e;
    e.kind = Kind::Acceleration;
    e.x = x;
    e.y = y;
    return e;
}
// For the kinds that carry no data of their own here: Dismiss, Background and Foreground. The
// other fields keep their defaults.
InputEvent of(Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

// What one call of addFrame gets. The flag matters when `input` holds no reading: with the
// accelerometer on, that absence ends an earlier tilt; with it off, the tilt in force stays as
// written.
struct Frame {
    std::vector<InputEvent> input;
    bool accelerometerOn = true;
};

// The frames, each 0.015625 s long (exact in any notation), then `pending`; window 1024 x 768.
std::string encode(const std::vector<Frame>& frames, const std::vector<InputEvent>& pending = {}) {
    // The height is all the encoder needs of the window, because only y is flipped: scriptY = 768
    // - viewY.
    host::ReplayEncoder encoder(768);
    std::string out;
    // One encoder sees all the frames in order, since a line can depend on earlier ones: an end
    // needs its beginning, and a reading is written only if it differs from the last.
    for (const Frame& f : frames) encoder.addFrame(f.input, 0.015625f, f.accelerometerOn, out);
    // The text may be compared only after this call. Whether a touch begun in the last frame is a
    // tap or a held touch depends on what follows it, and `pending` can still settle that.
    encoder.finish(pending, out);
    return out;
}

// A table of sessions and their exact scripts. The choice between `tap` and `down` is the delicate
// part: a runner's tap begins in one frame and ends at the head of the next, so a touch may become
// a tap only if its recorded end falls exactly there. An end in the same frame, or behind another
// event of the next one, needs `down` and `up` to keep the order.
TEST(Recorder, EachKindOfInputBecomesTheLinesThatReplayIt) {
    const TouchPhase began = TouchPhase::Began, moved = TouchPhase::Moved, ended = TouchPhase::Ended;
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        std::vector<InputEvent> pending;
        std::string script;
    };
    const std::string step = "step 0.015625\n";
    // The held click shows the flip: view y 700, 650 and 600 become 68, 118 and 168, and its empty
    // third frame leaves a bare step. In the readings case the repeated 0.3 adds no line, the
    // frame with the accelerometer off adds none either, and `tilt off` appears once, at the first
    // frame that is on again without a reading. In the two-readings case the tilt follows the tap
    // although one reading came before it.
    const Case cases[] = {
        {"a key press: begins, and ends at the head of the next frame",
         {{{touch(began, 3000, 925, 693)}}, {{touch(ended, 3000, 925, 693)}}, {}},
         {},
         design::kTapFire + step + step + step},
        {"a click held over frames, moved, let go",
         {{{touch(began, 1000, 10.5f, 700)}}, {{touch(moved, 1000, 20, 650)}}, {}, {{touch(ended, 1000, 30, 600)}}},
         {},
         "down 10.5 68\n" + step + "move 20 118\n" + step + step + "up 30 168\n" + step},
        {"a click that begins and ends within one frame",
         {{{touch(began, 1000, 5, 5), touch(ended, 1000, 5, 5)}}},
         {},
         "down 5 763\nup 5 763\n" + step},
        {"a click whose end comes after another touch of the next frame is no tap",
         {{{touch(began, 1000, 5, 5)}}, {{touch(began, 3000, 9, 9), touch(ended, 1000, 5, 5)}}, {{touch(ended, 3000, 9, 9)}}},
         {},
         "down 5 763\n" + step + "tap 9 759\nup 5 763\n" + step + step},
        {"a tap while a touch is held",
         {{{touch(began, 1000, 5, 5)}}, {{touch(began, 3000, 9, 9)}}, {{touch(ended, 3000, 9, 9), touch(ended, 1000, 6, 6)}}},
         {},
         "down 5 763\n" + step + "tap 9 759\n" + step + "up 6 762\n" + step},
        {"a held touch cancelled (focus lost) is lifted far outside the window",
         {{{touch(began, 1000, 5, 5)}}, {{touch(TouchPhase::Cancelled, 1000, 5, 5), of(Kind::Background)}}},
         {},
         "down 5 763\n" + step + "up -100000 -100000  # cancelled\nbackground\n" + step},
        {"readings: written when they change, off when one is missing while the accelerometer is on",
         {{{reading(0.3, 0)}}, {{reading(0.3, 0)}}, {{reading(-0.25, 0.125)}}, {{}, false}, {{}, true}, {{}, true}},
         {},
         "tilt 0.3 0\n" + step + step + "tilt -0.25 0.125\n" + step + step + "tilt off\n" + step + step},
        {"two readings in a frame: the last one counts",
         {{{reading(0.1, 0.1), touch(began, 3000, 1, 1), reading(0.5, -0.5)}}, {{touch(ended, 3000, 1, 1)}}},
         {},
         "tap 1 767\ntilt 0.5 -0.5\n" + step + "tilt off\n" + step},
        {"the application's comings and goings and the boxes closed, in their order",
         {{{of(Kind::Dismiss), of(Kind::Background)}}, {{of(Kind::Foreground)}}},
         {of(Kind::Dismiss)},
         "dismiss\nbackground\n" + step + "foreground\n" + step + "dismiss\n"},
        {"input after the last frame: written without a step",
         {{}},
         {touch(began, 1000, 1, 2), of(Kind::Background)},
         step + "down 1 766\nbackground\n"},
    };
    // Each case gets a new encoder through encode(), so no held touch or tilt leaks from one row
    // into the next.
    for (const Case& c : cases) EXPECT_EQ(encode(c.frames, c.pending), c.script) << c.what;
}

// A script holds one touch at a time, so touch 2001, begun while 2000 is down, has no exact form.
// Its end is not at the head of the next frame either, because a move precedes it. The encoder
// keeps the start, (2, 768 - 2 = 766), and drops the move and the end, which leaves the third
// frame as a bare step. Touch 2000 is still down at the end, and finish() adds no `up` for it.
TEST(Recorder, ASecondTouchHeldAtOnceIsKeptAsATapAndSaidToBeInexact) {
    const std::string out = encode({{{touch(TouchPhase::Began, 2000, 1, 1)}},
                                    {{touch(TouchPhase::Began, 2001, 2, 2)}},
                                    {{touch(TouchPhase::Moved, 2001, 3, 3), touch(TouchPhase::Ended, 2001, 3, 3)}}});
    EXPECT_EQ(out,
              "down 1 767\nstep 0.015625\n# inexact: a second touch held at once; kept as a tap at its start\n"
              "tap 2 766\nstep 0.015625\nstep 0.015625\n");
}

// Frame lengths, points and readings come back from the text as the very same floats.
TEST(Recorder, NumbersComeBackBitForBit) {
    // These values have no short exact decimal, so a writer that rounds to a few digits would fail
    // the comparisons below.
    const float length = 0.0166712f;
    const engine::Vec2 at(333.3333f, 0.1f);
    host::ReplayEncoder encoder(768);
    std::string out;
    // This touch does not end, so it is written as `down`. Together with the reading and the
    // frame's length that makes the three commands expected below, in the order down, tilt, step.
    encoder.addFrame({touch(TouchPhase::Began, 1, at.x, at.y), reading(0.123456789012345, -1.0 / 3)}, length, true, out);
    encoder.finish({}, out);
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parseScript(out, "r", script, error)) << error << "\n"
                                                            << out;
    // Asserted, not expected, because the lines below index the commands and would read past the
    // end of a shorter list.
    ASSERT_EQ(script.commands.size(), 3u) << out;
    EXPECT_EQ(static_cast<float>(script.commands[0].x), at.x);
    // y is the hard one: the text holds 768 - 0.1f, and subtracting that from 768 again must land
    // on the same float. The text therefore needs enough digits for the difference, not just for
    // the original value.
    EXPECT_EQ(static_cast<float>(768 - script.commands[0].y), at.y) << "the runner's own way back to the view";
    EXPECT_EQ(script.commands[1].x, 0.123456789012345);
    EXPECT_EQ(script.commands[1].y, -1.0 / 3);
    EXPECT_EQ(script.commands[2].step, length);
    // Counts inputs like the second held touch of the test above; a single touch and a reading are
    // exact.
    EXPECT_EQ(encoder.inexactInputs(), 0);
}

// The recorder hears input where it enters the engine, and the snapshot (F9) is the text the
// file gets when the session ends there.
TEST(Recorder, HearsTheEngineAndItsSnapshotIsTheFinishedFile) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "pelagor-recorder-test.replay";
    {
        // The inner block ends the recorder's life before the notifyInput() call below, which
        // checks what its destruction leaves behind.
        host::Recorder recorder(768);
        std::string error;
        ASSERT_TRUE(recorder.openFile(file.string(), error)) << error;
        recorder.start("# header\n");
        engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
        // The recorder gets this touch although no frame of the director ever dispatches it:
        // queueing alone is enough to be heard. View y 668 is script y 768 - 668 = 100.
        events->queueTouches(engine::TouchPhase::Began, {{7, engine::Vec2(100, 668)}});
        // Closes the first frame over the input heard so far. The accelerometer is given as off,
        // so the missing readings produce no `tilt off` line.
        recorder.frame(0.02f, false);
        // The end is the first input of the second frame, which makes the pair a tap, written
        // before the first step.
        events->queueTouches(engine::TouchPhase::Ended, {{7, engine::Vec2(100, 668)}});
        // Opening a box leaves no line in the recording; closing it does, as `dismiss`, because
        // that is the player's act.
        engine::showMessageBox("text", "title");
        engine::dismissMessageBox();
        recorder.frame(0.03f, false);
        // Taken while the recording is still open. It has to complete the text in a copy, since
        // finish() must afterwards produce the same text and not a doubled ending.
        const std::string snapshot = recorder.snapshot();
        EXPECT_EQ(snapshot, "# header\ntap 100 100\nstep 0.02\ndismiss\nstep 0.03\n");
        ASSERT_TRUE(recorder.finish());
        std::ifstream in(file);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, snapshot);
        // The dispatcher belongs to the process-wide director and still holds the two queued
        // touches, which would otherwise reach a later test.
        events->clear();
    }
    engine::InputEvent none;
    engine::notifyInput(none);  // no observer is left behind
    std::filesystem::remove(file);
}

// ---- --replay -----------------------------------------------------------------------------------

std::string writeFile(const scenario::Scenario& game, const std::string& name, const std::string& text) {
    const std::string path = game.directory() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the path goes to another process.
    std::ofstream(path) << text;
    return path;
}

TEST(Replay, RunsHeadlessWithTheRecordedOptionsOnAThrowawayStore) {
    scenario::Scenario game;
    const std::string data = game.directory() + "/data";
    // Both variables point into the test's folder, so a replay that fell back to the player's
    // default store would create `data`, which is checked at the end.
    game.env("XDG_DATA_HOME", data).env("HOME", game.directory());
    const std::string recording = writeFile(game, "r.replay",
                                            "# pelagor " PELAGOR_TEST_VERSION
                                            " --window 800x600 --seed 9\n"
                                            "set InitFirst 1\nset CCC_Level 22\nset CCC_Bullet1 3\n"
                                            "step 0.02\nstep 0.25\nstep 0.001\nstate\n");
    const std::string trace = game.directory() + "/r.trace";
    const scenario::Run run = game.runRaw({"--replay", recording, "--trace", trace});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText, "");
    std::ifstream in(trace);
    const std::vector<scenario::Event> events =
        scenario::parseTrace(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // Keeps the last state event; the recording asks for one, after its three steps.
    const scenario::Event* state = nullptr;
    for (const scenario::Event& e : events)
        if (e.kind == "state") state = &e;
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->f, 3);
    // Each step is widened to double before it is added. Summing in float would round differently
    // from the clock, which adds up the recorded floats as doubles.
    EXPECT_DOUBLE_EQ(state->t, static_cast<double>(0.02f) + static_cast<double>(0.25f) + static_cast<double>(0.001f))
        << "t is the sum of the steps";
    for (const scenario::Event& e : events)
        EXPECT_FALSE(e.kind == "store" && e["key"].str() == "InitFirst") << "the set lines seeded the store, untraced";
    EXPECT_FALSE(std::filesystem::exists(data)) << "the player's data folder was touched";
    EXPECT_FALSE(std::filesystem::exists(game.storePath()));
}

TEST(Replay, AnAutoplayedSessionSaysSoAndStillReplays) {
    // The two headers differ only in the last argument, so the autoplay mark can come from nothing
    // else.
    const std::string plain = host::replayHeader(PELAGOR_TEST_VERSION, 800, 600, 9, {{"CCC_Level", 2}});
    const std::string autoplayed = host::replayHeader(PELAGOR_TEST_VERSION, 800, 600, 9, {{"CCC_Level", 2}}, true);
    EXPECT_EQ(plain.find("# autoplay"), std::string::npos);
    // The leading newline in the search requires the mark to start a line of its own, below the
    // header's first line, which has to remain the first.
    const std::size_t mark = autoplayed.find("\n# autoplay ");
    ASSERT_NE(mark, std::string::npos) << autoplayed;
    EXPECT_LT(mark, autoplayed.find("set CCC_Level 2\n")) << "the mark comes before the frames and the progress";

    scenario::Scenario game;
    const std::string recording = writeFile(game, "r.replay", autoplayed + "step 0.02\nstate\n");
    // The marked header is replayed as written, which shows that the reader accepts the additional
    // comment line.
    const scenario::Run run = game.runRaw({"--replay", recording, "--trace", game.directory() + "/r.trace"});
    EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
}

TEST(Replay, AFileThatIsNoRecordingExitsTwoNamingItsFirstLine) {
    scenario::Scenario game;
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"wait 1\n", ":1: expected a recording's first line '# pelagor VERSION --window WxH --seed N', got 'wait 1'"},
        {"# pelagor 1.0.0 --window 0x1 --seed 1\n", "(--window: expected"},
        {"# pelagor 1.0.0 --autoplay\n", "(only --window and --seed)"},
        {"# pelagor 1.0.0 --seed 1\nset Nope 1\n", "r.replay:2: expected a saved progress key"},
    };
    for (const Case& c : cases) {
        const std::string recording = writeFile(game, "r.replay", c.text);
        const scenario::Run run = game.runRaw({"--replay", recording});
        EXPECT_EQ(run.exitStatus, 2) << c.text;
        EXPECT_NE(run.stderrText.find(c.says), std::string::npos) << run.stderrText;
    }
    // A file that does not exist ends with the same status 2, but the message names the option, as
    // there is no line to point to.
    const scenario::Run missing = game.runRaw({"--replay", game.directory() + "/none.replay"});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_NE(missing.stderrText.find("--replay: cannot read"), std::string::npos) << missing.stderrText;
}

// Checked before the window opens, so it needs no display.
TEST(Replay, ARecordFileThatCannotBeWrittenExitsTwo) {
    scenario::Scenario game;
    // The store's path is given explicitly so that the last check can tell whether the run got as
    // far as creating it.
    const scenario::Run run = game.runRaw({"--record", game.directory() + "/no/such/folder/s.replay", "--store", game.storePath()});
    EXPECT_EQ(run.exitStatus, 2) << run.stderrText;
    EXPECT_NE(run.stderrText.find("pelagor: --record: cannot open '"), std::string::npos) << run.stderrText;
    EXPECT_FALSE(std::filesystem::exists(game.storePath())) << "nothing else was touched";
}

// An output over an input would destroy it: refused before anything is opened, the file intact.
TEST(Replay, ARecordingOrItsReplaysTraceNeverGoesOverAnotherFile) {
    scenario::Scenario game;
    const std::string script = writeFile(game, "s.script", "wait 1\n");
    const std::string trace = writeFile(game, "t.trace", "keep\n");
    const std::string recording = writeFile(game, "r.replay", "# pelagor " PELAGOR_TEST_VERSION " --seed 1\nstep 0.01\n");
    struct Case {
        std::vector<std::string> args;
        std::string file, says;
    };
    // Each row names one file twice, as output and as another option's file. The first spells the
    // trace with `/./`, so comparing the paths as plain text would miss it.
    const Case cases[] = {
        {{"--record", trace, "--trace", game.directory() + "/./t.trace", "--store", game.storePath()}, trace, "--record '" + trace + "' is the same file as --trace"},
        {{"--record", script, "--script", script, "--store", game.storePath()}, script, "--record '" + script + "' is the same file as --script"},
        {{"--record", recording, "--store", recording}, recording, "--record '" + recording + "' is the same file as --store"},
        {{"--replay", recording, "--trace", recording}, recording, "--trace '" + recording + "' is the same file as --replay"},
    };
    for (const Case& c : cases) {
        // Read before the run, because an output opened for writing would already have emptied the
        // file by the time of the second read.
        const std::string before = [&] {
            std::ifstream in(c.file);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }();
        const scenario::Run run = game.runRaw(c.args);
        EXPECT_EQ(run.exitStatus, 2) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.says), std::string::npos) << run.stderrText;
        std::ifstream in(c.file);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before) << c.says;
    }
}

// `set` in an ordinary script starts the run from that progress: level 22 opens the infinite hunt.
TEST(Replay, SetLinesStartAScriptFromTheirProgress) {
    scenario::Scenario game;
    // The `set` lines come before anything that takes time, so the first screen already starts
    // from level 22. The waits give the screens time to take the taps that follow.
    const scenario::Run run = game.run("set InitFirst 1\nset CCC_Level 22\nwait 1.5\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun +
                                       "wait 0.5\nstate\n");
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    ASSERT_NE(run.last("state"), nullptr) << run.describe();
    EXPECT_EQ((*run.last("state"))["screen"].str(), "Screen22");
    // Here the progress does end up in the scenario's store, unlike in a replay, which leaves that
    // file uncreated.
    EXPECT_EQ(game.storeValue("CCC_Level"), 22);
}

}  // namespace
