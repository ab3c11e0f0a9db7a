#pragma once
// In-process fixture for the hunt screens and the result screen: a fresh director with a
// window of the asked size, the real image decoder and fonts (so sizes, and with them the
// fire button, the bullet box and the hit zone, are the asset pack's), a memory store, a
// seeded random source, and a capture of everything the engine traces (effects, store
// writes, message boxes) and logs. Frames are stepped at exactly 1/60 s.
//
//     HuntTest t;  (a TEST_F fixture)
//     Screen1* hunt = open<Screen1>(1);   // LevelNo 1, the screen as the running scene
//     stepSeconds(1.0);
//     EXPECT_EQ(hunt->TimeLabel->string(), "00:30");

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/Trace.h"
#include "engine/Audio.h"
#include "game/app/GameValues.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/support/DesignPoints.h"
#include "tests/support/Scenario.h"

namespace hunt_test {

struct Traced {
    std::string kind;
    scenario::Json fields;
    std::uint64_t frame;
};

class Capture : public engine::TraceSink {
public:
    void record(std::string_view kind, const std::string& fields) override {
        Traced t{std::string(kind), {}, engine::Director::getInstance()->frameIndex()};
        std::string error;
        scenario::Json::parse("{" + fields + "}", t.fields, error);
        std::string entry(kind);
        for (const char* name : {"file", "key", "text"})
            if (t.fields.has(name)) {
                entry += ":" + t.fields[name].str();
                break;
            }
        timeline.push_back(std::move(entry));
        events.push_back(std::move(t));
    }
    std::vector<Traced> events;
    // Trace events and log lines in the order they happened: "effect:<file>",
    // "effects-stopped", "store:<key>", "messagebox:<text>", "log:<line>".
    std::vector<std::string> timeline;
};

class HuntTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override { start(1024, 768); }

    void start(float width, float height, std::uint64_t seed = 1) {
        engine::resetForNextRun(engine::Backends::Null);
        engine::Director* director = engine::Director::getInstance();
        engine::GLView::setDefaultFrameSize(engine::Size(width, height));
        director->setOpenGLView(engine::GLView::create("hunt test"));
        director->openGLView()->setFrameSize(engine::Size(width, height));
        static std::shared_ptr<engine::ImageDecoder> images = sdl::createImageDecoder();
        static std::shared_ptr<engine::FontBackend> fonts = sdl::createFontBackend();
        engine::PlatformBackends backends;
        backends.images = images;
        backends.fonts = fonts;
        engine::installPlatform(backends);
        engine::setResourceRoot(PELAGOR_ASSET_DIR);
        store = std::make_shared<engine::MemoryStore>();
        engine::installStore(store);
        engine::seedRandom(seed);
        ResetSharedValues();
        capture.events.clear();
        capture.timeline.clear();
        engine::setTraceSink(&capture);
        scenesStarted.clear();
        director->setSceneStartedListener([this](engine::Scene* scene, bool withTransition) {
            engine::Scene* shown = scene;
            if (withTransition)
                if (auto* move = dynamic_cast<engine::TransitionMoveInL*>(scene)) shown = move->incoming();
            scenesStarted.push_back(shown && shown->screen() ? shown->screen()->typeName() : "");
        });
        logs.clear();
        if (sink_ < 0)
            sink_ = engine::addLogSink([this](std::string_view line) {
                logs.emplace_back(line);
                capture.timeline.push_back("log:" + std::string(line));
            });
    }

    void TearDown() override {
        engine::resetForNextRun(engine::Backends::Null);
        engine::setTraceSink(nullptr);
        if (sink_ >= 0) engine::removeLogSink(sink_);
        sink_ = -1;
    }

    // Builds the screen for `level` and makes it the running scene (it enters in the next frame).
    template <class Screen>
    Screen* open(int level) {
        LevelNo = level;
        Screen* screen = Screen::create();
        EXPECT_NE(screen, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        engine::Director* director = engine::Director::getInstance();
        if (director->runningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        return screen;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }
    void stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds * 60))); }

    // A touch that begins at `gl` (window pixels, origin bottom left) in the next frame.
    void touchDown(engine::Vec2 gl, int id = 1) {
        engine::Director* director = engine::Director::getInstance();
        director->eventDispatcher()->queueTouches(engine::TouchPhase::Began, {{id, director->convertToUI(gl)}});
    }
    void touchUp(engine::Vec2 gl, int id = 1) {
        engine::Director* director = engine::Director::getInstance();
        director->eventDispatcher()->queueTouches(engine::TouchPhase::Ended, {{id, director->convertToUI(gl)}});
    }
    // Down in one frame, up in the next.
    void tap(engine::Vec2 gl) {
        touchDown(gl);
        step();
        touchUp(gl);
        step();
    }
    void tilt(double x, double y) {
        engine::Acceleration reading;
        reading.x = x;
        reading.y = y;
        engine::Director::getInstance()->eventDispatcher()->queueAcceleration(reading);
    }

    engine::Scene* running() const { return engine::Director::getInstance()->runningScene(); }
    const char* runningScreen() const {
        engine::Scene* scene = running();
        return scene && scene->screen() ? scene->screen()->typeName() : "";
    }

    // Effects played so far, in order.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const Traced& t : capture.events)
            if (t.kind == "effect") out.push_back(t.fields["file"].str());
        return out;
    }
    bool played(const std::string& file) const {
        for (const std::string& e : effects())
            if (e == file) return true;
        return false;
    }
    std::size_t storeWrites() const {
        std::size_t n = 0;
        for (const Traced& t : capture.events)
            if (t.kind == "store" && t.fields["op"].str() == "set") ++n;
        return n;
    }
    bool loggedLine(const std::string& line) const {
        for (const std::string& l : logs)
            if (l == line) return true;
        return false;
    }
    void clearCaptured() {
        capture.events.clear();
        capture.timeline.clear();
        logs.clear();
    }

    std::shared_ptr<engine::MemoryStore> store;
    Capture capture;
    std::vector<std::string> logs;
    std::vector<std::string> scenesStarted;  // the screen of each scene that started to run

private:
    engine::SinkId sink_ = -1;
};

// ---- Through the whole game (the built `pelagor`, headless) ----------------------------------

// Launch, play, the first gun: the levelled hunt of the stored level. The hunt screen is
// built in the frame after the gun tap.
inline const std::string kToTheHunt =
    "wait 1\n" +
    design::kTapPlay +
    "wait 0.5\n" +
    design::kTapUpperGun;

}  // namespace hunt_test
