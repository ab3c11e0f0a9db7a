/*
 * Drives a real window platform with synthetic SDL events and collects what the engine's listeners
 * receive. The push helpers only queue an event; nothing arrives until frame() pumps the queue and
 * then runs the director, whose listeners append to touches and readings. Set-up opens the window
 * before it builds the scene, then runs two frames and empties both lists, so a test starts with
 * no records. The director and its dispatcher are shared by the whole process, which is why the
 * engine is reset before and after each test.
 */
#pragma once
// An open desktop window in this process (under Xvfb when there is no display) with a test
// scene that records what reaches the game: every touch phase and every accelerometer
// reading. Frames are stepped by hand: `frame()` pumps SDL's queue (events pushed with
// SDL_PushEvent included) into the engine and runs one 1/60 s director frame.
//
// The scene shows the sea picture full screen and, at known places, the pictures of the
// on-screen controls that keys and pad buttons press. Its layer calls itself a hunt screen
// ("Screen1"), so the window treats it as a hunt (mouse aim takes effect there).

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Layer.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "host/run/Options.h"
#include "host/desktop/WindowPlatform.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "tests/sdl/SdlTestSupport.h"

namespace sdl_test {

// A copy of one touch at the moment it was reported. The location is in view coordinates, with y
// counted down from the top, unlike the control positions in the fixture.
struct SeenTouch {
    engine::TouchPhase phase;
    int id;
    engine::Vec2 view;
};

class HuntLikeLayer : public engine::Layer {
public:
    // The caller does not own the returned layer: after autorelease it has to be added to a parent
    // to stay alive, as buildScene() does at once.
    static HuntLikeLayer* create() {
        auto* layer = new HuntLikeLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    const char* typeName() const override { return "Screen1"; }
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    // Where the test scene shows each control (GL coordinates, origin bottom left).
    static constexpr engine::Vec2 kFire{900, 100};
    static constexpr engine::Vec2 kReload{200, 70};
    // The hidden play button sits at this same point.
    static constexpr engine::Vec2 kPause{70, 575};
    static constexpr engine::Vec2 kBack{110, 160};

    void SetUp() override {
        if (!ensureDisplay()) PELAGOR_SKIP_WITHOUT_TOOL(displayProblem());
        useWindowEnvironment(env, dataHome.path());
        // Clears what an earlier test left in the engine, and does so before the window and scene
        // are set up, not after.
        engine::resetForNextRun(engine::Backends::Null);
        engine::setResourceRoot(PELAGOR_ASSET_DIR);
        openWindow();
        buildScene();
        // Lets the new window and scene settle. Whatever input they produce meanwhile is thrown
        // away by the two clears below.
        frame();
        frame();
        touches.clear();
        readings.clear();
    }

    // The engine is reset while the window is still open, and only then is the platform closed.
    // The platform is null when SetUp skipped for want of a display.
    void TearDown() override {
        engine::resetForNextRun(engine::Backends::Null);
        if (platform) platform->close();
        platform.reset();
    }

    // The engine's frame size stays 1024 x 768 even with fullscreen set, so the control positions
    // and view() hold in both modes. It must return void because ASSERT_TRUE does.
    void openWindow(bool fullscreen = false) {
        host::HostOptions options;
        options.windowWidth = 1024;
        options.windowHeight = 768;
        options.fullscreen = fullscreen;
        platform = std::make_unique<host::WindowPlatform>();
        std::string error;
        ASSERT_TRUE(platform->open(options, error)) << error;
        engine::GLView::setDefaultFrameSize(engine::Size(1024, 768));
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("window test"));
        director->openGLView()->setFrameSize(engine::Size(1024, 768));
    }

