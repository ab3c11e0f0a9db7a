// Desktop input through SDL events pushed into SDL's queue: clicks, fingers, keys, pads and
// mouse aim, as the game's listeners receive them.
// One concern, kept whole past 500 lines: every case drives the same window fixture and SDL queue.

#include <gmock/gmock.h>

#include <cmath>

#include "engine/Application.h"
#include "tests/sdl/WindowFixture.h"

namespace sdl_test {
namespace {

using engine::TouchPhase;
using sdl::SdlInput;

constexpr float kTilt = SdlInput::kFullTilt;

MATCHER_P2(IsAt, x, y, "") { return std::fabs(arg.x - x) < 0.6f && std::fabs(arg.y - y) < 0.6f; }

class InputTest : public WindowTest {};

TEST_F(InputTest, AClickIsOneTouchAndSyntheticEventsAreIgnored) {
    pushClick(100, 200, true);
    frame();
    pushMotion(120, 210, 20, 10);
    frame();
    pushClick(130, 220, false);
    frame();
    ASSERT_EQ(touches.size(), 3u) << describe(touches);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_THAT(touches[0].view, IsAt(100, 200));
    EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
    EXPECT_THAT(touches[1].view, IsAt(120, 210));
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
    EXPECT_THAT(touches[2].view, IsAt(130, 220));
    EXPECT_EQ(touches[0].id, touches[2].id);

    // What SDL makes from a finger for mouse-only programs, and from the mouse for
    // touch-only ones, is not a second touch.
    touches.clear();
    pushClick(300, 300, true, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    pushClick(300, 300, false, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
    pushFinger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
    pushClick(300, 300, true, SDL_BUTTON_RIGHT);  // only the left button touches
    frames(2);
    EXPECT_TRUE(touches.empty()) << describe(touches);
}

// One touch is held at a time: a second finger, or the mouse while a finger is held, taps
// where it comes down (ends there in the next frame) and is not followed after that.
TEST_F(InputTest, FingersAreTouchesOneHeldAtATimeTheOthersTap) {
    pushFinger(SDL_FINGERDOWN, 7, 11, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 7, 12, 0.75f, 0.25f);
    frame();
    pushFinger(SDL_FINGERMOTION, 7, 11, 0.5f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 7, 12, 0.8f, 0.3f);
    pushFinger(SDL_FINGERUP, 7, 12, 0.8f, 0.3f);
    pushClick(100, 100, true);
    frame();
    pushClick(120, 120, false);
    pushFinger(SDL_FINGERUP, 7, 11, 0.5f, 0.5f);
    frame();
    ASSERT_EQ(touches.size(), 7u) << describe(touches);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_THAT(touches[0].view, IsAt(256, 384));
    EXPECT_EQ(touches[1].phase, TouchPhase::Began);
    EXPECT_THAT(touches[1].view, IsAt(768, 192));
    EXPECT_NE(touches[0].id, touches[1].id);
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended) << "the second finger taps";
    EXPECT_EQ(touches[2].id, touches[1].id);
    EXPECT_THAT(touches[2].view, IsAt(768, 192));
    EXPECT_EQ(touches[3].phase, TouchPhase::Moved);
    EXPECT_EQ(touches[3].id, touches[0].id);
    EXPECT_THAT(touches[3].view, IsAt(512, 384));
    EXPECT_EQ(touches[4].phase, TouchPhase::Began) << "so does the mouse";
    EXPECT_THAT(touches[4].view, IsAt(100, 100));
    EXPECT_EQ(touches[5].phase, TouchPhase::Ended);
    EXPECT_EQ(touches[5].id, touches[4].id);
    EXPECT_THAT(touches[5].view, IsAt(100, 100));
    EXPECT_EQ(touches[6].phase, TouchPhase::Ended);
    EXPECT_EQ(touches[6].id, touches[0].id);
    EXPECT_EQ(platform->input()->activeTouches(), 0u);
}

// A key that stands for a control touches the control's picture: down in one frame, up in
// the next, at its centre.
TEST_F(InputTest, KeysPressTheOnScreenControlsByTouchingThem) {
    struct Case {
        SDL_Keycode key;
        engine::Vec2 at;
        const char* what;
    };
    const Case cases[] = {
        {SDLK_SPACE, kFire, "space fires"},
        {SDLK_r, kReload, "R reloads"},
        {SDLK_p, kPause, "P pauses"},
        {SDLK_ESCAPE, kPause, "Esc in a running hunt pauses"},
        {SDLK_BACKSPACE, kBack, "Backspace goes back"},
    };
    for (const Case& c : cases) {
        touches.clear();
        pushKey(c.key, true);
        frame();
        pushKey(c.key, false);
        frame();
        frame();
        ASSERT_EQ(touches.size(), 2u) << c.what << "\n"
                                      << describe(touches);
        EXPECT_EQ(touches[0].phase, TouchPhase::Began) << c.what;
        EXPECT_THAT(touches[0].view, IsAt(view(c.at).x, view(c.at).y)) << c.what;
        EXPECT_EQ(touches[1].phase, TouchPhase::Ended) << c.what;
        EXPECT_EQ(touches[1].id, touches[0].id) << c.what;
    }

    // The pause button shows "play" while paused: P touches whichever is shown.
    pause->setVisible(false);
    play->setVisible(true);
    play->setPosition(300, 400);
    touches.clear();
    pushKey(SDLK_p, true);
    frames(2);
    ASSERT_FALSE(touches.empty());
    EXPECT_THAT(touches[0].view, IsAt(300, 368));

    // A control the screen does not show is not pressed at all.
    fire->setVisible(false);
    touches.clear();
    pushKey(SDLK_SPACE, true);
    frames(2);
    EXPECT_TRUE(touches.empty()) << describe(touches);
}

// Esc in a paused hunt leaves it: it presses play, and once the hunt runs again (which enables
// its back button) back. Where no hunt is shown it presses back at once.
TEST_F(InputTest, EscInAPausedHuntPlaysOnAndThenGoesBack) {
    engine::Director* director = engine::Director::getInstance();
    pause->setVisible(false);
    play->setVisible(true);
    director->pause();
    touches.clear();
    pushKey(SDLK_ESCAPE, true);
    frames(3);
    ASSERT_EQ(touches.size(), 2u) << describe(touches);
    EXPECT_THAT(touches[0].view, IsAt(view(kPause).x, view(kPause).y)) << "play first";
    touches.clear();
    frames(3);
    EXPECT_TRUE(touches.empty()) << "back waits while the hunt is still paused: " << describe(touches);
    director->resume();  // what the play button does
    frames(3);
    ASSERT_EQ(touches.size(), 2u) << describe(touches);
    EXPECT_THAT(touches[0].view, IsAt(view(kBack).x, view(kBack).y)) << "then back";

    play->setVisible(false);
    touches.clear();
    pushKey(SDLK_ESCAPE, true);
    frames(2);
    ASSERT_EQ(touches.size(), 2u) << describe(touches);
    EXPECT_THAT(touches[0].view, IsAt(view(kBack).x, view(kBack).y)) << "no hunt: back";
}

// A pad's motion sensor, as SDL hands its readings over (m/s², X to the pad's right, Y out of
// its face, Z towards the player), on the virtual pad the other pad tests plug in.
TEST_F(InputTest, APadsTiltAimsLikeAPhoneHeldInLandscape) {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    frames(2);
    ASSERT_EQ(platform->input()->controllerCount(), 1u);
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    auto sensor = [id](float xG, float zG) {  // a pad held at rest is 1 g along Y
        SDL_Event e{};
        e.type = SDL_CONTROLLERSENSORUPDATE;
        e.csensor.which = id;
        e.csensor.sensor = SDL_SENSOR_ACCEL;
        e.csensor.data[0] = xG * SDL_STANDARD_GRAVITY;
        e.csensor.data[1] = SDL_STANDARD_GRAVITY;
        e.csensor.data[2] = zG * SDL_STANDARD_GRAVITY;
        SDL_PushEvent(&e);
    };
    auto reading = [&] {
        readings.clear();
        frames(2);
        return readings.empty() ? engine::Vec2(0, 0) : readings.back();
    };
    // The angle the pad is held at when its first reading comes aims nowhere.
    sensor(0.2f, -0.4f);
    EXPECT_THAT(reading(), IsAt(0, 0));
    struct Case {
        float xG, zG;  // from the held angle
        float sensitivity;
        bool invertX;
        float wantX, wantY;
        const char* what;
    };
    const Case cases[] = {
        {-0.25f, 0, 1, false, 0.25f, 0, "right side down aims right, in g"},
        {0.1f, 0, 1, false, -0.1f, 0, "left side down aims left"},
        {0, 0.3f, 1, false, 0, 0.3f, "far edge down aims up"},
        {0, -0.2f, 2, false, 0, -0.4f, "near edge down aims down, times the sensitivity"},
        {-0.25f, 0, 1, true, -0.25f, 0, "inverted left-right"},
        {0.01f, -0.02f, 1, false, 0, 0, "a tremble is inside the dead zone"},
    };
    for (const Case& c : cases) {
        platform->input()->setSensitivity(c.sensitivity);
        platform->input()->setInvert(c.invertX, false);
        sensor(0.2f + c.xG, -0.4f + c.zG);
        const engine::Vec2 got = reading();
        EXPECT_NEAR(got.x, c.wantX, 1e-4) << c.what;
        EXPECT_NEAR(got.y, c.wantY, 1e-4) << c.what;
    }
    platform->input()->setSensitivity(1);
    platform->input()->setInvert(false, false);

    // C recentres to the angle held now.
    sensor(-0.1f, 0.1f);
    frame();
    pushKey(SDLK_c, true);
    EXPECT_THAT(reading(), IsAt(0, 0)) << "recentred";
    sensor(0.2f, -0.4f);
    EXPECT_NEAR(reading().x, -0.3f, 1e-4) << "the first angle now leans left";

    // The settings choose what aims: the stick alone ignores the sensor, pad tilt alone the stick.
    host::DesktopSettings s = platform->settings();
    s.aimWith = host::AimWith::Stick;
    platform->applySettings(s);
    EXPECT_FALSE(platform->input()->padTiltAims());
    sensor(-0.5f, 0);
    EXPECT_THAT(reading(), IsAt(0, 0)) << "stick only: tilting does nothing";
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_NEAR(reading().x, SdlInput::kFullTilt, 1e-4) << "the stick aims";
    s.aimWith = host::AimWith::PadTilt;
    platform->applySettings(s);
    EXPECT_THAT(reading(), IsAt(0, 0)) << "pad tilt only: the held stick does nothing";
    sensor(0, 0);  // the first reading after the switch is the neutral angle
    sensor(-0.5f, 0);
    EXPECT_NEAR(reading().x, 0.5f, 1e-4) << "tilt aims";
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    s.aimWith = host::AimWith::Both;
    platform->applySettings(s);
    SDL_JoystickDetachVirtual(device);
    frames(2);
}

TEST_F(InputTest, ArrowKeysAndWasdTiltWhileTheAccelerometerIsOn) {
    struct Case {
        SDL_Keycode key;
        float x, y;
    };
    const Case cases[] = {{SDLK_RIGHT, kTilt, 0}, {SDLK_LEFT, -kTilt, 0}, {SDLK_UP, 0, kTilt}, {SDLK_DOWN, 0, -kTilt}, {SDLK_d, kTilt, 0}, {SDLK_a, -kTilt, 0}, {SDLK_w, 0, kTilt}, {SDLK_s, 0, -kTilt}};
    for (const Case& c : cases) {
        readings.clear();
        pushKey(c.key, true);
        frames(3);
        ASSERT_EQ(readings.size(), 3u) << SDL_GetKeyName(c.key) << ": one reading a frame while held";
        EXPECT_THAT(readings.back(), IsAt(c.x, c.y)) << SDL_GetKeyName(c.key);
        pushKey(c.key, false);
        frame();
        readings.clear();
        frames(2);
        EXPECT_TRUE(readings.empty()) << SDL_GetKeyName(c.key) << ": released";
    }
    // Two directions add up.
    pushKey(SDLK_RIGHT, true);
    pushKey(SDLK_UP, true);
    frame();
    ASSERT_FALSE(readings.empty());
    EXPECT_THAT(readings.back(), IsAt(kTilt, kTilt));
    // No readings while the device accelerometer is off.
    engine::Device::setAccelerometerEnabled(false);
    readings.clear();
    frames(2);
    EXPECT_TRUE(readings.empty());
}

// A virtual game controller: SDL reports it like a real pad plugged in, and its stick and
// buttons arrive as controller events.
TEST_F(InputTest, APadIsHotPluggedAndItsStickTiltsAndItsButtonsPressControls) {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    frames(2);
    ASSERT_EQ(platform->input()->controllerCount(), 1u) << "the pad was not opened";
    ASSERT_FALSE(platform->overlays()->toasts().empty());
    EXPECT_EQ(platform->overlays()->toasts().back().rfind("Pad connected: ", 0), 0u) << "the player is told";
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);

    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed forward
    frames(2);
    ASSERT_FALSE(readings.empty());
    EXPECT_THAT(readings.back(), IsAt(kTilt, kTilt));

    // A slight deflection is inside the dead zone.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -3000);
    frame();
    readings.clear();
    frames(2);
    EXPECT_TRUE(readings.empty());

    // Recentre: the stick's present position becomes neutral.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame();  // the pad's events come in after the ones already queued
    pushKey(SDLK_c, true);
    frame();
    readings.clear();
    frames(2);
    EXPECT_TRUE(readings.empty()) << "recentred on a held stick";
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame();
    ASSERT_FALSE(readings.empty());
    EXPECT_LT(readings.back().x, -0.1f) << "back at rest it now leans the other way";
    pushKey(SDLK_c, true);
    frame();

    struct Case {
        SDL_GameControllerButton button;
        engine::Vec2 at;
        const char* what;
    };
    const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, kFire, "A fires"},
                          {SDL_CONTROLLER_BUTTON_X, kReload, "X reloads"},
                          {SDL_CONTROLLER_BUTTON_START, kPause, "Start pauses"},
                          {SDL_CONTROLLER_BUTTON_B, kBack, "B goes back"}};
    for (const Case& c : cases) {
        touches.clear();
        SDL_JoystickSetVirtualButton(joystick, c.button, SDL_PRESSED);
        frame();
        SDL_JoystickSetVirtualButton(joystick, c.button, SDL_RELEASED);
        frames(2);
        ASSERT_EQ(touches.size(), 2u) << c.what << "\n"
                                      << describe(touches);
        EXPECT_THAT(touches[0].view, IsAt(view(c.at).x, view(c.at).y)) << c.what;
    }

