// The runner in-process, on a demo application instead of the game: start-up, the script's
// commands, the trace's clock and kinds, and a clean shutdown (each test runs the whole host).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "host/headless/HeadlessPlatform.h"
#include "host/run/Runner.h"
#include "tests/support/Scenario.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

// ---- The demo application ---------------------------------------------------------------------
// One screen that logs what reaches it: "demo: began ID X Y VX VY" (GL and view location) for
// each touch, moved/ended alike, "demo: accel X Y Z" per reading, "demo: tick" every second,
// and one random draw per touch that begins. A touch beginning left of x = 10 shows a message
// box; one between 10 and 20 switches the device accelerometer off; one between 20 and 30 uses
// every traced service once (sound, music, store); one right of x = 1000 slides a fresh demo
// scene in from the left. With `logFrames` on, the per-frame timer logs "demo: frame".
bool logFrames = false;

class DemoScreen : public engine::Layer {
public:
    // Construction is in two steps: the constructor cannot report failure, so init() does. On
    // success autorelease() gives up this function's hold and the parent's addChild() takes over;
    // on failure the object is released at once and the caller gets nullptr.
    static DemoScreen* create() {
        auto* screen = new DemoScreen();
        if (screen->init()) {
            screen->autorelease();
            return screen;
        }
        screen->release();
        return nullptr;
    }
    const char* typeName() const override { return "DemoScreen"; }

    // The base class comes first, since the listener and the timers below are attached to this
    // layer.
    bool init() override {
        if (!Layer::init()) return false;
        auto* touches = engine::EventListenerTouchAllAtOnce::create();
        // The branches form a ladder, so a touch triggers one action at most: x = 5 opens a box,
        // 15 turns the accelerometer off, 25 uses the services, 1010 slides a scene in. The bounds
        // are exclusive, so x = 30 does nothing beyond the log and the draw. Tests choose their
        // tap points by this.
        touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& ts, engine::Event*) {
            for (engine::Touch* t : ts) {
                report("began", t);
                ++taps_;
                // Drawn before the branches, so the number of draws equals the number of touches
                // begun, whatever else they do. The value in the log is what makes the seed
                // visible in a trace.
                engine::logLine("demo: random %u", engine::random32());
                if (t->location().x < 10) engine::showMessageBox("Hello", "Demo");
                else if (t->location().x < 20)
                    engine::Device::setAccelerometerEnabled(false);
                else if (t->location().x < 30)
                    useServices();
                else if (t->location().x > 1000)
                    slideIn();
            }
        };
        touches->onTouchesMoved = [](const std::vector<engine::Touch*>& ts, engine::Event*) {
            for (engine::Touch* t : ts) report("moved", t);
        };
        touches->onTouchesEnded = [](const std::vector<engine::Touch*>& ts, engine::Event*) {
            for (engine::Touch* t : ts) report("ended", t);
        };
        // Registration ties the listener to this node, so the `this` captured above is used on
        // behalf of the layer the listener belongs to.
        engine::Director::getInstance()->eventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
        setAccelerometerEnabled(true);
        // The last argument is the interval in seconds; the "frame" timer below has none and runs
        // with each frame of the director.
        schedule(
            "tick", [](float) { engine::logLine("demo: tick"); }, 1.0f);
        schedule("frame", [this](float) {
            // Counted whether or not logging is on. writeState() reports the count, and the
            // background test uses it to see that the director stood still.
            ++frames_;
            if (logFrames) engine::logLine("demo: frame");
        });
        return true;
    }

    void onAcceleration(engine::Acceleration* a, engine::Event*) override {
        // %g drops trailing zeros, so a tilt of 0.5 -0.25 reads "0.5 -0.25 0", the text the tilt
        // test looks for.
        engine::logLine("demo: accel %g %g %g", a->x, a->y, a->z);
    }

    // Becomes the `members` object of a `state` event. The counts belong to this screen, so a
    // scene that slid in starts again from zero, whereas `boxes` is asked of the engine.
    void writeState(engine::StateWriter& out) const override {
        out.beginObject();
        out.field("taps", taps_);
        out.field("frames", frames_);
        out.field("boxes", static_cast<int>(engine::messageBoxCount()));
        out.endObject();
    }

