// Every button without a mouse: Tab moves a ring over the screen's buttons in reading order
// and Enter presses the one in it, so the sound switch (which no other key reaches) works
// from the keyboard.

#include <gtest/gtest.h>

#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

TEST(Focus, TabReachesTheSoundButtonAndEnterPressesIt) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    auto focusOn = [&game](const char* picture) {
        const std::optional<SDL_FRect> box = game.keys().focusBox();
        const std::optional<engine::Vec2> at = findPicture({picture});
        return box && at && at->x >= box->x && at->x <= box->x + box->w && at->y >= box->y && at->y <= box->y + box->h;
    };
    game.waitScreen("MainMenu")
        .then(
            "the sound is on", [] { return findPicture({"BT_Sound_On_1_1-ipad.png"}).has_value(); }, 60)
        .key("Tab")
        .then(
            "first the privacy button (top left)", [&] { return focusOn("privacy_pol.png"); }, 60)
        .key("Tab")
        .then(
            "then the sound button", [&] { return focusOn("BT_Sound_On_1_1-ipad.png"); }, 60)
        .waitFrames(2)
        .act("screenshot", [&] {
            sdl_test::Picture shot;
            return x.capture(shot, "focus-ring-on-sound.png", x11Window(game.window()));
        })
        .key("Return")
        .then(
            "Enter pressed it: the sound is off", [] { return findPicture({"BT_Sound_Off_1_2-ipad.png"}).has_value(); }, 60)
        .key("shift+Tab")
        .then(
            "Shift+Tab goes back", [&] { return focusOn("privacy_pol.png"); }, 60)
        .key("shift+Tab")
        .then(
            "and round to the last (the trophy, bottom row)", [&] { return focusOn("BT_Game_Center_1_1-ipad.png"); }, 60);
    EXPECT_EQ(game.play(), 0);
    EXPECT_EQ(game.failure(), "");
}

}  // namespace
}  // namespace desktop_test