    // Back opens the settings panel, B closes it.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED);
    frame();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, SDL_RELEASED);
    frame();
    EXPECT_EQ(platform->overlays()->front(), host::Overlays::Kind::Settings);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    frame();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
    frame();
    EXPECT_EQ(platform->overlays()->front(), host::Overlays::Kind::None);

    // The d-pad tilts like the arrow keys.
    readings.clear();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    frames(2);
    ASSERT_FALSE(readings.empty());
    EXPECT_THAT(readings.back(), IsAt(-kTilt, 0));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);

    // Unplugged: the pad is closed and tilts no more.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frame();
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    frames(2);
    EXPECT_EQ(platform->input()->controllerCount(), 0u);
    EXPECT_EQ(platform->overlays()->toasts().back(), "Pad disconnected");
    readings.clear();
    frames(2);
    EXPECT_TRUE(readings.empty());
}

TEST_F(InputTest, MouseAimFollowsTheMouseAndItsButtonsFireAndReload) {
    pushKey(SDLK_m, true);
    frame();
    ASSERT_TRUE(platform->input()->mouseAim());
    EXPECT_EQ(platform->overlays()->toasts().back().rfind("Mouse aim on", 0), 0u);
    // The game moves the aim by reading × 30 px a frame at 1024 x 768: 30 px of mouse is 1.0.
    pushMotion(0, 0, 30, -15);
    frame();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_THAT(readings.back(), IsAt(1.0f, 0.5f));
    readings.clear();
    frame();
    EXPECT_TRUE(readings.empty()) << "a still mouse does not move the aim";

    pushClick(5, 5, true, SDL_BUTTON_LEFT);
    pushClick(5, 5, false, SDL_BUTTON_LEFT);
    frames(2);
    ASSERT_EQ(touches.size(), 2u) << describe(touches);
    EXPECT_THAT(touches[0].view, IsAt(view(kFire).x, view(kFire).y)) << "left button fires";
    touches.clear();
    pushClick(5, 5, true, SDL_BUTTON_RIGHT);
    frames(2);
    ASSERT_EQ(touches.size(), 2u) << describe(touches);
    EXPECT_THAT(touches[0].view, IsAt(view(kReload).x, view(kReload).y)) << "right button reloads";

    pushKey(SDLK_m, true);
    frame();
    EXPECT_FALSE(platform->input()->mouseAim());
    readings.clear();
    pushMotion(50, 50, 30, 0);
    frame();
    EXPECT_TRUE(readings.empty()) << "mouse aim is off";
}