private:
    // The new scene holds a second DemoScreen, with its own listener and timers. The trace names
    // this transition "move-in-left".
    static void slideIn() {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(DemoScreen::create());
        engine::Director::getInstance()->replaceScene(engine::TransitionMoveInL::create(0.5f, scene));
    }
    // The order and the values are part of the tests: the store events are looked up by position
    // (0 the bool, 1 the int, 2 the flush), and the first music event must be the one that plays.
    // 0.5, -1 and 0.25 are exact in binary, so the trace prints them just as they stand here.
    static void useServices() {
        engine::AudioEngine& audio = engine::AudioEngine::instance();
        audio.playEffect("shot.mp3", true, 0.5f, -1, 0.25f);
        audio.stopAllEffects();
        audio.playBackgroundMusic("theme.mp3", true);
        audio.pauseBackgroundMusic();
        audio.resumeBackgroundMusic();
        engine::store().setBool("SoundOn", false);
        engine::store().setInt("CCC_Level", 7);
        engine::store().flush();
    }
    // Static, so the moved and ended handlers can call it without capturing the screen. The tests
    // compare the whole line, which makes the format and the order of the fields binding: phase,
    // id, GL point, view point.
    static void report(const char* phase, const engine::Touch* t) {
        const engine::Vec2 gl = t->location();
        const engine::Vec2 view = t->locationInView();
        engine::logLine("demo: %s %d %g %g %g %g", phase, t->id(), gl.x, gl.y, view.x, view.y);
    }
    int taps_ = 0;
    int frames_ = 0;
};

class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director* director = engine::Director::getInstance();
        // A view that is already there is kept; otherwise one is made, and its size comes from the
        // run's window options, as the "launched" line shows.
        if (!director->openGLView()) director->setOpenGLView(engine::GLView::create("Demo"));
        engine::Device::setAccelerometerEnabled(true);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(DemoScreen::create());
        // This only sets the scene up. The line logged below carries frame 0, while the trace
        // reports the scene as started in frame 1.
        director->runWithScene(scene);
        const engine::Size win = director->winSize();
        engine::logLine("demo: launched %gx%g", win.width, win.height);
        return true;
    }
    void applicationDidEnterBackground() override {
        // From here on the director runs no frames until startAnimation(), although the host's
        // clock goes on counting.
        engine::Director::getInstance()->stopAnimation();
        engine::logLine("demo: background");
    }
    void applicationWillEnterForeground() override {
        engine::Director::getInstance()->startAnimation();
        engine::logLine("demo: foreground");
    }
};

// ---- Running it ---------------------------------------------------------------------------------
struct DemoRun {
    // Stays -1 until the host has returned, a value that no test accepts as an exit status.
    int status = -1;
    std::string traceText;
    std::vector<scenario::Event> events;
    std::vector<std::string> traceErrors;

    // The pointers lead into `events`, so they hold as long as this DemoRun lives and its list is
    // left alone. rfind(prefix, 0) can match at position 0 only, which makes it a test for a
    // beginning.
    std::vector<const scenario::Event*> logs(const std::string& prefix) const {
        std::vector<const scenario::Event*> found;
        for (const scenario::Event& e : events)
            if (e.kind == "log" && e["text"].str().rfind(prefix, 0) == 0) found.push_back(&e);
        return found;
    }
    // Needs the whole text to be equal, and returns the first such line or nullptr. Tests assert
    // on the pointer before they read its frame.
    const scenario::Event* log(const std::string& text) const {
        for (const scenario::Event& e : events)
            if (e.kind == "log" && e["text"].str() == text) return &e;
        return nullptr;
    }
    std::vector<const scenario::Event*> all(const std::string& kind) const {
        std::vector<const scenario::Event*> found;
        for (const scenario::Event& e : events)
            if (e.kind == kind) found.push_back(&e);
        return found;
    }
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the unique name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/pelagor-runner-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // Removes the scripts, traces, stores and screenshots of the test with the folder, also after
    // a failed assertion.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the demo headless with exactly these options; returns the exit status.
    static int runDemo(host::HostOptions options) {
        options.headless = true;
        host::RunSetup setup;
        // The host gets a factory instead of an object, so the application is created within the
        // run, when the host asks for it.
        setup.makeApplication = [] { return std::make_unique<DemoApp>(); };
        setup.startJava = false;
        setup.assetDir = PELAGOR_ASSET_DIR;
        // Declared here so that it outlives the run that borrows it. Each run gets a platform of
        // its own.
        host::HeadlessPlatform platform;
        return host::runGame(options, platform, setup);
    }

