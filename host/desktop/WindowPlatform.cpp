// The desktop window. What it does is in WindowPlatform.h. Sections: start and stop, events,
// frames. Elsewhere: the window's size, place and full screen (WindowGeometry.cpp), the
// activity's calls, screenshots and replays (WindowServices.cpp), the settings
// (WindowSettings.cpp), the keys that press the game's controls (ControlKeys.cpp).
// Kept whole just past 500 lines: the start, the events and the frame share the window's state.

#include "host/desktop/WindowPlatform.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/ScreenControls.h"
#include "engine/Store.h"
#include "host/java/JavaHost.h"
#include "host/common/OutputCheck.h"
#include "host/common/Paths.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"
#include "host/common/SeaMirror.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {

namespace {
// Faster than the clock (--speed), the window shows a frame this often.
constexpr auto kFastDrawEvery = std::chrono::milliseconds(100);
const char* const kFontName = "fonts/Britannic Bold.ttf";

double animationInterval() {
    const double interval = engine::Director::getInstance()->animationInterval();
    return interval > 0 ? interval : 1.0 / 60;
}

}  // namespace

std::unique_ptr<HostPlatform> createWindowPlatform() { return std::make_unique<WindowPlatform>(); }

WindowPlatform::WindowPlatform() = default;
WindowPlatform::~WindowPlatform() { close(); }

std::vector<std::pair<std::string, std::string>> WindowPlatform::controls() {
    return {
        {"Click / touch", "press buttons, choose a gun, fire, reload"},
        {"Arrows / WASD", "aim (tilt)"},
        {"Pad stick / d-pad / tilt", "aim (tilt; settings: Aim with)"},
        {"M", "mouse aim: left fires, right reloads"},
        {"C / pad L3", "recentre the stick and the pad's tilt"},
        {"+ / -", "aim sensitivity"},
        {"Space / pad A", "fire (elsewhere: play, next)"},
        {"Enter", "play, next, restart, top gun, OK"},
        {"Tab, Shift+Tab / pad LB, RB", "pick a button (Enter, pad A press it)"},
        {"1 - 4", "choose a gun (scrolls to it)"},
        {"Wheel / Up, Down / PgUp, PgDn", "scroll the guns"},
        {"R / pad X", "reload"},
        {"P / pad Start", "pause / play"},
        {"Esc / Backspace / pad B", "back (Esc in a hunt: pause, again: leave)"},
        {"Esc on the main menu", "quit (asks first); or close the window"},
        {"F2 / gear / pad Back", "settings"},
        {"F9", "save a replay of this session"},
        {"F11", "full screen"},
        {"F12", "screenshot"},
        {"F1, Esc or a click", "close this help"},
    };
}

const char* WindowPlatform::hintText() { return "F1: controls   F2: settings   Esc: quit"; }

bool WindowPlatform::mouseAimAllowed() const {
    if (!overlays_ || overlays_->front() != Overlays::Kind::None || background_) return false;
    return engine::runningScreenControls().round && !engine::Director::getInstance()->isPaused();
}

// ---- Start and stop ---------------------------------------------------------------------------

void WindowPlatform::prepare(const HostOptions& options) {
    (void)options;
    startSdl();
}

bool WindowPlatform::startSdl() {
    if (sdlStarted_) return true;
    // One source per touch: no mouse events made from fingers, no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Pelagor");
    // The window's class, whatever the executable is called: a dock matches it with the
    // launcher's StartupWMClass (dist/com.quorvane.pelagor.desktop). SDL reads these from the
    // environment; one set by the player wins. (prepare() runs while the process has one thread.)
    ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    // Without a display SDL falls back to drivers that draw nowhere (and the Wayland client
    // library prints its own complaint first): say so before trying. Those drivers only when
    // asked for by name (SDL_VIDEODRIVER).
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(asked && *asked) && !(x11 && *x11) && !(wayland && *wayland)) {
        sdlError_ = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless";
        return false;
    }
    // Only X when only DISPLAY is set: SDL would go on to Wayland (whose library complains of
    // XDG_RUNTIME_DIR on its own) and to its drawing-nowhere drivers, and say nothing of the
    // display that was asked for.
    const bool onlyX = !(asked && *asked) && (x11 && *x11) && !(wayland && *wayland);
    if (onlyX) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        if (onlyX)
            sdlError_ = std::string("cannot open a window: cannot open display '") + x11 + "' (" + SDL_GetError() +
                        "); is the X server running, and may this user use it? Without a display, run with --headless";
        else
            sdlError_ = std::string("cannot open a window: ") + SDL_GetError() + " (without a display, run with --headless)";
        return false;
    }
    sdlStarted_ = true;
    return true;
}

