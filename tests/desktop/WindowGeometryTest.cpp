// A window that fits any screen: resized, the window shows the whole frame letterboxed and
// stays playable by click; full screen covers the whole screen with the whole picture, with
// and without a window manager, and leaving it gives the window back.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/desktop/GameWindow.h"
#include "tests/desktop/Shots.h"

namespace desktop_test {
namespace {

using sdl_test::Picture;

// The frame as the game drew it last, and where it is shown on the X screen.
struct Shown {
    // The frame comes from the renderer's own screenshot and the screen from an outside capture of
    // the whole X root, so scaling, placing and presenting all lie between the two.
    Picture frame, screen;
    // In X screen pixels, fractions kept. It stays all zero when captureShown fails at either
    // picture.
    SDL_FRect onScreen{0, 0, 0, 0};
    SDL_Rect window{0, 0, 0, 0};
};

// Fills `out` from one moment of the game: the frame first, then the X screen, then the geometry
// that relates them. On false, `out` may be partly filled, so the tests read it only after
// asserting that the play had no failure.
bool captureShown(GameWindow& game, XServer& x, const std::string& name, Shown& out) {
    std::string error;
    const std::string frameFile = x.file("frame-" + name);
    if (!game.renderer()->saveScreenshot(frameFile, error) || !out.frame.load(frameFile, error)) return false;
    if (!x.capture(out.screen, name)) return false;
    // The renderer gives the rectangle relative to its window, while the capture covers the whole
    // screen, so the window's position is added. At 1600x1000 the 1024x768 frame is scaled by
    // 1000/768 to about 1333x1000, so r.x is about 133 before the window's own x is added.
    const SDL_FRect r = game.renderer()->frameRectInDrawable();
    SDL_GetWindowPosition(game.window(), &out.window.x, &out.window.y);
    SDL_GetWindowSize(game.window(), &out.window.w, &out.window.h);
    out.onScreen = SDL_FRect{r.x + static_cast<float>(out.window.x), r.y + static_cast<float>(out.window.y), r.w, r.h};
    return true;
}

// Three checks that need each other: the probes show that the picture is there, the bars show that
// nothing else is drawn around it, and the ratio shows that it was not stretched to fill the
// window.
void expectWholePicture(const Shown& s, const std::string& what) {
    const Comparison c = compareShown(s.frame, s.screen, s.onScreen);
    // Whole-number arithmetic: a full 9x9 grid has 81 probes, 81 * 9 / 10 is 72, so up to 9 probes
    // may differ.
    EXPECT_GE(c.matched, c.probes * 9 / 10) << what << ": " << c.matched << " of " << c.probes << " probes; " << c.misses;
    std::string where;
    EXPECT_TRUE(barsAreBlack(s.screen, s.onScreen, s.window, where)) << what << ": a bar is not black at " << where;
    EXPECT_NEAR(s.onScreen.w / s.onScreen.h, 1024.0f / 768.0f, 0.01f) << what << ": the aspect is kept";
}

// Adds steps to the game's script and returns the game for chaining. They run later, inside
// play(), so w and h are captured by value, and the X window is looked up when the step runs, not
// when it is queued.
GameWindow& resizeTo(GameWindow& game, XServer& x, int w, int h) {
    return game
        .act("resize to " + std::to_string(w) + "x" + std::to_string(h),
             [&game, &x, w, h] { return x.xdotool({"windowsize", std::to_string(x11Window(game.window())), std::to_string(w), std::to_string(h)}); })
        .then(
            "the window is " + std::to_string(w) + "x" + std::to_string(h), [&game, w, h] {
                // xdotool's success does not mean that the window has its new size yet, so this
                // polls until SDL reports it exactly. The few frames waited afterwards let the
                // game draw at that size before a screenshot is taken.
                int ww = 0, wh = 0;
                SDL_GetWindowSize(game.window(), &ww, &wh);
                return ww == w && wh == h;
            },
            300)
        .waitFrames(5);
}

// The clicks are part of the check: PLAY at 800x600 and BACK at 1600x1000 reach the next screen
// only if window points are mapped back through the scaled and shifted frame.
TEST(WindowGeometry, AResizedWindowShowsTheWholePictureLetterboxedAndStaysPlayable) {
    XServer x(1920, 1200, true);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    Shown small, large;
    game.waitScreen("MainMenu").waitFrames(10).then(
        "resizable, not pinned", [&] { return (SDL_GetWindowFlags(game.window()) & SDL_WINDOW_RESIZABLE) != 0; }, 1);
    // 800x600 has the frame's own 4:3 shape, so the picture fills the window without bars.
    resizeTo(game, x, 800, 600)
        .act("screenshots at 800x600", [&] { return captureShown(game, x, "window-800x600.png", small); })
        .act("click PLAY", [&] { return game.clickControl({"BT_Play_1_1-ipad.png"}); })
        .waitScreen("ChooseGun")
        .waitFrames(10);
    // 1600x1000 is wider than 4:3, so the height limits the scale and bars appear at the sides.
    resizeTo(game, x, 1600, 1000)
        .act("screenshots at 1600x1000", [&] { return captureShown(game, x, "window-1600x1000.png", large); })
        .act("click BACK", [&] { return game.clickControl({"BT_Back_1_1-ipad.png"}); })
        .waitScreen("MainMenu");
    // play() runs the steps queued above. The asserts stop the test here on failure, since the
    // pictures may then never have been taken.
    ASSERT_EQ(game.play(), 0);
    ASSERT_EQ(game.failure(), "");
    expectWholePicture(small, "800x600");
    EXPECT_NEAR(small.onScreen.w, 800, 1);
    expectWholePicture(large, "1600x1000");
    EXPECT_NEAR(large.onScreen.h, 1000, 1);
    // (1600 - 1333) / 2 is 133 in whole numbers and the exact bar is 133.3; the tolerance of 2
    // also covers rounding to pixels.
    EXPECT_NEAR(large.onScreen.x - static_cast<float>(large.window.x), (1600 - 1333) / 2, 2) << "bars left and right";

    // The size is kept for the next launch.
    host::DesktopSettings kept;
    // Read after play() has returned. The second size must have replaced the first, so 800x600
    // here would be a failure.
    ASSERT_TRUE(host::loadDesktopSettings(x.dataDir() + "/desktop.conf", kept));
    EXPECT_EQ(kept.windowWidth, 1600);
    EXPECT_EQ(kept.windowHeight, 1000);
}

// The parameter says whether a window manager runs on the test's X server.
class FullScreen : public ::testing::TestWithParam<bool> {};

TEST_P(FullScreen, CoversTheScreenWithTheWholePictureAndGivesTheWindowBack) {
    const bool withWindowManager = GetParam();
    XServer x(1280, 800, withWindowManager);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    Shown full;
    int windowedW = 0, windowedH = 0;
    game.waitScreen("MainMenu")
        .waitFrames(10)
        .act("note the window's size", [&] {
            // Noted before F11 rather than written as a constant: leaving full screen must bring
            // back whatever size the window opened with.
            SDL_GetWindowSize(game.window(), &windowedW, &windowedH);
            return windowedW > 0;
        })
        .key("F11")
        .then(
            "the window covers the screen", [&] {
                // Both sizes must change: the window's, and the renderer's output, which decides
                // where the frame is drawn.
                int w = 0, h = 0, dw = 0, dh = 0;
                SDL_GetWindowSize(game.window(), &w, &h);
                SDL_GetRendererOutputSize(game.renderer()->sdlRenderer(), &dw, &dh);
                return game.isFullscreen() && w == 1280 && h == 800 && dw == 1280 && dh == 800;
            },
            300)
        .then("the request was checked", [&] { return !game.fullscreenCheckDue(); })
        .waitFrames(2)
        .then(
            withWindowManager ? "the window manager made it full screen" : "a borderless window covers the screen", [&] { return game.coversDisplay() == !withWindowManager; }, 1)
        .act("screenshots in full screen", [&] {
            // The name differs per case, so the two runs do not overwrite each other's picture
            // where shots are kept.
            return captureShown(game, x, std::string("fullscreen-1280x800-") + (withWindowManager ? "wm" : "bare") + ".png", full);
        })
        .act("click PLAY", [&] { return game.clickControl({"BT_Play_1_1-ipad.png"}); })
        .waitScreen("ChooseGun")
        .key("F11")
        .then(
            "the window is back at its size", [&] {
                // Waits for the same two sizes as on the way in, this time against those noted
                // before F11.
                int w = 0, h = 0, dw = 0, dh = 0;
                SDL_GetWindowSize(game.window(), &w, &h);
                SDL_GetRendererOutputSize(game.renderer()->sdlRenderer(), &dw, &dh);
                return !game.isFullscreen() && w == windowedW && h == windowedH && dw == windowedW && dh == windowedH;
            },
            300);
    ASSERT_EQ(game.play(), 0);
    ASSERT_EQ(game.failure(), "");
    EXPECT_EQ(game.coversDisplay(), false) << "left full screen";
    ASSERT_EQ(full.screen.width(), 1280);
    ASSERT_EQ(full.screen.height(), 800);
    // The bars are checked over the whole screen, whatever position SDL reported. The frame is
    // about 1067x800 here, which leaves some 107 black pixels on either side.
    full.window = SDL_Rect{0, 0, 1280, 800};
    expectWholePicture(full, withWindowManager ? "full screen, window manager" : "full screen, bare X");
    EXPECT_NEAR(full.onScreen.h, 800, 1) << "the frame fills the screen's height";
}

// Gives the cases readable names in place of the indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Desktop, FullScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithWindowManager" : "BareX"; });

}  // namespace
}  // namespace desktop_test
