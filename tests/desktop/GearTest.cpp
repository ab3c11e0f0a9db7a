// The settings gear over the main menu, in every shape of window: drawn through the same
// frame-to-window mapping as the game (so it sits where its touch area is), found on the X
// screen where the frame puts it, in the frame's own screenshot too, and a real click on it
// opens the settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"
#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

struct GearCase {
    const char* name;
    int screenW, screenH;
    bool windowManager;
    int frameW, frameH;
    enum Shape {
        AsOpened,
        Maximised,
        FullScreen,
        Resized700,
    } shape;
};

// The box of the visible sprite showing `file` in the running scene, in frame pixels (origin
// top left); empty when there is none.
SDL_FRect spriteBox(const engine::Node* node, const std::string& file) {
    if (!node->isVisible()) return SDL_FRect{0, 0, 0, 0};
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && sprite->file() == file) {
        engine::Director* d = engine::Director::getInstance();
        const engine::Size size = sprite->contentSize();
        const engine::Vec2 a = d->convertToUI(sprite->convertToWorldSpace(engine::Vec2(0, 0)));
        const engine::Vec2 b = d->convertToUI(sprite->convertToWorldSpace(engine::Vec2(size.width, size.height)));
        return SDL_FRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    for (const engine::Node* child : node->children())
        if (const SDL_FRect box = spriteBox(child, file); box.w > 0) return box;
    return SDL_FRect{0, 0, 0, 0};
}

const sdl_test::Rgb kHub{11, 34, 54};
const sdl_test::Rgb kTeeth{235, 240, 245};

class Gear : public ::testing::TestWithParam<GearCase> {};

TEST_P(Gear, IsDrawnWhereItsTouchAreaIsAndAClickOnItOpensTheSettings) {
    const GearCase c = GetParam();
    XServer x(c.screenW, c.screenH, c.windowManager);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    sdl_test::Picture screen, frame;
    SDL_FRect gear{0, 0, 0, 0}, play{0, 0, 0, 0};
    game.waitScreen("MainMenu").waitFrames(10);
    switch (c.shape) {
        case GearCase::AsOpened: break;
        case GearCase::Maximised:
            game.act("maximise", [&] {
                    SDL_MaximizeWindow(game.window());
                    return true;
                })
                .then(
                    "maximised", [&] { return (SDL_GetWindowFlags(game.window()) & SDL_WINDOW_MAXIMIZED) != 0; }, 300);
            break;
        case GearCase::FullScreen:
            game.key("F11").then(
                "full screen", [&] {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(game.window(), &w, &h);
                    return game.isFullscreen() && w == c.screenW && h == c.screenH;
                },
                300);
            break;
        case GearCase::Resized700:
            game.act("resize to 700x700", [&] { return x.xdotool({"windowsize", std::to_string(x11Window(game.window())), "700", "700"}); })
                .then(
                    "700x700", [&] {
                        int w = 0, h = 0;
                        SDL_GetWindowSize(game.window(), &w, &h);
                        return w == 700 && h == 700;
                    },
                    300);
            break;
    }
    game.waitFrames(10)
        .then(
            "the gear is up", [&] { return game.overlays()->gearShown() && game.overlays()->gearBox().w > 0; }, 60)
        .act("screenshots", [&] {
            gear = game.overlays()->gearBox();
            play = spriteBox(engine::Director::getInstance()->runningScene(), "BT_Play_1_1-ipad.png");
            std::string error;
            const std::string frameFile = x.file(std::string("gear-frame-") + c.name + ".png");
            if (!game.renderer()->saveScreenshot(frameFile, error) || !frame.load(frameFile, error)) return false;
            keepShot(frameFile, std::string("gear-frame-") + c.name + ".png");
            return x.capture(screen, std::string("gear-screen-") + c.name + ".png");
        });
    // Probes of the gear, in frame pixels: its hub (dark) and four points of the light ring
    // between the hub and the teeth' roots.
    struct Probe {
        float dx, dy;
        sdl_test::Rgb want;
    };
    std::vector<Probe> probes{{0, 0, kHub}};
    const float ring = 0.2f;  // of the touch box's width: half-way between the hub and the roots
    for (const auto& [ux, uy] : std::vector<std::pair<float, float>>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) probes.push_back({ux * ring, uy * ring, kTeeth});
    std::vector<SDL_Point> onScreen;
    game.act("where the probes are on the screen", [&] {
            for (const Probe& p : probes) onScreen.push_back(game.screenPoint(gear.x + gear.w * (0.5f + p.dx), gear.y + gear.h * (0.5f + p.dy)));
            return true;
        })
        .act("click the gear's middle", [&] { return game.clickFrame(gear.x + gear.w / 2, gear.y + gear.h / 2); })
        .then(
            "the settings are open", [&] { return game.overlays()->settings().isOpen(); }, 60);
    ASSERT_EQ(game.play(false, c.frameW, c.frameH), 0);
    ASSERT_EQ(game.failure(), "");

    // The touch box lies inside the frame, in its bottom-right corner.
    EXPECT_GE(gear.x, static_cast<float>(c.frameW) / 2) << c.name;
    EXPECT_GE(gear.y, static_cast<float>(c.frameH) / 2) << c.name;
    EXPECT_LE(gear.x + gear.w, static_cast<float>(c.frameW)) << c.name;
    EXPECT_LE(gear.y + gear.h, static_cast<float>(c.frameH)) << c.name;
    // PLAY pulses up to a tenth larger than its picture.
    ASSERT_GT(play.w, 0) << c.name;
    const float grow = play.w * 0.05f;
    EXPECT_LT(play.x + play.w + grow, gear.x) << c.name << ": the gear's touch area reaches PLAY (right edge " << play.x + play.w << ", gear from " << gear.x << ")";
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const float fx = gear.x + gear.w * (0.5f + probes[i].dx), fy = gear.y + gear.h * (0.5f + probes[i].dy);
        const sdl_test::Rgb inFrame = frame.at(static_cast<int>(fx), static_cast<int>(fy));
        const sdl_test::Rgb shown = screen.at(onScreen[i].x, onScreen[i].y);
        EXPECT_TRUE(sdl_test::near(inFrame, probes[i].want, 40)) << c.name << ": the frame's screenshot at (" << fx << ", " << fy << ") is " << inFrame
                                                                 << ", the gear is " << probes[i].want;
        EXPECT_TRUE(sdl_test::near(shown, probes[i].want, 40)) << c.name << ": the screen at (" << onScreen[i].x << ", " << onScreen[i].y << ") is "
                                                               << shown << ", the gear is " << probes[i].want;
    }
}

// The 1366x768 laptop (the window opens at 960x720 there), maximised and full screen at
// 1920x1080, a window resized to 700x700 and a frame of 160x120 (in a window of the smallest
// size, 320x240).
INSTANTIATE_TEST_SUITE_P(Desktop, Gear,
                         ::testing::Values(GearCase{"laptop960x720", 1366, 768, true, 1024, 768, GearCase::AsOpened},
                                           GearCase{"maximised1920x1080", 1920, 1080, true, 1024, 768, GearCase::Maximised},
                                           GearCase{"fullscreen-bare1920x1080", 1920, 1080, false, 1024, 768, GearCase::FullScreen},
                                           GearCase{"window700x700", 1280, 1024, false, 1024, 768, GearCase::Resized700},
                                           GearCase{"frame160x120", 1280, 1024, false, 160, 120, GearCase::AsOpened}),
                         [](const ::testing::TestParamInfo<GearCase>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace desktop_test