bool WindowPlatform::open(const HostOptions& options, std::string& error) {
    if (!startSdl()) {
        error = sdlError_;
        return false;
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !(asked && *asked)) {
        error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless";
        close();
        return false;
    }
    sdl::preloadSoundLibrary();  // beside the window and its renderer

    const std::string store = options.storePath.empty() ? defaultStorePath() : options.storePath;
    if (!store.empty() && options.replayPath.empty()) boardDir_ = boardDirFor(store);
    const std::string data = userDataDir();
    if (!data.empty()) {
        settingsPath_ = (std::filesystem::path(data) / "desktop.conf").string();
        screenshotDir_ = (std::filesystem::path(data) / "screenshots").string();
        replayDir_ = (std::filesystem::path(data) / "replays").string();
    }
    settings_ = DesktopSettings{};
    const bool firstRun = settingsPath_.empty() || !loadDesktopSettings(settingsPath_, settings_) || !settings_.hintSeen;

    const int w = options.windowWidth, h = options.windowHeight;
    designW_ = w;
    designH_ = h;
    if (!createWindow(options, error)) {
        close();
        return false;
    }
    const char* vsyncEnv = std::getenv("SDL_RENDERER_PRESENTVSYNC");
    const bool wantVsync = !(vsyncEnv && std::strcmp(vsyncEnv, "0") == 0);
    renderer_ = sdl::SdlRenderer::createForWindow(window_, wantVsync, error);
    if (!renderer_) {
        close();
        return false;
    }
    // HiDPI: the window is sized in points; at the asked size make its drawable exactly w x h
    // pixels.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww == w && wh == h) {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer_->sdlRenderer(), &dw, &dh);
        if (dw > 0 && dh > 0 && (dw != w || dh != h)) {
            windowedW_ = static_cast<int>(std::lround(static_cast<double>(w) * w / dw));
            windowedH_ = static_cast<int>(std::lround(static_cast<double>(h) * h / dh));
            SDL_SetWindowSize(window_, windowedW_, windowedH_);
        }
    }
    if (options.fullscreen || settings_.fullscreen) enterFullscreen();
    speed_ = options.speed;
    // Faster than the clock, the loop paces itself by sleeping to a fraction of the interval
    // (where vsync still holds frames to the display, each frame is longer in game time).
    vsyncPaces_ = speed_ == 1 && renderer_->vsync();
    setWindowIcon();

    input_ = std::make_unique<sdl::SdlInput>(
        [this](float x, float y) {
            const SDL_FPoint p = windowToFrame(x, y);
            return engine::Vec2(p.x, p.y);
        },
        [this] {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            return SDL_FPoint{static_cast<float>(ww), static_cast<float>(wh)};
        });
    input_->setSensitivity(settings_.sensitivityX, settings_.sensitivityY);
    input_->setInvert(settings_.invertX, settings_.invertY);
    input_->setMouseAim(settings_.mouseAim);
    input_->setAimWith(settings_.aimWith != AimWith::PadTilt, settings_.aimWith != AimWith::Stick);
    controls_ = std::make_unique<ControlKeys>(*input_);
    overlays_ = std::make_unique<Overlays>(engine::resourcePath(kFontName));
    overlays_->setHelp(controls());
    overlays_->setPointMapper([this](float x, float y) { return windowToFrame(x, y); });
    overlays_->setGearAction([this] { openSettings(); });
    overlays_->setResumeAction([this] {
        if (controls_) controls_->press(engine::ControlRole::Pause);
    });
    overlays_->settings().setOnChange([this](const DesktopSettings& changed) { applySettings(changed); });
    input_->setNotifier([this](const std::string& text) { showToast(text); });
    renderer_->setOverlayHook([this](sdl::SdlRenderer& r) {
        if (overlays_) overlays_->draw(r);
    });
    audio_ = std::make_shared<sdl::SdlAudio>();
    audio_->setVolumes(static_cast<float>(settings_.musicVolume) / 100.0f, static_cast<float>(settings_.effectsVolume) / 100.0f);

    engine::PlatformBackends backends;
    backends.images = sdl::createImageDecoder();
    backends.fonts = sdl::createFontBackend();
    backends.renderer = std::make_shared<SeaMirrorRenderer>(renderer_);  // the sea without an edge
    backends.audio = audio_;
    engine::installPlatform(backends);
    setJavaCallHandler([this](const std::string& method, const std::vector<std::string>& args) { onJavaCall(method, args); });

    // Said on stderr already, with the file's name; here for the player who sees no terminal.
    if (engine::store().status().state == engine::StoreStatus::State::MemoryOnly) overlays_->showNotice("Pelagor", storeNoticeText());
    hintDue_ = firstRun;
    engine::logLine("window: %dx%d%s, %s renderer, vsync %s; F1 shows the controls", w, h, fullscreen_ ? " full screen" : "",
                    renderer_->driverName(), renderer_->vsync() ? "on" : "off");
    return true;
}

