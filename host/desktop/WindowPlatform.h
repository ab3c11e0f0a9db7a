#pragma once
// The desktop window: the game on SDL2, played with mouse, keyboard, touch screen or pad.
//
// open(): the director's size is --window WxH for the whole run; the desktop window around it
// is resizable and maximisable, and the frame is scaled into it with its aspect kept
// (letterboxed). It opens at the size it had last time (desktop.conf), else at --window,
// scaled down when that does not fit the display's usable area (with room for a title bar),
// where it was last time when that is still on a display, else centred. --fullscreen (or
// full screen remembered, or F11) covers the display: the desktop's full screen where a window
// manager runs, else a borderless window over the whole display (a bare X server honours no
// full-screen request). HiDPI displays get a window whose drawable has the asked pixels.
// The backends: images, text, the renderer on the window, SDL_mixer sound (silent without a
// device; the volumes of the settings scale it), and the overlays over each frame
// (host/desktop/Overlays.h). The Java calls "showLeaderboards" and "PR_POLICY" open the
// leaderboard (the online board when it is on, OnlineBoard.h) and the privacy policy (in the desktop's browser through xdg-open, or as text
// when there is none).
//
// Frames: vsync where the display honours it, otherwise a sleep to the director's animation
// interval; the frame time is measured, and a frame after a stall (over 0.25 s) counts as one
// interval. Focus lost or minimised calls the application's background hook; back, its
// foreground hook.
//
// Window keys: F1 help, F2 (or the gear over the home screen, or pad Back) settings, F9 saves
// the session so far as a replay into <data dir>/replays (the runner's recording,
// host/replay/Recorder.h), F11 full screen, F12 screenshot into <data dir>/screenshots, +/- aim
// sensitivity; Esc (pad B) on the home screen asks "Quit Pelagor?". The home screen and a
// running round are what the game's screens say of themselves (engine/ScreenControls.h). Mouse
// aim takes effect only while a round runs unpaused with no overlay up. The first launch shows
// a hint ("F1: controls ..."). Settings, window size, position and full screen are kept in
// <data dir>/desktop.conf (Settings.h). Game input: the devices in platform/sdl/SdlInput.h, the
// keys and buttons that press the screen's controls in ControlKeys.h. F12's picture is what the
// window shows, at the frame's own size: the game's frame with every overlay over it (the gear,
// the hint, the pause sign, toasts, panels), without the letterbox bars.
//
// The window opens on the screen: fitted to the usable area, placed (where it was, else
// centred) so that it and its window manager's frame lie inside it, and checked again once the
// window manager says how wide the frame is. Leaving full screen gives back the window as the
// window manager kept it (maximised again when it was); without one, its size and place.
// A paused hunt and a game in the background are shown dimmed with a note (Overlays.h). A
// progress store that could not be opened (the store's status: memory only) is said in a box
// of the window's own, which no replay sees. The window's class is kWindowClass ("pelagor").
//
// The data dir is host::userDataDir() (Paths.h). close() saves the window's place, frees the
// window, the renderer and the sound device; SDL itself stays initialised until the process
// ends.

#include <SDL.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/ControlKeys.h"
#include "host/run/HostPlatform.h"
#include "host/desktop/Overlays.h"
#include "host/desktop/Settings.h"

namespace sdl {
class SdlAudio;
class SdlInput;
class SdlRenderer;
}  // namespace sdl

namespace host {

class WindowPlatform : public HostPlatform {
public:
    // The window's class (X11 WM_CLASS, the Wayland app id), as the desktop entry names it.
    static constexpr const char* kWindowClass = "pelagor";

    WindowPlatform();
    ~WindowPlatform() override;

    void prepare(const HostOptions& options) override;  // starts SDL
    std::string startProblem() const override { return sdlStarted_ ? std::string() : sdlError_; }
    // The notice for a progress file that could not be used (the store installed before open()
    // keeps progress in memory only).
    static const char* storeNoticeText() {
        return "Your progress file could not be read and was left untouched; this session will not be saved";
    }
    bool open(const HostOptions& options, std::string& error) override;
    bool pumpEvents() override;
    float nextFrameDelta() override;
    void endFrame() override;
    bool isHeadless() const override { return false; }
    void close() override;
    void saveBeforeExit() override;  // desktop.conf with the window's size and place
    void showStartError(const std::string& title, const std::string& text) override;
    void setReplaySource(ReplaySource source) override { replaySource_ = std::move(source); }
    // From desktop.conf (board, board-server, board-name).
    BoardSettings boardSettings() const override;

    // One event, as pumpEvents hands it on: window keys, then the overlays, then game input.
    // False when it asks the window to close.
    bool handleEvent(const SDL_Event& event);
    // The desktop services behind the activity's calls.
    void onJavaCall(const std::string& method, const std::vector<std::string>& args);

    // A short note over the game for a moment (Toasts.h); nothing before open().
    void showToast(std::string text) override;