// The window goes by what the screen says of itself, whatever the screen is called: a round
// lets mouse aim take effect, the home screen shows the gear and Esc there asks before quitting.
TEST_F(InputTest, TheWindowGoesByWhatTheScreenSaysOfItselfNotByItsName) {
    struct Case {
        bool home, round;
        bool mouseAim, gear, escAsks;
    };
    const Case cases[] = {{false, true, true, false, false}, {false, false, false, false, false}, {true, false, false, true, true}};
    platform->input()->setMouseAim(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("home ") + (c.home ? "yes" : "no") + ", round " + (c.round ? "yes" : "no"));
        layer->controls.home = c.home;
        layer->controls.round = c.round;
        frame();
        EXPECT_EQ(platform->mouseAimAllowed(), c.mouseAim);
        EXPECT_EQ(platform->input()->mouseAimActive(), c.mouseAim);
        EXPECT_EQ(platform->overlays()->gearShown(), c.gear);
        touches.clear();
        pushKey(SDLK_ESCAPE, true);
        frames(2);
        EXPECT_EQ(platform->overlays()->front() == host::Overlays::Kind::QuitBox, c.escAsks);
        if (c.escAsks) {
            EXPECT_TRUE(touches.empty()) << "the quit box, not the game, takes Esc: " << describe(touches);
            pushKey(SDLK_ESCAPE, true);  // closes the box
            frames(2);
        } else {
            EXPECT_FALSE(touches.empty()) << "elsewhere Esc presses a control";
        }
        EXPECT_EQ(platform->overlays()->front(), host::Overlays::Kind::None);
        if (engine::Director::getInstance()->isPaused()) engine::Director::getInstance()->resume();
    }
    platform->input()->setMouseAim(false);
}