// The launcher's icon, from the build tree or the installed prefix, when either is there.
void WindowPlatform::setWindowIcon() {
    const std::filesystem::path exe(executableDir());
    const std::filesystem::path shared = std::filesystem::path(installedDataDir(exe.string())).parent_path();
    const std::filesystem::path candidates[] = {exe / "icons" / "pelagor-48.png",
                                                shared / "icons" / "hicolor" / "48x48" / "apps" / "com.quorvane.pelagor.png"};
    for (const std::filesystem::path& path : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        SDL_Surface* icon = IMG_Load(path.c_str());
        if (!icon) continue;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
        return;
    }
}

void WindowPlatform::saveBeforeExit() {
    if (!sdlStarted_ || !window_) return;
    rememberWindowed();
    settings_.fullscreen = fullscreen_;
    if (windowedKnown_) {
        settings_.windowWidth = windowedW_;
        settings_.windowHeight = windowedH_;
        settings_.windowX = windowedX_;
        settings_.windowY = windowedY_;
        settings_.frameWidth = designW_;
        settings_.frameHeight = designH_;
    }
    saveSettings();
}

// Before any window exists: SDL's own box, which needs no window of ours.
void WindowPlatform::showStartError(const std::string& title, const std::string& text) {
    if (!sdlStarted_) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
}

void WindowPlatform::close() {
    if (!sdlStarted_) return;
    saveBeforeExit();
    setJavaCallHandler({});
    controls_.reset();
    input_.reset();
    if (renderer_) renderer_->shutdown();
    renderer_.reset();
    if (audio_) audio_->shutdown();
    audio_.reset();
    overlays_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL's video and controller subsystems stay up for the rest of the process (a later open
    // takes them again): quitting them unloads the X11 client libraries, whose allocations a
    // leak checker then reports as lost, and the process is about to end anyway.
    sdlStarted_ = false;
    lastDelta_.reset();
    lastEnd_.reset();
}

// ---- Events -----------------------------------------------------------------------------------

