// Where the window is: leaving full screen gives back the window as it was (maximised or not,
// at its place, with no window manager's frame added), and the window opens on the screen with
// its title bar visible whatever size and place desktop.conf or --window ask for.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

// A snapshot of the window as SDL reports it, taken at several moments and compared field by
// field. Position and size are those of the client area; the window manager's borders lie outside
// it.
struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool maximised = false;
};

// Asks SDL afresh on each call, so the polling steps below see changes as they arrive.
Geometry geometryOf(SDL_Window* window) {
    Geometry g;
    SDL_GetWindowPosition(window, &g.x, &g.y);
    SDL_GetWindowSize(window, &g.w, &g.h);
    g.maximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    return g;
}

// For failure messages: x 10, y 20, w 800, h 600 and maximised gives "800x600 at (10, 20)
// maximised".
std::string describe(const Geometry& g) {
    return std::to_string(g.w) + "x" + std::to_string(g.h) + " at (" + std::to_string(g.x) + ", " + std::to_string(g.y) + ")" + (g.maximised ? " maximised" : "");
}

// The whole window, its borders included, lies on the X screen.
bool onScreen(SDL_Window* window, int screenW, int screenH, std::string& why) {
    // `why` is written on success as well as on failure, so after repeated polling it describes
    // the last look at the window.
    const Geometry g = geometryOf(window);
    // The borders stay 0 when SDL cannot tell them, as on a server without a window manager; the
    // test is then about the client area alone.
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    // The borders are added around the client area. With y at 10 and a title bar of 20, the top is
    // at -10 and the window counts as off the screen, although its contents are fully visible.
    const bool inside = g.x - left >= 0 && g.y - top >= 0 && g.x + g.w + right <= screenW && g.y + g.h + bottom <= screenH;
    why = describe(g) + " with borders " + std::to_string(top) + "/" + std::to_string(left) + "/" + std::to_string(bottom) + "/" + std::to_string(right) +
          " on " + std::to_string(screenW) + "x" + std::to_string(screenH);
    return inside;
}

// One screen size, and whether the window is maximised before it goes full screen.
struct LeaveCase {
    int screenW, screenH;
    bool maximised;
};

class LeaveFullScreen : public ::testing::TestWithParam<LeaveCase> {};

// Goes into full screen and out again, and compares the window before and after. The maximised
// cases then un-maximise it too, to see that the size and place from before maximising outlived
// the round trip.
TEST_P(LeaveFullScreen, GivesTheWindowBackAsItWas) {
    const bool maximised = GetParam().maximised;
    const int screenW = GetParam().screenW, screenH = GetParam().screenH;
    XServer x(screenW, screenH, true);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    // `normal` is the window as first placed, `before` and `after` are either side of full screen,
    // and `restored` is the window once un-maximised. They live outside the steps because the
    // steps fill them by reference during play() and the failure message prints them; `restored`
    // stays zero in the cases that do not maximise.
    Geometry normal, before, after, restored;
    std::string why;
    game.waitScreen("MainMenu").waitFrames(10).then(
        "placed", [&] {
            normal = geometryOf(game.window());
            return normal.w > 0;
        },
        60);
    // Decided while the script is being built, so the other cases do not have these steps at all.
    if (maximised)
        game.act("maximise", [&] {
                // A request to the window manager, which answers in its own time; hence the
                // separate wait for SDL's flag and the frames after it.
                SDL_MaximizeWindow(game.window());
                return true;
            })
            .then(
                "maximised", [&] { return geometryOf(game.window()).maximised; }, 300)
            .waitFrames(10);
    game.act("note", [&] {
            // Must come after the maximising has settled, or the comparison on the way back would
            // be made with a window still changing.
            before = geometryOf(game.window());
            return true;
        })
        .key("F11")
        .then(
            "full screen", [&] {
                // The flag alone is not enough: the window must also have taken the screen's full
                // size.
                const Geometry g = geometryOf(game.window());
                return game.isFullscreen() && g.w == screenW && g.h == screenH;
            },
            300)
        .waitFrames(10)
        .key("F11")
        .then(
            "back as it was", [&] {
                // Read again on each poll until everything agrees. Position counts as much as
                // size: a window put back lower by the height of its title bar would have the
                // right size and still not pass.
                after = geometryOf(game.window());
                return !game.isFullscreen() && after.w == before.w && after.h == before.h && after.x == before.x && after.y == before.y &&
                       after.maximised == before.maximised;
            },
            300)
        .then(
            "on the screen", [&] { return onScreen(game.window(), screenW, screenH, why); }, 1);
    if (maximised)
        game.act("un-maximise", [&] {
                // Full screen must not have replaced the size the window goes back to. If it had,
                // un-maximising would give something other than `normal`.
                SDL_RestoreWindow(game.window());
                return true;
            })
            .then(
                "the earlier size and place", [&] {
                    restored = geometryOf(game.window());
                    return !restored.maximised && restored.w == normal.w && restored.h == normal.h && restored.x == normal.x && restored.y == normal.y;
                },
                300);
    // Both expectations are evaluated after the script has ended, so the message shows the last
    // values each step saw, including those of the step that did not pass.
    EXPECT_EQ(game.play(), 0);
    EXPECT_EQ(game.failure(), "") << "before full screen " << describe(before) << ", after " << describe(after) << "; at first "
                                  << describe(normal) << ", un-maximised " << describe(restored) << "; " << why;
}

