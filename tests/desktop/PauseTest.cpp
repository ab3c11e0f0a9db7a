// Pausing as a desktop player expects it: Esc in a running hunt pauses it first and says how
// to leave, Esc again leaves; a paused hunt is dimmed under "Paused — P or click to play" and a
// click plays on; a window in the background says that the game is paused there. Real X input,
// checked on the X screen and on the frame's own screenshot.

#include <gtest/gtest.h>

#include "tests/desktop/GameWindow.h"
#include "tests/desktop/Shots.h"

namespace desktop_test {
namespace {

const sdl_test::Rgb kSignText{255, 214, 102};  // the sign's first line (the panels' title colour)

// Pixels of the sign's colour in the band where its first line is drawn, on the X screen.
int signPixels(const sdl_test::Picture& screen, GameWindow& game) {
    // The band runs 5% of the frame's height either side of 42%: in a frame 768 high that is from
    // about y 284 to 361. It is set in frame coordinates and screenPoint turns it into screen
    // pixels, so the count follows the window's place and size.
    const float fw = static_cast<float>(game.renderer()->frameWidth()), fh = static_cast<float>(game.renderer()->frameHeight());
    const SDL_Point from = game.screenPoint(0, fh * 0.42f - fh * 0.05f), to = game.screenPoint(fw, fh * 0.42f + fh * 0.05f);
    int n = 0;
    // Clamped to the picture, so a band that lies partly off the screen is counted only where
    // pixels exist, and one wholly outside gives 0.
    for (int y = std::max(0, from.y); y < std::min(screen.height(), to.y); ++y)
        for (int x = std::max(0, from.x); x < std::min(screen.width(), to.x); ++x)
            if (sdl_test::near(screen.at(x, y), kSignText, 50)) ++n;
    return n;
}

// Probes of the frame away from the sign's band: how many are dimmed (about 0.41 of `before`).
int dimmedProbes(const sdl_test::Picture& before, const sdl_test::Picture& paused, int& probes) {
    int dimmed = 0;
    probes = 0;
    for (int i = 1; i < 8; ++i) {
        for (int j = 1; j < 8; ++j) {
            // Rows 3 and 4 lie at 37.5% and 50% of the height, on the sign's band and just below
            // it. Leaving them out makes 35 probes of the 49 grid points.
            if (j == 3 || j == 4) continue;  // the sign's band
            // Positions come from `before` and are used in both pictures, so the two must have the
            // same size.
            const int x = before.width() * i / 8, y = before.height() * j / 8;
            const sdl_test::Rgb b = before.mean(x, y, 2), p = paused.mean(x, y, 2);
            ++probes;
            // Whole-number scaling: a channel of 200 is expected back as 200 * 105 / 255 = 82.
            const sdl_test::Rgb want{b.r * 105 / 255, b.g * 105 / 255, b.b * 105 / 255};
            if (sdl_test::near(p, want, 24)) ++dimmed;
        }
    }
    return dimmed;
}

// Saves the renderer's own frame and reads it back into `out`. The file is kept under the same
// name only once both have worked; on failure the error text is dropped and false goes back to the
// script's step.
bool frameShot(GameWindow& game, XServer& x, const std::string& name, sdl_test::Picture& out) {
    std::string error;
    const std::string file = x.file(name);
    if (!game.renderer()->saveScreenshot(file, error) || !out.load(file, error)) return false;
    keepShot(file, name);
    return true;
}

// Maps two opposite corners of the frame and takes their difference, so the rectangle carries both
// where the frame is shown and how far it is scaled. compareShown needs exactly that to find a
// frame position on the screen.
SDL_FRect frameOnScreen(GameWindow& game) {
    const SDL_Point a = game.screenPoint(0, 0);
    const SDL_Point b = game.screenPoint(static_cast<float>(game.renderer()->frameWidth()), static_cast<float>(game.renderer()->frameHeight()));
    return SDL_FRect{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)};
}

// Both halves matter: a paused director on another screen is not a paused hunt, and a running hunt
// is not one either.
bool huntPaused() { return GameWindow::runningScreen() == "Screen1" && engine::Director::getInstance()->isPaused(); }

TEST(Pause, EscInAHuntPausesFirstWithASignAndEscAgainLeaves) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    // The steps below fill these by reference while play() runs the script, so they have to
    // outlive it; the checks on the pictures come after.
    sdl_test::Picture before, paused, screen;
    SDL_FRect shown{0, 0, 0, 0};
    int sign = 0;
    // The reference shot has to come before Escape, because dimming is judged against it. The
    // check after Escape asks for the engine's pause and the overlay's Hunt sign together, since
    // either could be there without the other.
    game.waitScreen("MainMenu").waitFrames(20).key("Return").waitScreen("ChooseGun").waitFrames(10).key("1").waitScreen("Screen1").waitFrames(90).act("the frame running", [&] { return frameShot(game, x, "pause-before.png", before); }).key("Escape").then(
                                                                                                                                                                                                                                                            "Esc paused the hunt", [&] { return huntPaused() && game.overlays()->pause() == host::Overlays::Pause::Hunt; }, 60)
        .waitFrames(3)
        .act("screenshots of the pause", [&] {
            // The frame's place, both pictures and the sign count are taken in one step while the
            // hunt stands still and the window exists. That way they describe the same moment, and
            // the checks after play() need nothing more from the window.
            shown = frameOnScreen(game);
            if (!frameShot(game, x, "pause-hunt-frame.png", paused) || !x.capture(screen, "pause-hunt-screen.png")) return false;
            sign = signPixels(screen, game);
            return true;
        })
        .waitFrames(30)
        .then(
            "still in the hunt, still paused", [] { return huntPaused(); }, 1)
        .key("Escape")
        .waitScreen("ChooseGun", 120)
        // P pauses too, and a click anywhere plays on.
        .waitFrames(10)
        .key("1")
        .waitScreen("Screen1")
        .waitFrames(90)
        .key("p")
        .then(
            "P paused it", [] { return huntPaused(); }, 60)
        .waitFrames(3)
        .act("click on the sea", [&] { return game.clickFrame(700, 500); })
        .then(
            "the click played on", [] { return GameWindow::runningScreen() == "Screen1" && !engine::Director::getInstance()->isPaused(); }, 60)
        .then(
            "the sign is gone", [&] { return game.overlays()->pause() == host::Overlays::Pause::None; }, 5)
        .key("BackSpace")
        .waitScreen("ChooseGun", 120);
    // These stop the test when the script did not get through, so the checks below do not run on
    // pictures that were never taken.
    ASSERT_EQ(game.play(), 0);
    ASSERT_EQ(game.failure(), "");

