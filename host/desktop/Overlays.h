#pragma once
// What the desktop window draws over the game, in frame pixels, after the game's own frame:
//   - a notice of the window's own (title, text, OK), dismissed like the message box.
//   - the message box (engine::topMessageBox(): title, text, OK). A click, Enter, Space, Esc
//     or pad A/B dismisses it (engine::dismissMessageBox()); the game goes on behind it.
//   - the leaderboard: the best of the local totals that "submitscore" keeps (localBest()),
//     or the online board's top ten and the player's own row (host/java/OnlineBoard.h), under a
//     line that says which board it is.
//   - a page of text: the privacy policy when no browser can show it (scrolls with the wheel,
//     the arrow keys or the d-pad).
//   - the help: the controls, toggled with F1.
//   - the settings panel (host/desktop/SettingsPanel.h), opened by the gear or F2.
//   - "Quit Pelagor?": Quit / Cancel (a click on either, Enter for the highlighted one, Left and
//     Right to move it, Y or N, pad A or B; Esc cancels).
//   - toasts: short notes that fade by themselves and take no input (host/desktop/Toasts.h).
//   - the first-run hint: one line ("F1: controls ...") where it covers no control (the top
//     band over the menus, the bottom band over a hunt), gone after a while, on a click on it
//     or with F1; it takes no other input.
//   - the gear: a button over the main menu's bottom-right corner that opens the settings.
//   - the pause sign: while a hunt is paused the frame is dimmed under "Paused — P or click to
//     play" and "Esc again: leave the hunt", and a click anywhere plays on; while the window is
//     in the background (the game frozen) under "Paused while the window is in the background".
//   - the focus ring: around the button that Tab or the pad's shoulder buttons chose
//     (host/desktop/FocusRing.h), while nothing else is in front.
// Only the front-most one takes input; it takes every press (clicks, fingers, key and pad
// button presses) and lets releases, motion and sticks through, so nothing the game holds
// gets stuck. The leaderboard and the page close on a click, Enter, Space, Esc or pad A/B.
//
// Here: the overlays' contract. Their state, input and drawing order: Overlays.cpp; the panels of
// text (message box, notice, page, help): OverlayPanels.cpp; the leaderboard:
// OverlayLeaderboard.cpp; the quit box, pause sign, hint, gear and focus ring: OverlayPrompts.cpp;
// a page's text from HTML: HtmlText.h. Elsewhere: when they open (the Java call handler and F1
// in host/desktop/WindowPlatform.cpp), the drawing primitives (platform/sdl/SdlRenderer).

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/java/JavaHost.h"
#include "host/java/OnlineBoard.h"
#include "host/desktop/HtmlText.h"  // the page's text (showPage)
#include "host/desktop/SettingsPanel.h"
#include "host/desktop/Toasts.h"

namespace sdl {
class SdlRenderer;
}

namespace host {

class Overlays {
public:
    enum class Kind {
        None,
        MessageBox,
        Leaderboard,
        Page,
        Help,
        Settings,
        QuitBox,
        Notice,
    };

    // `fontPath`: the TrueType font the overlays are set in.
    explicit Overlays(std::string fontPath);

    // The overlay in front (the one that takes input); None when the game has the screen.
    Kind front() const;
    bool isShowing(Kind kind) const;

    // `sourceLine`: which board this is (leaderboardSourceLine, OnlineBoard.h); empty: no line.
    void showLeaderboard(std::vector<LeaderboardEntry> entries, std::string sourceLine = {});
    void showOnlineLeaderboard(OnlineBoard board, std::string sourceLine);
    // The leaderboard's line as last shown, and whether it shows the online board.
    const std::string& leaderboardSource() const { return leaderboardSource_; }
    bool showsOnlineBoard() const { return online_.has_value(); }
    void showPage(std::string title, std::vector<std::string> paragraphs);
    // A box of the window's own (not the game's message box, so it never reaches the trace),
    // up until dismissed like the message box: something the player must know about this
    // session (its progress cannot be saved).
    void showNotice(std::string title, std::string text);
    // The help's rows: a key and what it does.
    void setHelp(std::vector<std::pair<std::string, std::string>> rows) { helpRows_ = std::move(rows); }
    void toggleHelp() { help_ = !help_; }
    // Window coordinates (SDL's event coordinates) to frame pixels, for clicks on panels.
    void setPointMapper(SettingsPanel::PointMapper toFrame) { toFrame_ = std::move(toFrame); }