    void toggleFullscreen();
    bool isFullscreen() const { return fullscreen_; }
    // Full screen as a borderless window over the display (no window manager to honour it).
    bool coversDisplay() const { return coverFallback_; }
    // A full-screen request made and not checked yet (checkFullscreen, a second after it).
    bool fullscreenCheckDue() const { return fullscreenCheckAt_ != 0; }
    // Saves the last frame into the screenshot folder; the file's path, or empty (logged).
    std::string saveScreenshot();
    // Saves the session so far as a replay into the replay folder; the file's path, or empty
    // (logged).
    std::string saveReplay();
    void changeSensitivity(int steps);  // each step ×1.25 (or ÷) on both axes, saved at once
    // Applies settings as the panel changed them (input, full screen, volumes) and saves them.
    void applySettings(const DesktopSettings& settings);
    const DesktopSettings& settings() const { return settings_; }
    void openSettings();
    // Whether a chosen mouse aim takes effect now: a round runs, unpaused, nothing over it.
    bool mouseAimAllowed() const;

    SDL_Window* window() const { return window_; }
    sdl::SdlRenderer* renderer() const { return renderer_.get(); }
    sdl::SdlAudio* audio() const { return audio_.get(); }
    sdl::SdlInput* input() const { return input_.get(); }
    ControlKeys* controlKeys() const { return controls_.get(); }
    Overlays* overlays() const { return overlays_.get(); }
    bool inBackground() const { return background_; }
    const std::string& settingsPath() const { return settingsPath_; }
    const std::string& screenshotDir() const { return screenshotDir_; }
    const std::string& replayDir() const { return replayDir_; }
    // The help's rows (README and F1).
    static std::vector<std::pair<std::string, std::string>> controls();
    // The first-run hint.
    static const char* hintText();

    // The size of a window asked to be w x h (screen units) on a display whose usable area is
    // `usable`, leaving `frame` for the window manager's borders: the size itself when it fits,
    // else the largest of its usual smaller sizes that fits (×15/16, ×25/32, ×5/8: 960x720,
    // 800x600, 640x480 for 1024x768), else scaled down to fit; the aspect is kept.
    static SDL_Point fitWindowSize(int w, int h, SDL_Rect usable, SDL_Point frame);
    // A window manager's frame around the window, in screen units.
    struct Borders {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    // Where a window asked to be at `window` goes: moved the least so that it and its `borders`
    // lie inside `usable`; when it is larger, its top-left corner (the title bar) stays inside.
    static SDL_Point placeWindow(SDL_Rect window, SDL_Rect usable, Borders borders);

private:
    using Clock = std::chrono::steady_clock;
    void enterBackground();
    void enterForeground();
    SDL_FPoint windowToFrame(float x, float y) const;
    void setWindowIcon();
    void saveSettings() const;
    void updateModes();
    // Geometry (WindowGeometry.cpp).
    bool createWindow(const HostOptions& options, std::string& error);
    bool windowManagerRuns() const;
    void enterFullscreen();
    void leaveFullscreen();
    // A while after asking the desktop for full screen: when the X window does not cover the
    // display, nobody honoured the request, so cover it ourselves.
    void checkFullscreen();
    void coverDisplay();
    void rememberWindowed();
    // Once the window manager's borders are known (or `force`: they never came), moves the
    // window where createWindow meant it, its whole frame on the screen.
    void checkPlace(bool force);
    void openPolicy();
    void showLeaderboard();
    void showPolicyText();
    void reapBrowser();

    SDL_Window* window_ = nullptr;
    bool startSdl();
    bool sdlStarted_ = false;
    std::string sdlError_;  // why SDL did not start
    std::shared_ptr<sdl::SdlRenderer> renderer_;
    std::shared_ptr<sdl::SdlAudio> audio_;
    std::unique_ptr<sdl::SdlInput> input_;
    std::unique_ptr<ControlKeys> controls_;
    std::unique_ptr<Overlays> overlays_;
    bool background_ = false;
    bool fullscreen_ = false;
    bool coverFallback_ = false;         // full screen made by covering the display
    Uint64 fullscreenCheckAt_ = 0;       // SDL ticks of checkFullscreen; 0: none due
    int windowedW_ = 0, windowedH_ = 0;  // the window's size out of full screen, in SDL's units
    int windowedX_ = 0, windowedY_ = 0;
    bool windowedKnown_ = false;
    bool wasMaximised_ = false;      // when full screen began
    SDL_Point wantedPlace_{0, 0};    // where createWindow put the window
    Uint64 placeCheckAt_ = 0;        // SDL ticks by which checkPlace runs anyway; 0: done
    int designW_ = 0, designH_ = 0;  // --window
    DesktopSettings settings_;
    // A first launch's hint, shown once the first frame is up: its first draw (the first
    // translucent panel) costs a quarter of that frame on a software GL.
    bool hintDue_ = false;
    bool quit_ = false;
    std::string settingsPath_, screenshotDir_, replayDir_;
    std::string boardDir_;  // the online board's folder (OnlineBoard.h); empty: none
    ReplaySource replaySource_;

    // Pacing.
    double speed_ = 1;             // --speed: at most this many game seconds per second of the clock
    Clock::time_point lastDrawn_;  // faster than the clock: the last frame drawn
    std::optional<Clock::time_point> lastDelta_;
    Clock::time_point deadline_;
    bool vsyncPaces_ = false;
    int framesMeasured_ = 0;
    double averageFrame_ = 0;
    std::optional<Clock::time_point> lastEnd_;
    std::uint64_t lastPresented_ = 0;

    // The browser showing the privacy policy.
    pid_t browser_ = -1;
    std::string policyPath_;
};

std::unique_ptr<HostPlatform> createWindowPlatform();

}  // namespace host