    // Writes `text` as the script of the next run and returns its path.
    std::string writeScript(const char* text) const {
        // The name is fixed, so a second run in the same test overwrites the script of the first.
        // The bad-script test expects this path in its message.
        const std::string path = dir_ + "/demo.script";
        std::ofstream(path) << text;
        return path;
    }

    // Runs the demo on `script` (nullptr: no script) with a fresh trace and store in the
    // test's folder.
    DemoRun run(const char* script, host::HostOptions options = {}) {
        if (script) options.scriptPath = writeScript(script);
        // Set unconditionally, so a trace path chosen by the caller is lost. A test of the path
        // itself calls runDemo() directly, as ATraceThatCannotBeWrittenIsABadValue does.
        options.tracePath = dir_ + "/demo.trace";
        // A store path or a seed from the caller is kept. The fixed seed otherwise makes the
        // random draws the same from run to run.
        if (options.storePath.empty()) options.storePath = dir_ + "/store.db";
        if (!options.seed) options.seed = 3;
        DemoRun result;
        result.status = runDemo(options);
        // If the host stopped before it opened the trace, the file is missing: the text stays
        // empty and so does the list of events, without an error here.
        std::ifstream in(options.tracePath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        result.traceText = text.str();
        // Lines that do not parse are collected in `traceErrors` rather than failing the run, so
        // that a test can check for them itself.
        result.events = scenario::parseTrace(result.traceText, &result.traceErrors);
        return result;
    }

    std::string dir_;
    // The runner copies its log to stderr when PELAGOR_LOG=1; these tests read its stderr as
    // it is by default.
    const test_support::ScopedEnv env_{{"PELAGOR_LOG", std::nullopt}};
};

// The script takes a state at three moments: before any frame (0), after one (1), and after half a
// second more, which at 60 frames a second is 30 frames (1 + 30 = 31).
TEST_F(RunnerTest, EveryLineHasTheClockAndTheFirstSceneAndStatesAreTraced) {
    host::HostOptions options;
    options.windowWidth = 800;
    options.windowHeight = 600;
    const DemoRun r = run("state\nframes 1\nstate\nwait 0.5\nstate\n", options);
    ASSERT_EQ(r.status, 0);
    // front() on an empty list would be undefined, but the message after << is evaluated only when
    // the expectation fails, and then there is an error to show.
    EXPECT_TRUE(r.traceErrors.empty()) << r.traceErrors.front();
    // The clock is derived from the frame number, not measured, so it holds for each event: frame
    // 31 is at 31/60 s.
    for (const scenario::Event& e : r.events) EXPECT_DOUBLE_EQ(e.t, e.f / 60.0) << e.fields.dump();

    ASSERT_NE(r.log("demo: launched 800x600"), nullptr) << "--window sets the view's size";
    EXPECT_EQ(r.log("demo: launched 800x600")->f, 0);

    const auto scenes = r.all("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]->f, 1) << "the first scene starts in the first frame";
    EXPECT_EQ((*scenes[0])["screen"].str(), "DemoScreen");
    EXPECT_EQ((*scenes[0])["transition"].str(), "none");

    const auto states = r.all("state");
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0]->f, 0);
    EXPECT_TRUE((*states[0])["screen"].isNull()) << "no scene runs before the first frame";
    EXPECT_TRUE((*states[0])["members"].isNull());
    // The first state is left out because it was taken before a scene ran, and its screen and
    // members are null.
    for (const scenario::Event* s : {states[1], states[2]}) {
        EXPECT_EQ((*s)["screen"].str(), "DemoScreen");
        EXPECT_TRUE((*s)["paused"].isBool());
        EXPECT_FALSE((*s)["paused"].boolean());
        EXPECT_TRUE((*s)["shared"].isObject());
        EXPECT_TRUE((*s)["members"]["taps"].isNumber()) << s->fields.dump();
    }
    EXPECT_EQ(states[1]->f, 1);
    EXPECT_EQ(states[2]->f, 31);
    EXPECT_DOUBLE_EQ(states[2]->t, 31 / 60.0);
}

