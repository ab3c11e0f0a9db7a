#pragma once
// The desktop window: the game on SDL2, played with mouse, keyboard, touch screen or pad.
//
// open(): a window of --window WxH pixels (the director's size; HiDPI displays get a window
// whose drawable has exactly that many pixels), not resizable; --fullscreen (and F11) use the
// desktop's full screen and show the frame scaled to fit with its aspect kept. The backends:
// images, text, the renderer on the window, SDL_mixer sound (silent without a device), and
// the overlays over each frame (host/Overlays.h). The Java calls "showLeaderboards" and
// "PR_POLICY" open the leaderboard and the privacy policy (in the desktop's browser through
// xdg-open, or as text when there is none).
//
// Frames: vsync where the display honours it, otherwise a sleep to the director's animation
// interval; the frame time is measured, and a frame after a stall (over 0.25 s) counts as one
// interval. Focus lost or minimised calls the application's background hook; back, its
// foreground hook.
//
// Window keys: F1 help, F11 full screen, F12 screenshot into <data dir>/screenshots,
// +/- aim sensitivity (kept in <data dir>/desktop.conf). Game input: platform/sdl/SdlInput.h.
//
// The data dir is host::userDataDir() (Paths.h). close() frees the window, the renderer and the
// sound device; SDL itself stays initialised until the process ends.

#include <SDL.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/HostPlatform.h"
#include "host/desktop/Overlays.h"

namespace sdl {
class SdlAudio;
class SdlInput;
class SdlRenderer;
}  // namespace sdl

namespace host {

class WindowPlatform : public HostPlatform {
public:
    WindowPlatform();
    ~WindowPlatform() override;

    bool open(const HostOptions& options, std::string& error) override;
    bool pumpEvents() override;
    float nextFrameDelta() override;
    void endFrame() override;
    bool isHeadless() const override { return false; }
    void close() override;

    // One event, as pumpEvents hands it on: window keys, then the overlays, then game input.
    // False when it asks the window to close.
    bool handleEvent(const SDL_Event& event);
    // The desktop services behind the activity's calls.
    void onJavaCall(const std::string& method, const std::vector<std::string>& args);

    // A short note over the game for a moment (Toasts.h); nothing before open().
    void showToast(std::string text);

    void toggleFullscreen();
    // Saves the last frame into the screenshot folder; the file's path, or empty (logged).
    std::string saveScreenshot();
    void changeSensitivity(int steps);  // each step ×1.25 (or ÷), saved at once

    SDL_Window* window() const { return window_; }
    sdl::SdlRenderer* renderer() const { return renderer_.get(); }
    sdl::SdlAudio* audio() const { return audio_.get(); }
    sdl::SdlInput* input() const { return input_.get(); }
    Overlays* overlays() const { return overlays_.get(); }
    bool inBackground() const { return background_; }
    const std::string& settingsPath() const { return settingsPath_; }
    const std::string& screenshotDir() const { return screenshotDir_; }
    // The help's rows (README and F1).
    static std::vector<std::pair<std::string, std::string>> controls();

private:
    using Clock = std::chrono::steady_clock;
    void enterBackground();
    void enterForeground();
    SDL_FPoint windowToFrame(float x, float y) const;
    void setWindowIcon();
    void loadSettings();
    void saveSettings() const;
    void openPolicy();
    void showPolicyText();
    void reapBrowser();

    SDL_Window* window_ = nullptr;
    bool sdlStarted_ = false;
    std::shared_ptr<sdl::SdlRenderer> renderer_;
    std::shared_ptr<sdl::SdlAudio> audio_;
    std::unique_ptr<sdl::SdlInput> input_;
    std::unique_ptr<Overlays> overlays_;
    bool background_ = false;
    bool fullscreen_ = false;
    int windowedW_ = 0, windowedH_ = 0;  // the window's size out of full screen, in SDL's units
    bool quit_ = false;
    std::string settingsPath_, screenshotDir_;

    // Pacing.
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
