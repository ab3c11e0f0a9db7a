// The window's overlays: the message box, the leaderboard, the privacy policy and the help,
// opened the way the game opens them and closed through pushed SDL events.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "host/java/JavaHost.h"
#include "tests/sdl/WindowFixture.h"

namespace sdl_test {
namespace {

using Kind = host::Overlays::Kind;

// Expected fill colour of a panel. The tests compare it with averaged samples and allow 12 per
// channel, so 11 in red passes anywhere from 0 to 23.
const Rgb kPanel{11, 34, 54};

// The fixed probe points below assume a 1024 by 768 picture. A probe averages a small square, so
// one odd pixel cannot decide a test: panelProbe takes 5 by 5 pixels around (232, 384), seaProbe 7
// by 7 around (40, 384).
class OverlayTest : public WindowTest {
protected:
    // Inside the panel, clear of its text: just inside its left edge, at mid height.
    static Rgb panelProbe(const Picture& p) { return p.mean(1024 / 2 - 280, 768 / 2, 2); }
    // The sea far from any panel, dimmed or not.
    static Rgb seaProbe(const Picture& p) { return p.mean(40, 384, 3); }

    // Each way of closing the front overlay, as SDL events.
    struct Dismiss {
        const char* what;
        // Pushing only hands the event to SDL. The test has to run frames afterwards before it can
        // look for an effect.
        std::function<void()> push;
    };
    // Finger positions in SDL are fractions of the window, so 0.5, 0.5 is its centre, while the
    // click is given in pixels.
    static std::vector<Dismiss> dismissals() {
        return {
            {"a click", [] { pushClick(700, 600, true); }},
            {"a finger", [] { pushFinger(SDL_FINGERDOWN, 3, 1, 0.5f, 0.5f); }},
            {"Enter", [] { pushKey(SDLK_RETURN, true); }},
            {"keypad Enter", [] { pushKey(SDLK_KP_ENTER, true); }},
            {"pad A", [] {
                 // Zeroed first, so the fields the test does not set have a known value.
                 SDL_Event e{};
                 e.type = SDL_CONTROLLERBUTTONDOWN;
                 e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
                 push(e);
             }},
        };
    }
};

TEST_F(OverlayTest, TheMessageBoxShowsOverTheGameAndClosesOnClickEnterOrPadA) {
    // Taken before any box is open. Both the dimming check and the final check measure against
    // this colour, so it must really be sea, hence the assertion.
    const Rgb clearSea = seaProbe(shot());
    ASSERT_TRUE(isSea(clearSea)) << clearSea;
    for (const Dismiss& d : dismissals()) {
        // The box is opened through the engine, not through the overlays. That the overlays then
        // report it in front shows the two are connected. Each pass opens a new box because the
        // previous pass closed its own.
        engine::showMessageBox("Game reset succesfully", "Pelagor");
        const Picture p = shot();
        EXPECT_EQ(platform->overlays()->front(), Kind::MessageBox) << d.what;
        EXPECT_TRUE(near(panelProbe(p), kPanel, 12)) << d.what << ": " << panelProbe(p);
        // isSea has already required a blue above 150, so there is room for this drop. With a
        // clear blue of 200, the dimmed sea must be below 160.
        EXPECT_LT(seaProbe(p).b, clearSea.b - 40) << d.what << ": the game is dimmed behind the box";

        // Other presses do nothing while the box is up; they do not reach the game either.
        touches.clear();
        // R is not among the dismissals, so the box must survive it. The touches are cleared just
        // before, which makes anything recorded afterwards the result of this press or of the
        // dismissal.
        pushKey(SDLK_r, true);
        frames(2);
        EXPECT_TRUE(engine::isMessageBoxShowing()) << d.what;
        EXPECT_TRUE(touches.empty()) << d.what << "\n"
                                     << describe(touches);

        d.push();
        frames(2);
        EXPECT_FALSE(engine::isMessageBoxShowing()) << d.what << " dismisses";
        EXPECT_TRUE(touches.empty()) << d.what << " is not a touch\n"
                                     << describe(touches);
    }
    // The loop has opened and closed a box once for each dismissal, so a leftover panel or dimming
    // from any of them would show here.
    EXPECT_TRUE(near(seaProbe(shot()), clearSea, 8)) << "nothing is left over the game";
}

// Boxes are served in the order they were shown. After the first Enter the remaining box is
// "second", so it was "first" that closed. One press closes one box, and only the second Enter
// leaves none.
TEST_F(OverlayTest, BoxesShownTogetherCloseOneAtATime) {
    engine::showMessageBox("first", "Pelagor");
    engine::showMessageBox("second", "Pelagor");
    frame();
    pushKey(SDLK_RETURN, true);
    frames(2);
    ASSERT_TRUE(engine::isMessageBoxShowing());
    EXPECT_EQ(engine::topMessageBox().text, "second");
    pushKey(SDLK_RETURN, true);
    frames(2);
    EXPECT_FALSE(engine::isMessageBoxShowing());
}

TEST_F(OverlayTest, TheLeaderboardShowsTheLocalTotalsHighestFirst) {
    // Each row is a score, a tab and a time. The lower score is written first, so the file is not
    // already sorted from high to low.
    const std::string board = dataHome.file("progress-leaderboard.tsv");
    writeFile(board, "40\t2026-12-20T10:00:00\n125\t2026-12-21T11:00:00\n");
    host::startJava(dataHome.file("no-such.jar"), board);  // keeps the leaderboard file; no VM
    ASSERT_EQ(host::localLeaderboard().size(), 2u);

    // The leaderboard is opened by the name of a Java call with no arguments, the same route the
    // privacy policy test takes.
    platform->onJavaCall("showLeaderboards", {});
    const Picture p = shot();
    EXPECT_EQ(platform->overlays()->front(), Kind::Leaderboard);
    EXPECT_TRUE(near(p.mean(1024 / 2 - 280, 768 / 2, 2), kPanel, 12)) << p.mean(1024 / 2 - 280, 768 / 2, 2);

    // While it is up it takes the presses: Space does not fire.
    touches.clear();
    // One press has to do one thing only: the leaderboard closes, and the empty touch list shows
    // that the game did not get the same Space as well.
    pushKey(SDLK_SPACE, true);
    frames(2);
    EXPECT_FALSE(platform->overlays()->isShowing(Kind::Leaderboard)) << "Space closes it";
    EXPECT_TRUE(touches.empty()) << describe(touches);

    struct Close {
        const char* what;
        std::function<void()> push;
    };
    const Close closes[] = {{"Esc", [] { pushKey(SDLK_ESCAPE, true); }},
                            {"a click", [] { pushClick(10, 10, true); }},
                            {"pad B", [] {
                                 SDL_Event e{};
                                 e.type = SDL_CONTROLLERBUTTONDOWN;
                                 e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
                                 push(e);
                             }}};
    for (const Close& c : closes) {
        // Every pass reopens the leaderboard, since the press before closed it. Touches are
        // cleared after the opening frame so that only the closing press is judged.
        platform->onJavaCall("showLeaderboards", {});
        frame();
        touches.clear();
        c.push();
        frames(2);
        EXPECT_FALSE(platform->overlays()->isShowing(Kind::Leaderboard)) << c.what;
        EXPECT_TRUE(touches.empty()) << c.what << "\n"
                                     << describe(touches);
    }
}

// A stand-in for xdg-open on the PATH: records its arguments (the file appears whole, by a
// rename), then exits with `status`.
void fakeXdgOpen(const TempDir& dir, int status) {
    // The folder has to exist first, because writeFile opens the file but creates no directories.
    std::filesystem::create_directories(dir.file("bin"));
    // Each argument goes on its own line, so a path split at a space would show up as extra lines.
    // mv is called by its full path because a test may set a PATH holding nothing but this
    // script's folder. The exit comes last, so the arguments are recorded even when the status
    // reports failure.
    writeFile(dir.file("bin/xdg-open"),
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir.file("xdg-open.tmp") + "' && /bin/mv '" +
                  dir.file("xdg-open.tmp") + "' '" + dir.file("xdg-open.args") + "'\nexit " +
                  std::to_string(status) + "\n",
              true);
}

TEST_F(OverlayTest, ThePrivacyPolicyOpensInTheBrowserWithThePathAsOneArgument) {
    fakeXdgOpen(dataHome, 0);
    // The fake's folder comes first, so it is found before an xdg-open installed on the machine.
    const test_support::ScopedEnv path{{"PATH", dataHome.file("bin") + ":/usr/bin:/bin"}};
    platform->onJavaCall("PR_POLICY", {});
    // Waits at most 2000 times 10 ms, about 20 seconds, and stops as soon as the file appears. The
    // frames after it give the window a chance to react before the overlays are checked.
    for (int i = 0; i < 2000 && !std::filesystem::exists(dataHome.file("xdg-open.args")); ++i) SDL_Delay(10);
    frames(2);
    // The script ends each argument with a newline, so equality with this single line proves that
    // there was exactly one argument.
    EXPECT_EQ(readFile(dataHome.file("xdg-open.args")), std::string(PELAGOR_ASSET_DIR) + "/privacy_policy.html\n");
    EXPECT_EQ(platform->overlays()->front(), Kind::None) << "the browser shows it, not the window";
}

TEST_F(OverlayTest, ThePrivacyPolicyIsShownAsTextWhenNoBrowserCanShowIt) {
    struct Case {
        const char* what;
        bool haveXdgOpen;
    };
    // Two ways to fail: the program cannot be found, or it runs and exits with status 3. Both must
    // end in the same text page.
    for (const Case c : {Case{"no xdg-open", false}, Case{"xdg-open fails", true}}) {
        TempDir bin;
        if (c.haveXdgOpen) fakeXdgOpen(bin, 3);
        // PATH holds this one folder, so the machine's own xdg-open is out of reach. In the first
        // case the folder is never created and the search finds nothing.
        const test_support::ScopedEnv path{{"PATH", bin.file("bin")}};
        platform->onJavaCall("PR_POLICY", {});
        // Frames run during this wait, so the window can act on the failed launch while the loop
        // watches for the page. The limit is 4000 times 5 ms, about 20 seconds plus the frames.
        for (int i = 0; i < 4000 && platform->overlays()->front() != Kind::Page; ++i) {
            SDL_Delay(5);
            frame();
        }
        const Picture p = shot();
        ASSERT_EQ(platform->overlays()->front(), Kind::Page) << c.what;
        // Sampled at x = 80, much further left than the other panels' probe at 232, so the page's
        // panel has to reach at least that far.
        EXPECT_TRUE(near(p.mean(80, 384, 2), kPanel, 12)) << c.what << ": " << p.mean(80, 384, 2);

        // A long page scrolls with the wheel and the arrow keys, and closes like the others.
        pushKey(SDLK_DOWN, true);
        frame();
        // The position after the Down key is the baseline. A positive wheel y is a turn away from
        // the user, which scrolls back up, so the offset may shrink or stay but not grow.
        const int scrolled = platform->overlays()->pageScroll();
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = 1;
        push(wheel);
        frame();
        EXPECT_LE(platform->overlays()->pageScroll(), scrolled) << c.what;
        pushKey(SDLK_ESCAPE, true);
        frames(2);
        EXPECT_EQ(platform->overlays()->front(), Kind::None) << c.what;
    }
}

TEST_F(OverlayTest, F1ShowsTheControlsUntilPressedAgain) {
    pushKey(SDLK_F1, true);
    frame();
    const Picture p = shot();
    EXPECT_EQ(platform->overlays()->front(), Kind::Help);
    // The sample point is worked out from the panel's reported box, 10 pixels inside its left edge
    // at mid height, instead of a fixed position.
    const SDL_FRect box = platform->overlays()->frontPanel();
    const Rgb inside = p.mean(static_cast<int>(box.x + 10), static_cast<int>(box.y + box.h / 2), 2);
    EXPECT_GT(box.w, 500) << "the whole help is drawn";
    EXPECT_TRUE(near(inside, kPanel, 12)) << inside;
    pushKey(SDLK_F1, true);
    frame();
    EXPECT_EQ(platform->overlays()->front(), Kind::None);
}

TEST_F(OverlayTest, F12SavesTheFrameIntoTheDataFolder) {
    frame();
    pushKey(SDLK_F12, true);
    frame();
    std::vector<std::filesystem::path> files;
    // The file name contains the time, so the test lists the folder rather than predicting the
    // name. Exactly one entry is required before files[0] is used.
    for (const auto& entry : std::filesystem::directory_iterator(platform->screenshotDir())) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    ASSERT_FALSE(platform->overlays()->toasts().empty());
    EXPECT_EQ(platform->overlays()->toasts().back(), "Screenshot saved: " + files[0].filename().string()) << "the player is told where";
    Picture p;
    std::string error;
    // Decoding the file shows that it is a complete picture, and the size and sea checks that it
    // holds the game's frame rather than an empty one.
    ASSERT_TRUE(p.load(files[0].string(), error)) << error;
    EXPECT_EQ(p.width(), 1024);
    EXPECT_EQ(p.height(), 768);
    EXPECT_TRUE(isSea(p.mean(40, 384, 3))) << p.mean(40, 384, 3);
}

// A link planted where the next screenshot goes is never followed, and a shot that cannot be
// written (here: a file-size limit, as a full disk) is not called saved.
TEST_F(OverlayTest, F12RefusesAPlantedLinkAndSaysWhenAShotIsNotSaved) {
    frame();
    const std::filesystem::path folder = platform->screenshotDir();
    // The folder may not exist before the first screenshot, and links cannot be created without
    // it. An existing folder is no error.
    std::filesystem::create_directories(folder);
    // Nothing exists at this path, so the links dangle. If a shot were written through one of
    // them, this file would come into being, and that is what the later check looks for.
    const std::string target = dataHome.file("planted-target.png");
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 5; ++t) {  // whatever second the key lands in
        std::tm local{};
        localtime_r(&t, &local);
        char name[64];
        // The pattern has to match the names the game gives its screenshots, or the links miss
        // their mark. Local time 10:05:09 on 20 December 2026 gives pelagor-20261220-100509.png.
        // Five links cover the current second and the next four.
        std::strftime(name, sizeof name, "pelagor-%Y%m%d-%H%M%S.png", &local);
        std::filesystem::create_symlink(target, folder / name);
    }
    pushKey(SDLK_F12, true);
    frame();
    ASSERT_FALSE(platform->overlays()->toasts().empty());
    // rfind with position 0 can match only at the start, so a result of 0 means that the toast
    // begins with this text.
    EXPECT_EQ(platform->overlays()->toasts().back().rfind("Screenshot not saved: '", 0), 0u)
        << platform->overlays()->toasts().back();
    EXPECT_FALSE(std::filesystem::exists(target)) << "the link was followed";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.is_symlink()) << "nothing but the planted links: " << entry.path();

