// Mouse aim never blocks a button: with mouse aim chosen, PLAY, a gun and the result screen's
// RESTART and BACK all work by real clicks, the mouse aims only while a hunt runs unpaused,
// and the choice comes back in the next hunt.

#include <gtest/gtest.h>

#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

class MouseAim : public ::testing::TestWithParam<bool> {};

// Chooses mouse aim on the menu, plays a gun by clicks, fires by a click, lets level 1 run
// out and leaves the result screen by `leave` (RESTART without a window manager, BACK with one).
TEST_P(MouseAim, NeverBlocksAButtonAndAimsOnlyInARunningHunt) {
    const bool withWindowManager = GetParam();
    XServer x(1280, 1024, withWindowManager);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    int bulletsBefore = 0;
    game.waitScreen("MainMenu")
        .waitFrames(30)
        .key("m")
        .then("mouse aim chosen, the cursor still free", [&] { return game.input()->mouseAim() && !SDL_GetRelativeMouseMode(); })
        .act("click PLAY", [&] { return game.clickControl({"BT_Play_1_1-ipad.png"}); })
        .waitScreen("ChooseGun")
        .waitFrames(20)
        .act("click the first gun", [&] { return game.clickControl({"Shop_1_1-ipad.png"}); })
        .waitScreen("Screen1")
        .then("mouse aim in effect in the hunt", [&] { return SDL_GetRelativeMouseMode() == SDL_TRUE; })
        .waitFrames(90)  // past the hunt's first second
        .act("fire with a left click", [&] {
            bulletsBefore = BulletVal;
            return x.xdotool({"click", "1"});
        })
        .then(
            "the shot took a bullet", [&] { return BulletVal == bulletsBefore - 1; }, 60)
        .act("pause with P", [&] { return x.xdotool({"key", "p"}); })
        .then(
            "paused: the cursor is free", [&] { return engine::Director::getInstance()->isPaused() && !SDL_GetRelativeMouseMode(); }, 60)
        .act("click the play button to go on", [&] { return game.clickControl({"BT_Play_Area_Play_1_1-ipad.png"}); })
        .then(
            "running again: aiming again", [&] { return !engine::Director::getInstance()->isPaused() && SDL_GetRelativeMouseMode(); }, 60)
        .waitScreen("RingAlert", 60 * 40)  // the 31 s clock runs out
        .waitFrames(60)
        .then("the result screen frees the cursor", [&] { return !SDL_GetRelativeMouseMode() && game.input()->mouseAim(); });
    if (withWindowManager)
        game.act("click BACK", [&] { return game.clickControl({"BT_Back_1_1-ipad.png"}); });
    else
        game.act("click RESTART", [&] { return game.clickControl({"BT_Restart_1_1-ipad.png"}); });
    game.waitScreen("ChooseGun")
        .waitFrames(20)
        .act("click the first gun again", [&] { return game.clickControl({"Shop_1_1-ipad.png"}); })
        .waitScreen("Screen1")
        .then("the next hunt aims with the mouse again", [&] { return SDL_GetRelativeMouseMode() == SDL_TRUE; });
    EXPECT_EQ(game.play(false, 512, 384), 0);  // a small window: the 31 s go by faster
    EXPECT_EQ(game.failure(), "");
    host::DesktopSettings kept;
    ASSERT_TRUE(host::loadDesktopSettings(x.dataDir() + "/desktop.conf", kept));
    EXPECT_TRUE(kept.mouseAim) << "the choice is kept for the next launch";
}

INSTANTIATE_TEST_SUITE_P(Desktop, MouseAim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithWindowManager" : "BareX"; });

}  // namespace
}  // namespace desktop_test