// Each kind of the trace with its fields, as the file has them: booleans as true/false,
// numbers as numbers, and no field beyond the clock and the kind's own.
TEST_F(RunnerTest, EveryKindCarriesItsFieldsWithTheirJsonTypes) {
    // All three taps begin in frame 2. The one at 25 uses the services, the one at 1010 starts the
    // slide, and the one at 5 opens the box, so one short run yields each kind in the table below.
    const DemoRun r = run("frames 1\ntap 25 25\ntap 1010 25\ntap 5 5\nframes 1\nstate\n");
    ASSERT_EQ(r.status, 0);
    using Type = scenario::Json::Type;
    struct Field {
        const char* name;
        Type type;
    };
    struct Case {
        const char* kind;
        std::size_t index;  // which event of the kind
        std::vector<Field> fields;
    };
    // The index picks among events of the same kind. The three store rows are the bool, the int
    // and the flush from useServices(), and the flush carries no key or value.
    const Case cases[] = {
        {"log", 0, {{"text", Type::String}}},
        {"effect", 0, {{"file", Type::String}, {"loop", Type::Bool}, {"pitch", Type::Number}, {"pan", Type::Number}, {"gain", Type::Number}}},
        {"effects-stopped", 0, {}},
        {"music", 0, {{"op", Type::String}, {"file", Type::String}, {"loop", Type::Bool}}},
        {"store", 0, {{"op", Type::String}, {"key", Type::String}, {"value", Type::Bool}}},
        {"store", 1, {{"op", Type::String}, {"key", Type::String}, {"value", Type::Number}}},
        {"store", 2, {{"op", Type::String}}},
        {"messagebox", 0, {{"title", Type::String}, {"text", Type::String}}},
        {"scene", 0, {{"screen", Type::String}, {"transition", Type::String}}},
        {"state", 0, {{"screen", Type::String}, {"paused", Type::Bool}, {"shared", Type::Object}, {"members", Type::Object}}},
    };
    for (const Case& c : cases) {
        const auto events = r.all(c.kind);
        // Guards the index used next, and prints the whole trace if a kind is missing.
        ASSERT_GT(events.size(), c.index) << c.kind << "\n"
                                          << r.traceText;
        const scenario::Json& line = events[c.index]->fields;
        // The three common fields plus the listed ones must add up to the line's size, so a field
        // added to the trace fails here. An effect line has 3 + 5 = 8.
        EXPECT_EQ(line.size(), 3 + c.fields.size()) << line.dump();
        EXPECT_EQ(line.members()[0].first, "t") << line.dump();
        EXPECT_EQ(line.members()[1].first, "f") << line.dump();
        EXPECT_EQ(line.members()[2].first, "kind") << line.dump();
        for (const Field& f : c.fields) EXPECT_EQ(line[f.name].type(), f.type) << f.name << " in " << line.dump();
    }
    // Searched in the raw text, because the order of the fields, the spelling of the numbers and
    // the closing brace are not covered by the type checks above.
    EXPECT_NE(r.traceText.find("\"effect\",\"file\":\"shot.mp3\",\"loop\":true,\"pitch\":0.5,\"pan\":-1,\"gain\":0.25}"),
              std::string::npos)
        << r.traceText;
    EXPECT_NE(r.traceText.find("\"key\":\"SoundOn\",\"value\":false}"), std::string::npos) << r.traceText;
    const auto scenes = r.all("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ((*scenes[1])["transition"].str(), "move-in-left");
    EXPECT_EQ(scenes[1]->f, 2) << "written when the slide starts";
}

TEST_F(RunnerTest, ATapBeginsAndEndsAFrameApartAtTheWindowPoint) {
    host::HostOptions options;
    options.windowWidth = 800;
    options.windowHeight = 600;
    // One frame goes by first, so that the scene is running and its listener can hear the tap. The
    // tap then begins in frame 2 and ends in frame 3, which is why two more frames follow.
    const DemoRun r = run("frames 1\ntap 100 200\nframes 2\n", options);
    ASSERT_EQ(r.status, 0);
    // Window point (100, 200) from the bottom left is view (100, 400) from the top left.
    const scenario::Event* began = r.log("demo: began 0 100 200 100 400");
    const scenario::Event* ended = r.log("demo: ended 0 100 200 100 400");
    ASSERT_NE(began, nullptr) << r.traceText;
    ASSERT_NE(ended, nullptr) << r.traceText;
    EXPECT_EQ(began->f, 2);
    EXPECT_EQ(ended->f, 3);
}

// Cuts after the given number of words, so "began 0 30 30 30 738" with 3 gives "began 0 30". After
// the first round the search starts one past the last space, or it would find that space again.
// With too few words find() gives npos, the loop stops, and substr() returns the whole text.
std::string firstWords(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find(' ', end + (i ? 1 : 0));
    return text.substr(0, end);
}

// The held touch has id 0, so the tap made meanwhile must get another, 1. Its x of 30 is just
// outside the range that uses the services, so the touches cause nothing but log lines.
TEST_F(RunnerTest, TheHeldTouchAndATapHaveTheirOwnIds) {
    const DemoRun r = run("frames 1\ndown 30 30\ntap 40 40\nframes 1\nmove 50 50\nframes 1\nup 60 60\nframes 1\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> touches;
    for (const scenario::Event* e : r.logs("demo: ")) {
        const std::string& text = (*e)["text"].str();
        // Leaves out the demo's other lines, such as the random draws and the ticks. Six
        // characters are cut off below, the length of "demo: ".
        if (text.find("began") != std::string::npos || text.find("moved") != std::string::npos ||
            text.find("ended") != std::string::npos)
            touches.push_back(std::to_string(e->f) + " " + firstWords(text.substr(6), 3));
    }
    // Frame 3 fixes an order as well: the tap begun in frame 2 ends before the `move` line of the
    // script takes effect.
    const std::vector<std::string> expected = {"2 began 0 30", "2 began 1 40", "3 ended 1 40", "3 moved 0 50",
                                               "4 ended 0 60"};
    EXPECT_EQ(touches, expected) << r.traceText;
}

TEST_F(RunnerTest, TiltGivesOneReadingPerFrameWhileTheAccelerometerIsOn) {
    // Counted through: frame 1 passes, the first tilt covers 2 to 4, `tilt off` covers 5 and 6,
    // and the second tilt covers 7 and 8. The tap then begins in frame 9 and turns the
    // accelerometer off while the tilt is still set.
    const DemoRun r = run(
        "frames 1\n"
        "tilt 0.5 -0.25\n"
        "frames 3\n"
        "tilt off\n"
        "frames 2\n"
        "tilt 1 2\n"
        "frames 2\n"
        "tap 15 15\n"  // switches the device accelerometer off
        "frames 4\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::int64_t> firstFrames, secondFrames;
    for (const scenario::Event* e : r.logs("demo: accel 0.5 -0.25 0")) firstFrames.push_back(e->f);
    for (const scenario::Event* e : r.logs("demo: accel 1 2 0")) secondFrames.push_back(e->f);
    EXPECT_EQ(firstFrames, (std::vector<std::int64_t>{2, 3, 4}));
    // Asserted before the two elements are read.
    ASSERT_GE(secondFrames.size(), 2u);
    EXPECT_EQ(secondFrames[0], 7);
    EXPECT_EQ(secondFrames[1], 8);
    // Frame 9 itself may still have a reading, depending on whether it comes before the tap in
    // that frame; frames 10 to 12 may not.
    EXPECT_LE(secondFrames.back(), 9) << "no readings once the accelerometer is off";
}

TEST_F(RunnerTest, BackgroundAndForegroundCallTheHooksAndTheClockGoesOn) {
    // The clock is at 1 when the application goes to the background, and a second of 60 frames
    // brings it to 61. The foreground hook runs at that same frame, and one more frame gives 62.
    const DemoRun r = run("frames 1\nbackground\nwait 1\nstate\nforeground\nframes 1\nstate\n");
    ASSERT_EQ(r.status, 0);
    const scenario::Event* background = r.log("demo: background");
    const scenario::Event* foreground = r.log("demo: foreground");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(foreground, nullptr);
    EXPECT_EQ(background->f, 1);
    EXPECT_EQ(foreground->f, 61);
    const auto states = r.all("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]->f, 61);
    EXPECT_EQ(states[1]->f, 62);
    // The director ran no frame while stopped: the demo's per-frame timer saw almost nothing.
    EXPECT_LE((*states[1])["members"]["frames"].num(), 3) << states[1]->fields.dump();
}

TEST_F(RunnerTest, DismissClosesTheBoxOrSaysThereIsNone) {
    // The first `dismiss` finds nothing to close. The tap at 5 opens a box in frame 2, and the
    // second `dismiss` closes it without a frame in between, so both states carry the same clock
    // and differ in `boxes`.
    const DemoRun r = run("frames 1\ndismiss\ntap 5 5\nframes 1\nstate\ndismiss\nstate\n");
    ASSERT_EQ(r.status, 0);
    const scenario::Event* none = r.log("host: dismiss: no message box is showing");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->f, 1);
    // One line in total: the `dismiss` that did close a box must not log anything.
    EXPECT_EQ(r.logs("host: dismiss").size(), 1u);
    const auto states = r.all("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ((*states[0])["members"]["boxes"].num(), 1);
    EXPECT_EQ((*states[1])["members"]["boxes"].num(), 0);
}

TEST_F(RunnerTest, ScreenshotWritesAPngAndNamesTheFileItCannotWrite) {
    const std::string shot = dir_ + "/shot.png";
    // The frame and the state after the two screenshots show that the script goes on past the one
    // that fails.
    const std::string script = "frames 2\nscreenshot " + shot + "\nscreenshot /nonexistent/folder/x.png\nframes 1\nstate\n";
    const DemoRun r = run(script.c_str());
    ASSERT_EQ(r.status, 0) << "a screenshot that fails does not end the run";
    EXPECT_EQ(r.all("state").size(), 1u);
    std::ifstream png(shot, std::ios::binary);
    // Zeroed, so that if the file is missing or too short the comparison below fails cleanly
    // instead of reading leftover bytes. A PNG file has the letters "PNG" in its second to fourth
    // bytes, hence the offset of 1.
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << r.traceText;
    // The path that could be written must not be in the log; the other must be there once,
    // followed by a reason.
    EXPECT_EQ(r.logs("host: screenshot '" + shot).size(), 0u) << r.traceText;
    EXPECT_EQ(r.logs("host: screenshot '/nonexistent/folder/x.png': ").size(), 1u) << r.traceText;
}

TEST_F(RunnerTest, QuitEndsTheRunAtOnce) {
    // The state after `quit` would be traced at the same frame, so its absence shows that the
    // script stops there and not at the next frame.
    const DemoRun r = run("frames 2\nquit\nstate\nframes 5\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.all("state").empty());
    ASSERT_FALSE(r.events.empty());
    EXPECT_LE(r.events.back().f, 2);
}

TEST_F(RunnerTest, TheScriptsEndEndsTheRunWithoutAnotherFrame) {
    // A second is 60 frames, and the state is the last line of the script. If the host ran one
    // more frame before it ended, an event with a higher number could follow.
    const DemoRun r = run("wait 1\nstate\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back().kind, "state");
    EXPECT_EQ(r.events.back().f, 60);
}

TEST_F(RunnerTest, HeadlessWithoutAScriptRunsSixtySecondsOfGameTime) {
    // The flag is global and is reset directly after the run, ahead of the assertions, because a
    // failing ASSERT leaves the function and would keep the logging on for later tests.
    logFrames = true;
    const DemoRun r = run(nullptr);
    logFrames = false;
    ASSERT_EQ(r.status, 0);
    const auto frames = r.logs("demo: frame");
    ASSERT_FALSE(frames.empty());
    // 60 s at 60 frames a second are 3600 frames. The demo logs a line in each, so the last one
    // shows where the run ended.
    EXPECT_EQ(frames.back()->f, 3600);
    EXPECT_DOUBLE_EQ(frames.back()->t, 60.0);
    EXPECT_EQ(r.events.back().f, 3600) << "nothing runs after the 3600th frame";
}

TEST_F(RunnerTest, TheSameScriptAndSeedGiveTheSameTrace) {
    // Mixes taps, a tilt, a held touch and a stay in the background, so that each has a chance to
    // disturb the order. No touch falls in the ranges that write to the store or change the scene.
    const char* script =
        "wait 0.5\ntap 100 100\nwait 0.25\ntap 200 300\ntilt 0.1 0.2\nframes 3\ndown 50 60\nframes 2\nup 50 60\n"
        "background\nwait 0.5\nforeground\nwait 1\nstate\n";
    host::HostOptions options;
    options.seed = 42;
    const DemoRun a = run(script, options);
    // Uses the same folder and overwrites the first run's files; the comparison works on the text
    // that run() has already read into memory.
    const DemoRun b = run(script, options);
    ASSERT_EQ(a.status, 0);
    // Without any draw in the trace, the comparison with another seed below would have nothing to
    // differ in.
    EXPECT_FALSE(a.logs("demo: random").empty());
    EXPECT_EQ(a.traceText, b.traceText);
    options.seed = 43;
    const DemoRun c = run(script, options);
    EXPECT_NE(a.traceText, c.traceText) << "the seed drives the random draws";
}

TEST_F(RunnerTest, ABadScriptStopsBeforeTheTraceAndTheStore) {
    host::HostOptions options;
    // In a folder that does not exist, so even creating the folder for the store would be noticed.
    options.storePath = dir_ + "/untouched/store.db";
    testing::internal::CaptureStderr();
    // The first line is valid and the second lacks its y. The error still comes before any effect,
    // so the script is parsed as a whole before the run begins.
    const DemoRun r = run("wait 1\ntap 1\n", options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(err, "pelagor: " + dir_ + "/demo.script:2: expected the y of the tap in window pixels (a decimal), got the end of the line\n");
    EXPECT_FALSE(fs::exists(dir_ + "/untouched"));
    EXPECT_FALSE(fs::exists(dir_ + "/demo.trace"));
}

TEST_F(RunnerTest, ATraceThatCannotBeWrittenIsABadValue) {
    host::HostOptions options;
    // Goes to runDemo() directly, because run() would put its own trace path in place of this one.
    options.tracePath = dir_ + "/no/such/folder/t.trace";
    options.storePath = dir_ + "/store.db";
    testing::internal::CaptureStderr();
    EXPECT_EQ(runDemo(options), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("pelagor: --trace: cannot open '" + options.tracePath + "' for writing: No such file or directory"),
              std::string::npos)
        << err;
    // The trace is opened before the store, so a bad trace path leaves no new store behind.
    EXPECT_FALSE(fs::exists(options.storePath));
}

TEST_F(RunnerTest, AStoreThatCannotBeOpenedIsReplacedByMemory) {
    host::HostOptions options;
    options.storePath = dir_ + "/not-a-store.db";
    // The stream is a temporary, so the file is complete and closed before the host tries to open
    // it as a store.
    std::ofstream(options.storePath) << "this is not a database, and it must stay as it is";
    testing::internal::CaptureStderr();
    const DemoRun r = run("frames 1\n", options);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(err.find("pelagor: host: cannot open the store '" + options.storePath + "'"), std::string::npos) << err;
    // The message goes to two places: stderr, for whoever started the run, and the trace as a log
    // event. The run itself continues and ends with status 0.
    EXPECT_FALSE(r.logs("host: cannot open the store").empty());
    std::ifstream in(options.storePath);
    std::string content;
    // The file was written without a newline, so this one line is its whole content.
    std::getline(in, content);
    EXPECT_EQ(content, "this is not a database, and it must stay as it is");
}

}  // namespace