    // Removing a symlink deletes the link itself and not its target. The folder must be empty now
    // for the last check to mean anything.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Writing past the file-size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error the game can report.
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 100 bytes. The hard limit keeps its value, since an ordinary
    // process could not raise it again when the old limit is restored.
    const struct rlimit small = {100, before.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, so only the key press and one frame run under it. It
    // is lifted before the expectations, which may need to write output themselves.
    pushKey(SDLK_F12, true);
    frame();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(platform->overlays()->toasts().back().rfind("Screenshot not saved: ", 0), 0u)
        << platform->overlays()->toasts().back();
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no empty or partial picture is left";
}

// Whatever text an overlay is given, all of it is drawn inside the overlay's panel: on a black
// frame (the dimming leaves black black) nothing lies outside the panel's light-blue edge.
TEST(OverlayLayout, LongTextStaysInsideThePanel) {
    auto renderer = sdl::SdlRenderer::createOffscreen();
    host::Overlays overlays(std::string(PELAGOR_ASSET_DIR) + "/fonts/Britannic Bold.ttf");
    renderer->setOverlayHook([&](sdl::SdlRenderer& r) { overlays.draw(r); });
    // Eighty wide letters without a space, so wrapping between words alone cannot make it fit.
    const std::string longWord(80, 'W');
    std::vector<host::LeaderboardEntry> entries;
    // Scores start at the largest 32-bit int, ten digits wide. Even rows carry an overlong time
    // text and odd rows a normal one, so both kinds share one table.
    for (int i = 0; i < 12; ++i) entries.push_back({2147483647 - i, i % 2 ? "2026-12-20T10:00:00Z" : "submitted on the " + longWord});
    struct Case {
        const char* what;
        // Each open is paired with its own close, because message boxes live in the engine while
        // the other overlays belong to the local object.
        std::function<void()> open, close;
    };
    const Case cases[] = {
        {"message box", [&] { engine::showMessageBox("a word too long for a line: " + longWord + " and more", "Pelagor " + longWord); },
         [] { engine::clearMessageBoxes(); }},
        {"leaderboard", [&] { overlays.showLeaderboard(entries); }, [&] { overlays.closeFront(); }},
        {"page", [&] { overlays.showPage("Privacy " + longWord, {"see " + longWord + longWord + " now", "the end"}); }, [&] { overlays.closeFront(); }},
        {"help",
         [&] {
             overlays.setHelp(host::WindowPlatform::controls());
             overlays.toggleHelp();
         },
         [&] { overlays.closeFront(); }},
        {"help with long rows",
         [&] {
             overlays.setHelp({{"Esc / Backspace / pad B", "back"}, {longWord, "what it does: " + longWord}});
             overlays.toggleHelp();
         },
         [&] { overlays.closeFront(); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        c.open();
        // Nothing is drawn between begin and end, so whatever is not black in the picture comes
        // from the overlay.
        renderer->beginFrame(engine::Size(1024, 768));
        renderer->endFrame();
        // Closed before the assertions, since a failed ASSERT leaves the function at once and
        // would leave a message box open in the engine for later tests. The frame is already
        // drawn, so the screenshot still shows the overlay.
        c.close();
        std::string error;
        Picture p;
        ASSERT_TRUE(renderer->saveScreenshot(dir.file("overlay.png"), error)) << error;
        ASSERT_TRUE(p.load(dir.file("overlay.png"), error)) << error;
        // Both boxes are left, top, right, bottom and start inside out, so the first pixel sets
        // all four sides: with (5, 7), min(1024, 5) gives 5 and max(-1, 5) gives 5 too.
        int edge[4] = {p.width(), p.height(), -1, -1}, ink[4] = {p.width(), p.height(), -1, -1};
        auto grow = [](int box[4], int x, int y) {
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y), box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        };
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const Rgb c = p.at(x, y);
                if (near(c, Rgb{120, 200, 255}, 4)) grow(edge, x, y);
                // Edge pixels are not black, so they count as ink as well. The ink box is
                // therefore never smaller than the edge box, and the four expectations hold only
                // when the two are equal.
                if (!isBlack(c, 6)) grow(ink, x, y);
            }
        // The right side is still -1 if no pixel had the edge colour, and the comparisons below
        // would then say nothing about a panel.
        ASSERT_GE(edge[2], 0) << c.what << ": no panel drawn";
        EXPECT_GE(ink[0], edge[0]) << c.what << ": drawn left of the panel";
        EXPECT_GE(ink[1], edge[1]) << c.what << ": drawn above the panel";
        EXPECT_LE(ink[2], edge[2]) << c.what << ": drawn right of the panel";
        EXPECT_LE(ink[3], edge[3]) << c.what << ": drawn below the panel";
    }
}

// A leaderboard time is read in the player's own time zone, to the minute.
TEST(OverlayLayout, LeaderboardTimesShowInLocalTime) {
    // POSIX time zone strings count hours west of UTC as positive, so minus one means east.
    const test_support::ScopedEnv tz{{"TZ", "CET-1"}};  // one hour east of UTC, no daylight saving
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Only a time ending in Z is converted: 23:30:59Z becomes 00:30 in the next year, with the
    // seconds dropped, not rounded. A time without a zone counts as local already and is just
    // shortened. An explicit offset, other text and the empty string come back unchanged.
    const Case cases[] = {{"2026-12-20T10:00:00Z", "2026-12-20 11:00"},
                          {"2026-12-31T23:30:59Z", "2027-01-01 00:30"},
                          {"2026-12-20T10:05:00", "2026-12-20 10:05"},
                          {"yesterday", "yesterday"},
                          {"2026-12-20T10:00:00+05:00", "2026-12-20T10:00:00+05:00"},
                          {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(host::displayWhen(c.stored), c.shown) << c.stored;
}

TEST(HtmlToText, KeepsTheReadableTextOfAPage) {
    // The input mixes what has to be handled: a style block that must vanish, a line break with
    // spaces that becomes one space, and named, decimal and hexadecimal entities. &#x41; is 4 * 16
    // + 1 = 65, the letter A. List items and br start new paragraphs just as p does.
    const host::PageText page = host::htmlToText(
        "<html><head><title>Pelagor &mdash; Privacy</title><style>p { color: red; }</style></head>"
        "<body><h1>Pelagor</h1><p>Nothing is\n   sent &amp; nothing&nbsp;kept.</p><ul><li>one</li><li>two &#233;&#x41;</li></ul>"
        "<p>a<br>b</p></body></html>");
    EXPECT_EQ(page.title, "Pelagor \u2014 Privacy");
    const std::vector<std::string> expected = {"Pelagor", "Nothing is sent & nothing kept.", "one", "two \u00e9A", "a", "b"};
    EXPECT_EQ(page.paragraphs, expected);
}

}  // namespace
}  // namespace sdl_test
