// The launcher and the running window belong together: the desktop entry's StartupWMClass is
// the class the window has on X, so a dock shows the running game under its launcher.

#include <gtest/gtest.h>

#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

TEST(Launcher, TheDesktopEntryNamesTheWindowsClass) {
    const std::string entry = sdl_test::readFile(std::string(PELAGOR_SOURCE_DIR) + "/dist/com.quorvane.pelagor.desktop");
    EXPECT_NE(entry.find(std::string("\nStartupWMClass=") + host::WindowPlatform::kWindowClass + "\n"), std::string::npos) << entry;

    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    std::string wmClass;
    game.waitScreen("MainMenu").act("the window's class", [&] {
        return x.run({"xprop", "-id", std::to_string(x11Window(game.window())), "WM_CLASS"}, &wmClass) == 0;
    });
    EXPECT_EQ(game.play(), 0);
    EXPECT_EQ(game.failure(), "");
    // This test runs inside desktop_tests: the class is the game's, not the executable's name.
    EXPECT_EQ(wmClass, std::string("WM_CLASS(STRING) = \"") + host::WindowPlatform::kWindowClass + "\", \"" + host::WindowPlatform::kWindowClass + "\"\n");
}

}  // namespace
}  // namespace desktop_test