// What the present screen and overlays allow: the gear over the home screen, mouse aim in a
// running round.
void WindowPlatform::updateModes() {
    if (!overlays_ || !input_ || !controls_) return;
    const engine::ScreenControls screen = engine::runningScreenControls();
    overlays_->setGearShown(screen.home);
    overlays_->setHintAtBottom(screen.round);
    const bool roundPaused = screen.round && engine::Director::getInstance()->isPaused();
    overlays_->setPause(background_ ? Overlays::Pause::Background : roundPaused ? Overlays::Pause::Hunt
                                                                                : Overlays::Pause::None);
    overlays_->setFocusRing(controls_->focusBox());
    input_->setMouseAimAllowed(mouseAimAllowed());
    if (input_->mouseAim() != settings_.mouseAim) {  // M was pressed
        settings_.mouseAim = input_->mouseAim();
        overlays_->settings().sync(settings_);
        saveSettings();
    }
}

bool WindowPlatform::pumpEvents() {
    reapBrowser();
    if (hintDue_ && renderer_ && renderer_->presentedFrames() > 0) {
        hintDue_ = false;
        overlays_->showHint(hintText(), 12.0);
        settings_.hintSeen = true;
        saveSettings();
    }
    if (placeCheckAt_) checkPlace(SDL_GetTicks64() >= placeCheckAt_);
    if (fullscreenCheckAt_ && SDL_GetTicks64() >= fullscreenCheckAt_) {
        fullscreenCheckAt_ = 0;
        checkFullscreen();
    }
    updateModes();
    if (input_) input_->beginFrame();
    if (controls_) controls_->beginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
        updateModes();  // a click that opened an overlay frees the mouse for the next one
    }
    if (input_ && !background_) input_->endFrame();
    return !quit_;
}

bool WindowPlatform::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; return false;
        case SDL_WINDOWEVENT:
            // Another window's (a test's, a dialog's); an event naming none counts as ours.
            if (window_ && e.window.windowID != 0 && e.window.windowID != SDL_GetWindowID(window_)) return true;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: enterForeground(); break;
                case SDL_WINDOWEVENT_CLOSE: quit_ = true; return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED: rememberWindowed(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    if (background_ && renderer_) renderer_->presentAgain();  // the game draws nothing now
                    break;
                default: break;
            }
            return true;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            const Overlays::Kind front = overlays_ ? overlays_->front() : Overlays::Kind::None;
            switch (e.key.keysym.sym) {
                case SDLK_F1:
                    if (overlays_) {
                        overlays_->dismissHint();
                        overlays_->toggleHelp();
                    }
                    return true;
                case SDLK_F2:
                    if (front == Overlays::Kind::Settings) overlays_->settings().close();
                    else if (front == Overlays::Kind::None)
                        openSettings();
                    else
                        break;
                    return true;
                case SDLK_F9: saveReplay(); return true;
                case SDLK_F11: toggleFullscreen(); return true;
                case SDLK_F12: saveScreenshot(); return true;
                case SDLK_PLUS:
                case SDLK_EQUALS:
                case SDLK_KP_PLUS:
                    if (front == Overlays::Kind::Settings) break;
                    changeSensitivity(1);
                    return true;
                case SDLK_MINUS:
                case SDLK_KP_MINUS:
                    if (front == Overlays::Kind::Settings) break;
                    changeSensitivity(-1);
                    return true;
                case SDLK_ESCAPE:
                    if (front == Overlays::Kind::None && engine::runningScreenControls().home) {
                        overlays_->askQuit([this] { quit_ = true; });
                        return true;
                    }
                    break;
                default: break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            const Overlays::Kind front = overlays_ ? overlays_->front() : Overlays::Kind::None;
            if (front != Overlays::Kind::None) break;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                openSettings();
                return true;
            }
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B && engine::runningScreenControls().home) {
                overlays_->askQuit([this] { quit_ = true; });
                return true;
            }
            break;
        }
        default: break;
    }
    if (overlays_ && overlays_->handle(e)) return true;
    // Both see the event: an arrow key tilts and scrolls the column.
    if (controls_) controls_->handle(e);
    if (input_) input_->handle(e);
    return true;
}

