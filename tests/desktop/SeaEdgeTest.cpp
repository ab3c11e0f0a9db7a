// Aiming to the sea's corner shows sea inside the scope, not a void: the sea picture is drawn
// mirrored around itself, while the game's own sea stays where the aiming rules put it.

#include <gtest/gtest.h>

#include "engine/Sprite.h"
#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

const engine::Sprite* findSea(const engine::Node* node) {
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && sprite->file() == "BG_Play_Are_1_1-ipad.jpg") return sprite;
    for (const engine::Node* child : node->children())
        if (const engine::Sprite* found = findSea(child)) return found;
    return nullptr;
}

TEST(SeaEdge, AimingToTheCornerShowsSeaInsideTheScope) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    sdl_test::Picture frame;
    std::string error;
    game.waitScreen("MainMenu")
        .waitFrames(10)
        .key("Return")
        .waitScreen("ChooseGun")
        .waitFrames(10)
        .key("1")
        .waitScreen("Screen1")
        .waitFrames(70)  // the hunt starts aiming after its first second
        .act("hold Left and Up", [&] { return x.xdotool({"keydown", "Left", "keydown", "Up"}); })
        .then(
            "the sea sits at its corner (the aim at the top-left edge)", [] {
                const engine::Scene* scene = engine::Director::getInstance()->runningScene();
                const engine::Sprite* sea = scene ? findSea(scene) : nullptr;
                return sea && sea->position().x == 1024 && sea->position().y == 0;
            },
            600)
        .act("let go", [&] { return x.xdotool({"keyup", "Left", "keyup", "Up"}); })
        .waitFrames(3)
        .act("screenshot", [&] {
            const std::string file = x.file("sea-corner-frame.png");
            if (!game.renderer()->saveScreenshot(file, error) || !frame.load(file, error)) return false;
            keepShot(file, "sea-corner-in-the-scope.png");
            return true;
        });
    ASSERT_EQ(game.play(), 0);
    ASSERT_EQ(game.failure(), "") << error;
    // Inside the scope's clear circle; without the mirror all but the last would be black.
    int sea = 0;
    std::string seen;
    for (const auto& [px, py] : {std::pair{430, 300}, {620, 260}, {350, 520}, {560, 180}, {300, 450}, {650, 520}}) {  // off the cross hairs
        const sdl_test::Rgb c = frame.mean(px, py, 3);
        EXPECT_FALSE(sdl_test::isBlack(c)) << "(" << px << ", " << py << ") is black";
        if (sdl_test::isSea(c)) ++sea;
        std::ostringstream out;
        out << "(" << px << ", " << py << ") " << c << "; ";
        seen += out.str();
    }
    EXPECT_GE(sea, 5) << "open sea (a shark may cross one probe): " << seen;
}

}  // namespace
}  // namespace desktop_test