    int probes = 0;
    const int dimmed = dimmedProbes(before, paused, probes);
    // With 35 probes this asks for 26. The rest is slack for places where something moved between
    // the two shots.
    EXPECT_GE(dimmed, probes * 3 / 4) << "the paused frame is dimmed: " << dimmed << " of " << probes << " probes";
    EXPECT_GT(sign, 200) << "the sign's line is on the screen";
    const Comparison c = compareShown(paused, screen, shown);
    // A tenth of the probes may differ, as the screen shows the frame scaled to the window while
    // the screenshot has it at its own size.
    EXPECT_GE(c.matched, c.probes * 9 / 10) << "the screen shows the paused frame as its screenshot has it: " << c.misses;
}

TEST(Pause, AWindowInTheBackgroundSaysTheGameIsPaused) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    // Created by a step of the script, so it is null until that step has run; the later focus
    // steps rely on that order.
    SDL_Window* other = nullptr;
    sdl_test::Picture screen, frame;
    int sign = 0;
    // The game is given the focus first, so that handing it to the other window is a real loss of
    // focus and not the state it started in.
    game.waitScreen("MainMenu").waitFrames(20).key("Return").waitScreen("ChooseGun").waitFrames(10).key("1").waitScreen("Screen1").waitFrames(60).act("another window", [&] {
                                                                                                                                                     other = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
                                                                                                                                                     return other != nullptr;
                                                                                                                                                 })
        .waitFrames(5)
        .act("the game has the focus", [&] { return x.xdotool({"windowfocus", "--sync", std::to_string(x11Window(game.window()))}); })
        .waitFrames(5)
        .act("focus the other window", [&] { return x.xdotool({"windowfocus", "--sync", std::to_string(x11Window(other))}); })
        .then(
            "the game is in the background", [&] { return game.inBackground() && game.overlays()->pause() == host::Overlays::Pause::Background; }, 300)
        .act("screenshots", [&] {
            if (!frameShot(game, x, "pause-background-frame.png", frame) || !x.capture(screen, "pause-background-screen.png")) return false;
            // Counted with the same band and colour as the hunt's pause sign, so both signs have
            // to keep their first line there. It is read before the focus returns, since the sign
            // then goes away.
            sign = signPixels(screen, game);
            return true;
        })
        .act("focus the game again", [&] { return x.xdotool({"windowfocus", "--sync", std::to_string(x11Window(game.window()))}); })
        .then(
            "back, and no sign", [&] { return !game.inBackground() && game.overlays()->pause() == host::Overlays::Pause::None; }, 300)
        .then(
            "the hunt runs", [] { return GameWindow::runningScreen() == "Screen1" && !engine::Director::getInstance()->isPaused(); }, 5);
    ASSERT_EQ(game.play(), 0);
    ASSERT_EQ(game.failure(), "");
    if (other) SDL_DestroyWindow(other);
    EXPECT_GT(sign, 200) << "the background sign is on the screen";
}

}  // namespace
}  // namespace desktop_test