// The laptop (where the window opens at 960x720) and a 1920x1080 screen, both with openbox.
INSTANTIATE_TEST_SUITE_P(Desktop, LeaveFullScreen,
                         ::testing::Values(LeaveCase{1366, 768, false}, LeaveCase{1366, 768, true}, LeaveCase{1920, 1080, false},
                                           LeaveCase{1920, 1080, true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             // Gives names such as "1366x768Maximised".
                             return std::to_string(info.param.screenW) + "x" + std::to_string(info.param.screenH) +
                                    (info.param.maximised ? "Maximised" : "Normal");
                         });

// desktop.conf and --window asking for what no screen holds.
struct PlaceCase {
    // Also used as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* conf;  // desktop.conf's text, or empty for none
    int frameW, frameH;
    bool windowManager;
};

class OpenOnScreen : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OpenOnScreen, TheWindowIsOnTheScreenWithItsTitleBar) {
    const PlaceCase c = GetParam();
    XServer x(1280, 1024, c.windowManager);
    DESKTOP_REQUIRE(x);
    // The file must be there before the game starts and reads it. The X server's scratch folder
    // has no data folder yet, so that is made first.
    if (*c.conf) {
        std::filesystem::create_directories(x.dataDir());
        sdl_test::writeFile(x.dataDir() + "/desktop.conf", c.conf);
    }
    GameWindow game(x);
    std::string why;
    // The place may be corrected some time after the window appears, so the check is repeated for
    // a while instead of being made once.
    game.waitScreen("MainMenu").waitFrames(30).then(
        "on the screen", [&] { return onScreen(game.window(), 1280, 1024, why); }, 120);
    EXPECT_EQ(game.play(false, c.frameW, c.frameH), 0);
    EXPECT_EQ(game.failure(), "") << c.name << ": " << why;
}

// Each request comes twice, on a bare server and, with the Wm prefix, under openbox, where borders
// count too. On the 1280x1024 screen they ask for a frame larger than the screen, a huge
// remembered window, a place millions of pixels away, a top edge at -5, and a right edge at 1100 +
// 800 = 1900.
INSTANTIATE_TEST_SUITE_P(
    Desktop, OpenOnScreen,
    ::testing::Values(PlaceCase{"TooLargeAFrame", "", 2048, 1536, false},
                      PlaceCase{"WmTooLargeAFrame", "", 2048, 1536, true},
                      PlaceCase{"AHugeRememberedWindow", "hint_seen=1\nwindow=16384x16384\nwindow_frame=1024x768\nwindow_position=-384,-256\n", 1024, 768, false},
                      PlaceCase{"WmAHugeRememberedWindow", "hint_seen=1\nwindow=16384x16384\nwindow_frame=1024x768\nwindow_position=-384,-256\n", 1024, 768, true},
                      PlaceCase{"FarOffTheScreen", "hint_seen=1\nwindow=1024x768\nwindow_frame=1024x768\nwindow_position=-2000000,3000000\n", 1024, 768, false},
                      PlaceCase{"WmFarOffTheScreen", "hint_seen=1\nwindow=1024x768\nwindow_frame=1024x768\nwindow_position=-2000000,3000000\n", 1024, 768, true},
                      PlaceCase{"TitleBarAboveTheScreen", "hint_seen=1\nwindow=800x600\nwindow_frame=1024x768\nwindow_position=200,-5\n", 1024, 768, false},
                      PlaceCase{"WmTitleBarAboveTheScreen", "hint_seen=1\nwindow=800x600\nwindow_frame=1024x768\nwindow_position=200,-5\n", 1024, 768, true},
                      PlaceCase{"HangingOffTheRight", "hint_seen=1\nwindow=800x600\nwindow_frame=1024x768\nwindow_position=1100,300\n", 1024, 768, false},
                      PlaceCase{"WmHangingOffTheRight", "hint_seen=1\nwindow=800x600\nwindow_frame=1024x768\nwindow_position=1100,300\n", 1024, 768, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop_test