    SettingsPanel& settings() { return settings_; }
    // What the gear does (the window opens the panel with its settings).
    void setGearAction(std::function<void()> action) { gearAction_ = std::move(action); }
    // The gear is drawn and takes clicks only while this is true (the main menu, nothing over it).
    void setGearShown(bool shown) { gearShown_ = shown; }
    bool gearShown() const { return gearShown_ && front() == Kind::None; }
    // The gear's box as last drawn, in frame pixels.
    SDL_FRect gearBox() const { return gear_; }

    // The pause sign (drawn under every panel); Hunt takes clicks: each runs `resume`.
    enum class Pause {
        None,
        Hunt,
        Background,
    };
    void setPause(Pause pause) { pause_ = pause; }
    Pause pause() const { return pause_; }
    void setResumeAction(std::function<void()> resume) { resumeAction_ = std::move(resume); }
    static const char* pausedText() { return "Paused \u2014 P or click to play"; }
    static const char* leaveText() { return "Esc again: leave the hunt"; }
    static const char* backgroundText() { return "Paused while the window is in the background"; }

    // "Quit Pelagor?"; `onQuit` runs when the player says Quit.
    void askQuit(std::function<void()> onQuit);
    // Quit (0) or Cancel (1) highlighted.
    int quitChoice() const { return quitChoice_; }
    SDL_FRect quitButton(int which) const { return quitButtons_[which == 0 ? 0 : 1]; }

    // The button with the keyboard/pad focus, in frame pixels; nullopt for none.
    void setFocusRing(std::optional<SDL_FRect> box) { focusRing_ = box; }

    // The first-run hint, shown for `seconds` of real time or until dismissed.
    void showHint(std::string text, double seconds);
    bool hintShown();
    void dismissHint() { hintUntil_ = 0; }
    // Over a hunt the hint goes to the bottom band (its top band holds the plates).
    void setHintAtBottom(bool bottom) { hintAtBottom_ = bottom; }
    SDL_FRect hintBox() const { return hintBox_; }

    // A short note shown for a moment over the game, in front of everything (Toasts.h).
    void showToast(std::string text);
    // The notes up now, oldest first.
    const std::vector<std::string>& toasts();
    // Where they were drawn last, in frame pixels.
    const std::vector<SDL_FRect>& toastBoxes() const { return toasts_.lastBoxes(); }

    // Closes the front-most of the help, the page and the leaderboard; false when none is up.
    bool closeFront();

    // Takes the event when an overlay is up and the event is a press (every overlay closes on
    // a click anywhere, so where the click lands does not matter).
    bool handle(const SDL_Event& event);

    void draw(sdl::SdlRenderer& renderer);