SDL_FPoint WindowPlatform::windowToFrame(float x, float y) const {
    if (!window_ || !renderer_ || !renderer_->sdlRenderer()) return SDL_FPoint{x, y};
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_->sdlRenderer(), &dw, &dh);
    SDL_FPoint drawable{x, y};
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) drawable = SDL_FPoint{x * static_cast<float>(dw) / static_cast<float>(ww), y * static_cast<float>(dh) / static_cast<float>(wh)};
    if (renderer_->frameWidth() <= 0) return drawable;
    return renderer_->drawableToFrame(drawable);
}

void WindowPlatform::enterBackground() {
    if (background_) return;
    background_ = true;
    if (input_) input_->releaseAll();
    engine::logLine("window: the game goes to the background");
    if (engine::Application* app = engine::Application::getInstance()) app->enterBackground();
    // The game draws nothing more until it comes back: show its last frame under the sign.
    updateModes();
    if (renderer_) renderer_->presentAgain();
}

void WindowPlatform::enterForeground() {
    if (!background_) return;
    background_ = false;
    engine::logLine("window: the game comes back");
    if (engine::Application* app = engine::Application::getInstance()) app->enterForeground();
}

void WindowPlatform::showToast(std::string text) {
    if (overlays_) overlays_->showToast(std::move(text));
}

// ---- Frames -----------------------------------------------------------------------------------

float WindowPlatform::nextFrameDelta() {
    const Clock::time_point now = Clock::now();
    const double interval = animationInterval();
    if (!lastDelta_) {
        lastDelta_ = now;
        deadline_ = now;
        return static_cast<float>(interval);
    }
    if (speed_ > 1) {
        // Faster than the clock every frame is one interval of game time, as headless, however
        // long the machine takes for it (a busy machine slows the game down, it does not make
        // the frames coarser), and drawing, which is most of a frame's cost, happens only a
        // few times a second of the clock: enough to watch, click and take a screenshot.
        const bool draw = now - lastDrawn_ >= kFastDrawEvery;
        if (draw) lastDrawn_ = now;
        if (renderer_) renderer_->setDrawsFrames(draw);
        lastDelta_ = now;
        return static_cast<float>(interval);
    }
    double dt = std::chrono::duration<double>(now - *lastDelta_).count();
    lastDelta_ = now;
    // A stall (a dragged window, a debugger, a slow disk) counts as one frame, so nothing jumps.
    if (dt > kMaxFrameSeconds) dt = interval;
    // A frame has a length, so its replay's `step` can say it (two clock reads a whole frame
    // apart never meet; this only guards the rule).
    dt = std::max(dt, 1e-6);
    return static_cast<float>(dt);
}

void WindowPlatform::endFrame() {
    const Clock::time_point now = Clock::now();
    const double interval = animationInterval() / speed_;  // of the clock
    if (lastEnd_) {
        const double frame = std::chrono::duration<double>(now - *lastEnd_).count();
        averageFrame_ = framesMeasured_ == 0 ? frame : 0.9 * averageFrame_ + 0.1 * frame;
        ++framesMeasured_;
    }
    lastEnd_ = now;
    // A driver may accept vsync and not wait for it (Xvfb, some compositors): frames far
    // shorter than the interval say so, and the loop paces itself from then on.
    if (vsyncPaces_ && framesMeasured_ >= 30 && averageFrame_ < 0.4 * interval) {
        vsyncPaces_ = false;
        engine::logLine("window: vsync is not honoured here; pacing by sleeping to the frame interval");
    }
    const bool presented = renderer_ && renderer_->presentedFrames() != lastPresented_;
    if (renderer_) lastPresented_ = renderer_->presentedFrames();
    if (vsyncPaces_ && presented) {
        deadline_ = now;
        return;
    }
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    deadline_ += step;
    if (deadline_ + 2 * step < now) deadline_ = now;  // far behind: start the schedule again
    else if (deadline_ > now)
        std::this_thread::sleep_until(deadline_);
}

}  // namespace host
