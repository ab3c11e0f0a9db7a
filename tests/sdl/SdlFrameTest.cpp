// The window's size and the pacing of its frames (vsync off, as under Xvfb).

#include <SDL.h>

#include <chrono>

#include "engine/Director.h"
#include "host/run/Options.h"
#include "host/desktop/WindowPlatform.h"
#include "platform/sdl/SdlRenderer.h"
#include "tests/sdl/SdlTestSupport.h"

namespace sdl_test {
namespace {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ensureDisplay()) PELAGOR_SKIP_WITHOUT_TOOL(displayProblem());
        useWindowEnvironment(env, dataHome.path());
    }
    void open(int w, int h, int speed = 1) {
        host::HostOptions options;
        options.windowWidth = w;
        options.windowHeight = h;
        options.speed = speed;
        std::string error;
        ASSERT_TRUE(window.open(options, error)) << error;
    }
    void TearDown() override { window.close(); }

    TempDir dataHome;
    test_support::ScopedEnv env;  // put back after the window is closed
    host::WindowPlatform window;
};

TEST_F(FrameTest, TheWindowIsTheAskedSizeInPixelsAndCanBeResized) {
    for (const auto& [w, h] : {std::pair{1280, 720}, {800, 600}}) {
        open(w, h);
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(window.renderer()->sdlRenderer(), &dw, &dh);
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
        EXPECT_NE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_RESIZABLE, 0u) << w << "x" << h;
        window.close();
    }
    // Closed, the window ignores what still arrives, window keys included.
    for (SDL_Keycode key : {SDLK_F1, SDLK_F11, SDLK_F12, SDLK_PLUS, SDLK_SPACE}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        EXPECT_TRUE(window.handleEvent(e)) << SDL_GetKeyName(key);
    }
}

// Without vsync the loop sleeps to the animation interval instead of running flat out, the
// frame time is measured, and a stall counts as one interval so nothing in the game jumps.
TEST_F(FrameTest, FramesArePacedToTheIntervalAndAStallCountsAsOneFrame) {
    open(640, 480);
    const double interval = engine::Director::getInstance()->animationInterval() > 0
                                ? engine::Director::getInstance()->animationInterval()
                                : 1.0 / 60;
    constexpr int kFrames = 30;
    const auto start = std::chrono::steady_clock::now();
    double measured = 0;
    for (int i = 0; i < kFrames; ++i) {
        window.pumpEvents();
        measured += window.nextFrameDelta();
        window.endFrame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(wall, 0.8 * (kFrames - 1) * interval) << "the loop is paced, not free-running";
    EXPECT_GE(measured, 0.8 * (kFrames - 1) * interval) << "the frame time is the measured time";

    SDL_Delay(400);
    EXPECT_NEAR(window.nextFrameDelta(), interval, 1e-4) << "a stall is one frame";
    window.endFrame();
    const auto slowStart = std::chrono::steady_clock::now();
    SDL_Delay(40);
    const float slow = window.nextFrameDelta();
    // A machine busy enough to stretch the 40 ms past a stall's length makes it a stall.
    if (std::chrono::steady_clock::now() - slowStart < std::chrono::milliseconds(200)) {
        EXPECT_GT(slow, 0.03f) << "a slow frame that is no stall is measured as it was";
    }
}

// --speed 4: frames come four times as often, each one interval of game time, so the game's
// time runs at most four times as fast as the clock; only a frame now and then is drawn.
TEST_F(FrameTest, AtSpeedFourFramesComeFourTimesAsOftenAndFewAreDrawn) {
    open(640, 480, 4);
    const double interval = engine::Director::getInstance()->animationInterval() > 0
                                ? engine::Director::getInstance()->animationInterval()
                                : 1.0 / 60;
    constexpr int kFrames = 60;
    window.pumpEvents();
    window.nextFrameDelta();  // the clock's time from here on is measured
    const auto start = std::chrono::steady_clock::now();
    window.endFrame();
    int drawn = 0;
    for (int i = 0; i < kFrames; ++i) {
        window.pumpEvents();
        EXPECT_NEAR(window.nextFrameDelta(), interval, 1e-6) << "frame " << i;
        drawn += window.renderer()->wantsFrame() ? 1 : 0;
        window.endFrame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(wall, 0.8 * (kFrames - 1) * interval / 4) << "the loop is paced, not free-running";
    EXPECT_LE(kFrames * interval, 4 * wall + 1e-3) << "game time runs four times as fast as the clock, never more";
    EXPECT_GE(drawn, 1) << "the first fast frame is drawn";
    EXPECT_LE(drawn, 1 + wall / 0.1) << "a frame is drawn at most every 0.1 s of the clock";
    window.close();
    open(640, 480);
    window.nextFrameDelta();
    window.endFrame();
    window.nextFrameDelta();
    EXPECT_TRUE(window.renderer()->wantsFrame()) << "at speed 1 every frame is drawn";
}

}  // namespace
}  // namespace sdl_test