TEST_F(InputTest, SensitivityScalesTheTiltAndIsKeptInTheSettingsFile) {
    pushKey(SDLK_PLUS, true);
    frame();
    EXPECT_FLOAT_EQ(platform->input()->sensitivity(), 1.25f);
    EXPECT_EQ(platform->overlays()->toasts().back(), "Aim sensitivity 1.25");
    pushKey(SDLK_RIGHT, true);
    frame();
    ASSERT_FALSE(readings.empty());
    EXPECT_THAT(readings.back(), IsAt(kTilt * 1.25f, 0));
    pushKey(SDLK_RIGHT, false);
    EXPECT_NE(readFile(platform->settingsPath()).find("sensitivity_x=1.25"), std::string::npos) << platform->settingsPath();

    platform->close();
    openWindow();
    EXPECT_FLOAT_EQ(platform->input()->sensitivity(), 1.25f) << "read back when the window opens again";
    for (int i = 0; i < 20; ++i) platform->changeSensitivity(-1);
    EXPECT_FLOAT_EQ(platform->input()->sensitivity(), SdlInput::kMinSensitivity);
}

class CountingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
    int background = 0, foreground = 0;
};

TEST_F(InputTest, LosingFocusOrMinimisingSendsTheGameToTheBackground) {
    CountingApplication app;
    pushClick(400, 400, true);
    frame();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // one departure, however it is reported
    frame();
    EXPECT_EQ(app.background, 1);
    EXPECT_TRUE(platform->inBackground());
    ASSERT_EQ(touches.size(), 2u) << describe(touches);
    EXPECT_EQ(touches[1].phase, TouchPhase::Cancelled) << "a held touch is let go";
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_EQ(app.foreground, 1);
    EXPECT_FALSE(platform->inBackground());
}