    // The page's first line on screen (tests).
    int pageScroll() const { return pageScroll_; }
    // The front overlay's panel as last drawn, in frame pixels; empty when none was (tests).
    SDL_FRect frontPanel() const { return frontPanel_; }

private:
    struct Panel {
        SDL_FRect box, ok;
    };
    // The sizes every panel of text is laid out with, in frame pixels for this frame.
    struct Metrics {
        float s;       // the ui's scale (uiScale)
        float body;    // body text size
        float lineH;   // its line height
        float margin;  // inside the panel, left and right
        float top;     // from the panel's top to its text (the title's room)
        float bottom;  // under the text (OK's room)
    };
    Metrics metrics(sdl::SdlRenderer& r) const;
    // The ui's scale for this frame: 1 at 1024 x 768, never under 0.5.
    static float uiScale(const sdl::SdlRenderer& r);
    // Real time, in seconds (the hint and the toasts go by it).
    static double nowSeconds();
    Panel layoutPanel(sdl::SdlRenderer& r, float width, float height) const;
    void drawPanel(sdl::SdlRenderer& r, const Panel& panel, const std::string& title, bool withOk);
    // Lines of `text` no wider than `width`: broken between words, and inside a word that is
    // wider than a line on its own.
    std::vector<std::string> wrap(sdl::SdlRenderer& r, const std::string& text, float size, float width) const;
    // The bytes of `text` that fit in `width`: whole UTF-8 characters, at least one.
    std::size_t fittingPrefix(sdl::SdlRenderer& r, const std::string& text, float size, float width) const;
    // `text` when it fits in `width`, else as much of it as fits followed by "...".
    std::string fitted(sdl::SdlRenderer& r, const std::string& text, float size, float width) const;
    bool isPress(const SDL_Event& e) const;
    bool dismissKey(const SDL_Event& e) const;
    // The press's place in frame pixels, when it is a click or a finger.
    bool pressPoint(const SDL_Event& e, SDL_FPoint& out) const;
    bool handleQuitBox(const SDL_Event& e);
    // Over the game with nothing in front: the hint and the gear take clicks on themselves.
    bool handleUncovered(const SDL_Event& e);
    // A panel of wrapped, centred text with OK: the message box and the notice.
    void drawTextBox(sdl::SdlRenderer& r, const Metrics& sizes, const std::string& title, const std::string& text);
    void drawLeaderboard(sdl::SdlRenderer& r, const Metrics& sizes);
    void drawPage(sdl::SdlRenderer& r, const Metrics& sizes);
    void drawHelp(sdl::SdlRenderer& r, const Metrics& sizes);
    void drawQuitBox(sdl::SdlRenderer& r);
    void drawHint(sdl::SdlRenderer& r);
    void drawGear(sdl::SdlRenderer& r);
    void drawFocusRing(sdl::SdlRenderer& r);
    void drawPause(sdl::SdlRenderer& r);

    std::string font_;
    bool leaderboard_ = false;
    std::vector<LeaderboardEntry> entries_;
    bool notice_ = false;
    std::string noticeTitle_, noticeText_;
    std::optional<OnlineBoard> online_;
    std::string leaderboardSource_;
    bool page_ = false;
    std::string pageTitle_;
    std::vector<std::string> paragraphs_;
    int pageScroll_ = 0;
    int pageLines_ = 0, pageVisible_ = 0;
    bool help_ = false;
    std::vector<std::pair<std::string, std::string>> helpRows_;
    SDL_FRect frontPanel_{0, 0, 0, 0};
    Toasts toasts_;
    SettingsPanel settings_;
    SettingsPanel::PointMapper toFrame_;
    std::function<void()> gearAction_;
    bool gearShown_ = false;
    SDL_FRect gear_{0, 0, 0, 0};
    std::optional<SDL_FRect> focusRing_;
    Pause pause_ = Pause::None;
    std::function<void()> resumeAction_;
    bool quitBox_ = false;
    int quitChoice_ = 0;
    std::function<void()> onQuit_;
    SDL_FRect quitButtons_[2]{};
    std::string hint_;
    double hintUntil_ = 0;
    SDL_FRect hintBox_{0, 0, 0, 0};
    bool hintAtBottom_ = false;
};

// What the local leaderboard shows of the totals "submitscore" kept: the player's best total,
// once (the earliest submission of it), and nothing for a total of 0 (a level lost before any
// was won), so the empty board's "complete a level" holds. One player plays on one store.
std::vector<LeaderboardEntry> localBest(const std::vector<LeaderboardEntry>& submissions);

// A leaderboard time as a player reads it: "2026-12-20T10:00:00Z" (UTC) becomes
// "2026-12-20 11:00" in the local time zone, a time without a zone keeps its clock, and
// anything else is shown as it is.
std::string displayWhen(const std::string& when);

}  // namespace host
