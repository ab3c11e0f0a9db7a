// The settings panel: opened by the gear over the main menu, changed by clicks and keys (and
// a pad), applied at once and back after a restart; "Quit Pelagor?" on Esc.

#include <gtest/gtest.h>

#include "platform/sdl/SdlAudio.h"
#include "tests/desktop/GameWindow.h"

namespace desktop_test {
namespace {

using Row = host::SettingsPanel::Row;

// Used to click the middle of a box, away from its edges. The panel's boxes are in frame
// coordinates, as clickFrame takes them.
SDL_FPoint centre(SDL_FRect r) { return SDL_FPoint{r.x + r.w / 2, r.y + r.h / 2}; }

// Both launches share one XServer and with it the data folder where the settings are kept. The
// inner block ends the first game before the second starts, so the second can only know the values
// from what was saved.
TEST(Settings, ThePanelChangesSensitivityInversionAndVolumesAndTheySurviveARestart) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    {
        GameWindow game(x);
        // Null until the gear is clicked. The lambdas hold it by reference and so see the later
        // value, but no step before that click may use it.
        host::SettingsPanel* panel = nullptr;
        auto click = [&](SDL_FRect box) {
            const SDL_FPoint p = centre(box);
            return game.clickFrame(p.x, p.y);
        };
        // The keys depend on the order of the rows. From the first row, one Down reaches up-down
        // sensitivity, two more its inversion and four more the music volume. One step of
        // sensitivity goes from 1 up to 1.25 or down to 0.80; volumes move by 10 points, so two
        // Lefts make 80%. A row added in between shifts every later key.
        game.waitScreen("MainMenu")
            .then(
                "the first launch shows the hint", [&] { return game.overlays()->hintShown(); }, 5)
            .waitFrames(10)
            .then(
                "the gear is over the menu", [&] { return game.overlays()->gearShown() && game.overlays()->gearBox().w > 0; }, 5)
            .act("click the gear", [&] {
                panel = &game.overlays()->settings();
                return click(game.overlays()->gearBox());
            })
            .then(
                "the panel is open", [&] { return panel->isOpen(); }, 60)
            .waitFrames(2)
            .act("click + of the left-right sensitivity", [&] { return click(panel->plusBox(Row::SensitivityX)); })
            .then(
                "1.25", [&] { return game.input()->sensitivityX() == 1.25f; }, 60)
            .key("Down")
            .key("Left")
            .then(
                "up-down 0.80 by keys", [&] { return game.input()->sensitivityY() == 0.8f; }, 60)
            .key("Down")
            .key("Down")
            .key("Return")
            .then(
                "up-down inverted", [&] { return game.input()->invertY() && !game.input()->invertX(); }, 60)
            .key("Down")
            .key("Down")
            .key("Down")
            .key("Down")
            .key("Left")
            .key("Left")
            .then(
                "music at 80 %", [&] { return game.audio()->musicVolume() == 0.8f; }, 60)
            .waitFrames(2)
            .act("click - of the effects volume", [&] { return click(panel->minusBox(Row::EffectsVolume)); })
            .then(
                "effects at 90 %", [&] { return game.audio()->effectsVolume() == 0.9f; }, 60)
            .waitFrames(2)
            .act("screenshot", [&] {
                sdl_test::Picture shot;
                return x.capture(shot, "settings-panel.png", x11Window(game.window()));
            })
            .key("Escape")
            .then(
                "Esc closes the panel", [&] { return !panel->isOpen() && game.overlays()->front() == host::Overlays::Kind::None; }, 60)
            .key("F2")
            .then(
                "F2 opens it too", [&] { return panel->isOpen(); }, 60)
            .key("F2")
            .then(
                "and closes it", [&] { return !panel->isOpen(); }, 60)
            .key("Escape")
            .then(
                "Esc on the menu asks", [&] { return game.overlays()->front() == host::Overlays::Kind::QuitBox; }, 60)
            .key("Escape")
            .then(
                "Esc again cancels", [&] { return game.overlays()->front() == host::Overlays::Kind::None; }, 60)
            .key("Escape")
            .key("Return")  // Quit is highlighted
            .waitFrames(60)
            .act("the game should have quit", [] { return false; });
        // The script's last step returns false, so it would be a failure if it were ever reached.
        // An empty failure therefore shows that Return on the highlighted Quit ended the game
        // during the 60 frames before it.
        EXPECT_EQ(game.play(), 0);
        EXPECT_EQ(game.failure(), "") << "Enter on \"Quit\" ends the game";
    }
    // A second launch: everything comes back.
    GameWindow again(x);
    // Each of these starts at a value that the checks below refuse, here and for the input values
    // further down, so a reading step that never ran cannot pass as restored settings.
    float musicVolume = 0, effectsVolume = 0;
    bool hintAgain = true;
    again.waitScreen("MainMenu").act("read", [&] {
        hintAgain = again.overlays()->hintShown();
        musicVolume = again.audio()->musicVolume();
        effectsVolume = again.audio()->effectsVolume();
        return true;
    });
    float sx = 0, sy = 0;
    bool ix = true, iy = false;
    // Added to the same script before play(), so it reads in the same launch, right after the step
    // above.
    again.act("read the input", [&] {
        sx = again.input()->sensitivityX();
        sy = again.input()->sensitivityY();
        ix = again.input()->invertX();
        iy = again.input()->invertY();
        return true;
    });
    EXPECT_EQ(again.play(), 0);
    EXPECT_EQ(again.failure(), "");
    EXPECT_FALSE(hintAgain) << "the hint comes on the first launch only";
    EXPECT_FLOAT_EQ(sx, 1.25f);
    EXPECT_FLOAT_EQ(sy, 0.8f);
    EXPECT_FALSE(ix);
    EXPECT_TRUE(iy);
    EXPECT_FLOAT_EQ(musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(effectsVolume, 0.9f);
}

// "Aim with" goes round stick, pad tilt and both, by keys, and is kept.
TEST(Settings, AimWithGoesRoundStickPadTiltAndBothAndIsKept) {
    XServer x(1280, 1024, false);
    DESKTOP_REQUIRE(x);
    GameWindow game(x);
    // Compares both flags, so "the stick alone" also means that pad tilt is off.
    auto aims = [&game](bool stick, bool tilt) { return game.input()->stickAims() == stick && game.input()->padTiltAims() == tilt; };
    game.waitScreen("MainMenu").then(
                                   "both by default", [&] { return aims(true, true); }, 1)
        .key("F2");
    // The panel opens on its first row, so the row's number is also the count of Downs that leads
    // to it. The loop thus follows the enum when rows before this one are added or removed.
    for (int i = 0; i < Row::AimWith; ++i) game.key("Down");
    // Starting from both, Return steps on to the stick and Right to pad tilt, so either key moves
    // the choice forward. The first check makes sure the keys act on this row and not on a
    // neighbour.
    game.then(
            "on the row", [&] { return game.overlays()->settings().selected() == Row::AimWith; }, 60)
        .key("Return")
        .then(
            "the stick alone", [&] { return aims(true, false) && game.settings().aimWith == host::AimWith::Stick; }, 60)
        .key("Right")
        .then(
            "pad tilt alone", [&] { return aims(false, true) && game.overlays()->settings().valueText(Row::AimWith) == "pad tilt"; }, 60)
        .key("Escape")
        .then(
            "closed", [&] { return !game.overlays()->settings().isOpen(); }, 60);
    EXPECT_EQ(game.play(), 0);
    EXPECT_EQ(game.failure(), "");
    // The line breaks on both sides make this match a whole line, not the tail of another key or
    // the start of a longer value.
    EXPECT_NE(sdl_test::readFile(x.dataDir() + "/desktop.conf").find("\naim_with=tilt\n"), std::string::npos);
}

// The panel by pad (events as SDL hands them over) and its edges, without a window.
TEST(SettingsPanel, APadReachesEveryRowAndValuesStopAtTheirLimits) {
    host::SettingsPanel panel;
    // Gathers what the panel reports through its change callback, to show that changes reach the
    // owner and not just the panel's own values.
    std::vector<host::DesktopSettings> seen;
    panel.setOnChange([&](const host::DesktopSettings& s) { seen.push_back(s); });
    panel.open(host::DesktopSettings{});
    auto pad = [&](Uint8 button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        // The panel has to claim every pad press while it is open. A pad event has no position, so
        // the mapping to frame coordinates just hands its input back.
        EXPECT_TRUE(panel.handle(e, [](float px, float py) { return SDL_FPoint{px, py}; }));
    };
    // More presses than the range needs, so the last ones push against the upper limit.
    for (int i = 0; i < 20; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_FLOAT_EQ(panel.values().sensitivityX, 4.0f) << "up to 4";
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(panel.values().invertX);
    // From left-right inversion, the third row, six Downs lead to the effects volume. Fifteen
    // Lefts of 10 points would take 100 to -50, so the value has to stop at 0.
    for (int i = 0; i < 6; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    for (int i = 0; i < 15; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(panel.values().effectsVolume, 0) << "down to 0";
    for (int i = 0; i < 5; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(panel.selected(), Row::Close) << "the last row";
    EXPECT_FALSE(seen.empty());
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(panel.isOpen()) << "A on Close closes it";
    // Opened again with the values it holds, to try B on a panel that has just been closed by A.
    panel.open(panel.values());
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(panel.isOpen()) << "B closes it";
}

TEST(DesktopSettingsFile, KeepsEveryValueAndSkipsWhatItDoesNotKnow) {
    sdl_test::TempDir dir;
    host::DesktopSettings s;
    s.sensitivityX = 1.5f;
    s.sensitivityY = 0.5f;
    s.invertY = true;
    s.mouseAim = true;
    s.aimWith = host::AimWith::PadTilt;
    s.fullscreen = true;
    s.musicVolume = 30;
    s.effectsVolume = 70;
    s.windowWidth = 900;
    s.windowHeight = 675;
    s.frameWidth = 1024;
    s.frameHeight = 768;
    // A window may lie partly left of the screen, so a negative position has to come back with its
    // sign.
    s.windowX = -20;
    s.windowY = 40;
    s.hintSeen = true;
    std::string error;
    // The file goes into a subfolder that the test does not create, so saving has to make it.
    ASSERT_TRUE(host::saveDesktopSettings(dir.file("sub/desktop.conf"), s, error)) << error;
    host::DesktopSettings back;
    ASSERT_TRUE(host::loadDesktopSettings(dir.file("sub/desktop.conf"), back));
    EXPECT_TRUE(back == s) << host::formatDesktopSettings(back);

    // An older file (one sensitivity), a bad value and an unknown key.
    sdl_test::writeFile(dir.file("old.conf"), "# old\nsensitivity=2\nmusic_volume=250\naim_with=sideways\nfuture_key=1\n");
    host::DesktopSettings old;
    // Loading still succeeds with bad and unknown lines in the file; each is passed over by
    // itself. Only the missing file at the end gives false. The single old sensitivity fills both
    // axes.
    ASSERT_TRUE(host::loadDesktopSettings(dir.file("old.conf"), old));
    EXPECT_FLOAT_EQ(old.sensitivityX, 2.0f);
    EXPECT_FLOAT_EQ(old.sensitivityY, 2.0f);
    EXPECT_EQ(old.musicVolume, 100) << "a bad value keeps the default";
    EXPECT_EQ(old.aimWith, host::AimWith::Both) << "so does an unknown aim";
    EXPECT_FALSE(host::loadDesktopSettings(dir.file("none.conf"), old));
}

TEST(WindowSize, FitsTheUsableAreaKeepingItsAspect) {
    // `frame` is the room the window's borders and title bar take in all, width and height; it
    // comes off the usable area before a size is chosen.
    struct Case {
        int w, h;
        SDL_Rect usable;
        SDL_Point frame;
        SDL_Point want;
    };
    // In the second case 1366x768 less 16x48 leaves 1350x720: 768 is too high, 960x720 just fits.
    // With the panel only 690 rows are left, so 800x600 is next. In 600x420 the height decides:
    // 420 / 768 of 1024 is 560. For 16:9, a width of 1000 gives 562.5, rounded to 563.
    const Case cases[] = {
        {1024, 768, {0, 0, 1920, 1080}, {16, 48}, {1024, 768}},  // fits
        {1024, 768, {0, 0, 1366, 768}, {16, 48}, {960, 720}},    // a laptop with a title bar: the next usual size
        {1024, 768, {0, 0, 1366, 738}, {16, 48}, {800, 600}},    // ... and a panel too
        {1024, 768, {0, 0, 1366, 768}, {0, 0}, {1024, 768}},     // no window manager: no bar to leave room for
        {1024, 768, {0, 0, 600, 420}, {0, 0}, {560, 420}},       // smaller than every usual size: scaled to fit
        {1280, 720, {0, 0, 1024, 600}, {0, 0}, {1000, 563}},     // 16:9 kept
    };
    for (const Case& c : cases) {
        const SDL_Point got = host::WindowPlatform::fitWindowSize(c.w, c.h, c.usable, c.frame);
        EXPECT_EQ(got.x, c.want.x) << c.w << "x" << c.h << " in " << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(got.y, c.want.y) << c.w << "x" << c.h << " in " << c.usable.w << "x" << c.usable.h;
    }
}

}  // namespace
}  // namespace desktop_test