TEST_F(InputTest, FullScreenShowsTheFrameScaledToFitAndClicksMapBack) {
    platform->toggleFullscreen();
    frames(3);
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(platform->renderer()->sdlRenderer(), &dw, &dh);
    if (dw == 1024 && dh == 768) GTEST_SKIP() << "this display did not go full screen";
    const SDL_FRect r = platform->renderer()->frameRectInDrawable();
    EXPECT_NEAR(r.w / r.h, 1024.0f / 768.0f, 0.01f) << "aspect kept";
    // A click on the middle of the shown frame is a touch at the frame's middle.
    touches.clear();
    pushClick(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2), true);
    frame();
    ASSERT_FALSE(touches.empty());
    EXPECT_NEAR(touches[0].view.x, 512, 2);
    EXPECT_NEAR(touches[0].view.y, 384, 2);

    // Back in the window, the frame is shown 1:1 again.
    platform->toggleFullscreen();
    frames(3);
    SDL_GetRendererOutputSize(platform->renderer()->sdlRenderer(), &dw, &dh);
    EXPECT_EQ(dw, 1024);
    EXPECT_EQ(dh, 768);
    const SDL_FRect back = platform->renderer()->frameRectInDrawable();
    EXPECT_EQ(back.w, 1024);
    EXPECT_EQ(back.h, 768);
}

}  // namespace
}  // namespace sdl_test