    void buildScene() {
        engine::Scene* scene = engine::Scene::create();
        layer = HuntLikeLayer::create();
        scene->addChild(layer);
        engine::Sprite* sea = engine::Sprite::create("BG_Play_Are_1_1-ipad.jpg");
        sea->setPosition(512, 384);
        layer->addChild(sea);
        fire = addSprite("BT_Shoting_1_1-ipad.png", kFire);
        reload = addSprite("Built_Box_1_1-ipad.png", kReload);
        pause = addSprite("BT_Pause_1_1-ipad.png", kPause);
        // Stacked on the pause button, with only one of the two visible at first; a test can swap
        // them through their pointers.
        play = addSprite("BT_Play_Area_Play_1_1-ipad.png", kPause);
        play->setVisible(false);
        back = addSprite("BT_Back_1_1-ipad.png", kBack);

        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        // Builds one handler per phase. The inner lambda copies phase, since the parameter is gone
        // by the time a touch arrives, and it keeps this, so the listeners must not outlive the
        // fixture.
        auto record = [this](engine::TouchPhase phase) {
            return [this, phase](const std::vector<engine::Touch*>& list, engine::Event*) {
                for (engine::Touch* t : list) touches.push_back({phase, t->id(), t->locationInView()});
            };
        };
        listener->onTouchesBegan = record(engine::TouchPhase::Began);
        listener->onTouchesMoved = record(engine::TouchPhase::Moved);
        listener->onTouchesEnded = record(engine::TouchPhase::Ended);
        listener->onTouchesCancelled = record(engine::TouchPhase::Cancelled);
        engine::Director* director = engine::Director::getInstance();
        director->eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        // Only x and y are kept, narrowed to float; z is dropped.
        auto* accel = engine::EventListenerAcceleration::create(
            [this](engine::Acceleration* a, engine::Event*) { readings.push_back(engine::Vec2(static_cast<float>(a->x), static_cast<float>(a->y))); });
        director->eventDispatcher()->addEventListenerWithSceneGraphPriority(accel, layer);
        engine::Device::setAccelerometerEnabled(true);
        director->runWithScene(scene);
    }

    // Needs layer to be set already. The layer keeps the sprite, and later additions are drawn
    // over earlier ones.
    engine::Sprite* addSprite(const char* file, engine::Vec2 at) {
        engine::Sprite* s = engine::Sprite::create(file);
        s->setPosition(at);
        layer->addChild(s);
        return s;
    }

    // Pumps the events and runs one frame.
    void frame() {
        // Pumping comes first so that an event pushed just before frame() reaches the scene in
        // that same frame.
        platform->pumpEvents();
        engine::Director::getInstance()->mainLoop(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Takes the event by value, so clearing the window id of a key event leaves the caller's copy
    // alone. SDL_PushEvent copies it again into the queue, so a local event is enough.
    static void push(SDL_Event e) {
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) e.key.windowID = 0;
        SDL_PushEvent(&e);
    }
    // Fills in both the key code and the scancode that the current layout gives for it, so that
    // code looking at either one sees the same key.
    static void pushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        push(e);
    }
    // Coordinates are window pixels from the top left. The which argument is the mouse's id;
    // SDL_TOUCH_MOUSEID there marks a click that SDL derives from a finger.
    static void pushClick(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // The relative step is not worked out from x and y: a test gives both and may move the mouse
    // by dx, dy without changing its position.
    static void pushMotion(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        push(e);
    }
    // SDL gives finger positions as fractions of the window, not pixels: (0.5, 0.5) is the middle,
    // (512, 384) in a 1024 x 768 window.
    static void pushFinger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }

    // The view location of a GL point of the test scene.
    static engine::Vec2 view(engine::Vec2 gl) { return engine::Vec2(gl.x, 768 - gl.y); }

    // Draws a frame and reads it back.
    Picture shot() {
        // Runs a whole frame, so queued events are delivered and the scene moves on by 1/60 s
        // before the picture is taken.
        frame();
        Picture p;
        std::string error;
        const std::string file = dataHome.file("shot.png");
        EXPECT_TRUE(platform->renderer()->saveScreenshot(file, error)) << error;
        EXPECT_TRUE(p.load(file, error)) << error;
        return p;
    }

    TempDir dataHome;
    test_support::ScopedEnv env;  // put back after the window is closed
    std::unique_ptr<host::WindowPlatform> platform;
    // Plain pointers to nodes that the scene keeps alive; they are not to be used after TearDown
    // has reset the engine.
    engine::Layer* layer = nullptr;
    engine::Sprite *fire = nullptr, *reload = nullptr, *pause = nullptr, *play = nullptr, *back = nullptr;
    std::vector<SeenTouch> touches;
    std::vector<engine::Vec2> readings;
};

inline const char* phaseName(engine::TouchPhase p) {
    switch (p) {
        case engine::TouchPhase::Began: return "began";
        case engine::TouchPhase::Moved: return "moved";
        case engine::TouchPhase::Ended: return "ended";
        case engine::TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

// Text for failure messages, one line per touch. A press on kFire reads "began #0 (900.000000,
// 668.000000)" if its id is 0, since 768 - 100 = 668.
inline std::string describe(const std::vector<SeenTouch>& seen) {
    std::string s;
    for (const SeenTouch& t : seen)
        s += std::string(phaseName(t.phase)) + " #" + std::to_string(t.id) + " (" + std::to_string(t.view.x) + ", " + std::to_string(t.view.y) + ")\n";
    return s.empty() ? "(no touches)" : s;
}

}  // namespace sdl_test
