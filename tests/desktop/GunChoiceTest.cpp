// Every gun reachable without a drag: keys 3 and 4 scroll the column to their gun and press
// it, and the wheel scrolls the column the way a drag does (real X input, the real game).

#include <gtest/gtest.h>

#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

// The gun the next hunt uses, reached through `how` from the gun screen; then back to it.
void chooseAndReturn(GameWindow& game, const std::string& what, std::function<void(GameWindow&)> how, int gun) {
    how(game);
    game.waitScreen("Screen1", 600)
        .then(
            what + " chose gun " + std::to_string(gun), [gun] { return GunNo == gun; }, 1)
        .key("BackSpace")  // the hunt's back button: to the gun screen
        .waitScreen("ChooseGun")
        .waitFrames(10);
}

TEST(GunChoice, Keys3And4AndTheWheelChooseGuns3And4) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    game.waitScreen("MainMenu").waitFrames(20).key("Return").waitScreen("ChooseGun").waitFrames(10);
    chooseAndReturn(
        game, "key 3", [](GameWindow& g) { g.key("3"); }, 3);
    chooseAndReturn(
        game, "key 4", [](GameWindow& g) { g.key("4"); }, 4);
    // The wheel: one notch down brings gun 3 to the second place, a second one gun 4.
    const auto secondPlace = [&game] {
        const engine::Size win = engine::Director::getInstance()->winSize();
        return game.clickFrame(win.width / 2, win.height - 140.0f * win.height / 768.0f);
    };
    chooseAndReturn(
        game, "one wheel notch", [&](GameWindow& g) {
            g.act("wheel down", [&] { return x.xdotool({"click", "5"}); })
                .waitFrames(150)  // the column's 1.9 s step
                .act("click the gun in the second place", secondPlace);
        },
        3);
    chooseAndReturn(
        game, "two wheel notches", [&](GameWindow& g) {
            g.act("wheel down", [&] { return x.xdotool({"click", "5"}); })
                .waitFrames(150)
                .act("wheel down again", [&] { return x.xdotool({"click", "5"}); })
                .waitFrames(150)
                .act("screenshot", [&] {
                    sdl_test::Picture shot;
                    return x.capture(shot, "guns-3-and-4-scrolled-in.png");
                })
                .act("click the gun in the second place", secondPlace);
        },
        4);
    // Down and Page Down are drags too; a third step is refused by the column itself.
    game.key("Down")
        .waitFrames(150)
        .key("Next")
        .waitFrames(150)
        .then(
            "two steps down, the column's limit", [] {
                const std::optional<engine::Vec2> gun4 = findPicture({"Shop_1_4-ipad.png"});
                const std::optional<engine::Vec2> gun1 = findPicture({"Shop_1_1-ipad.png"});
                return gun4 && !gun1;
            },
            1)
        .key("Up")
        .waitFrames(150)
        .key("Prior")
        .waitFrames(150)
        .then(
            "back at the top", [] { return findPicture({"Shop_1_1-ipad.png"}) && !findPicture({"Shop_1_3-ipad.png"}); }, 1);
    EXPECT_EQ(game.play(false, 640, 480), 0);
    EXPECT_EQ(game.failure(), "");
}

// Two quick wheel notches are two steps: the second one, turned while the column still moves
// (the game takes no touch then), waits and goes when the column rests; the focus ring follows
// the gun being scrolled to while the column moves, and goes when it rests.
TEST(GunChoice, TwoQuickWheelNotchesScrollTwice) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    auto ringOn = [&game](const char* picture) {
        const std::optional<SDL_FRect> box = game.keys().focusBox();
        const std::optional<engine::Vec2> at = findPicture({picture});
        return box && at && at->x >= box->x && at->x <= box->x + box->w && at->y >= box->y && at->y <= box->y + box->h;
    };
    bool ringOnGun3 = false;
    game.waitScreen("MainMenu").waitFrames(20).key("Return").waitScreen("ChooseGun").waitFrames(10).act("two quick notches down", [&] { return x.xdotool({"click", "--repeat", "2", "--delay", "30", "5"}); }).then(
                                                                                                                                                                                                                  "the ring is on gun 3 while the column brings it in", [&] { return ringOnGun3 = ringOn("Shop_1_3-ipad.png"); }, 60)
        .then(
            "then on gun 4, for the second step", [&] { return ringOn("Shop_1_4-ipad.png"); }, 300)
        .act("screenshot of the moving column", [&] {
            sdl_test::Picture shot;
            return x.capture(shot, "guns-queued-second-step.png");
        })
        .then(
            "two steps: gun 4 in view, gun 1 gone", [] {
                return findPicture({"Shop_1_4-ipad.png"}).has_value() && !findPicture({"Shop_1_1-ipad.png"}).has_value();
            },
            400)
        .then(
            "at rest, no ring", [&] { return !game.keys().focusBox().has_value(); }, 300);
    EXPECT_EQ(game.play(false, 640, 480), 0);
    EXPECT_EQ(game.failure(), "");
    EXPECT_TRUE(ringOnGun3);
}

}  // namespace
}  // namespace desktop_test
