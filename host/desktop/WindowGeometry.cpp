// The window's size, place and full screen. The rules are in WindowPlatform.h.

#include "host/desktop/WindowPlatform.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

// Xlib last: its macros (None, Window, ...) would clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {

namespace {
// Room a window manager's title bar and borders may take, when one runs.
constexpr SDL_Point kDecorations{16, 48};
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 240;
// How long a window manager gets to honour a full-screen request, in milliseconds.
constexpr Uint64 kFullscreenCheckMs = 1000;

// True when the window (w x h at x, y) overlaps some display by a useful part.
bool onSomeDisplay(int x, int y, int w, int h) {
    const SDL_Rect window{x, y, w, h};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        if (SDL_IntersectRect(&window, &bounds, &overlap) && overlap.w >= 100 && overlap.h >= 60) return true;
    }
    return false;
}
}  // namespace

SDL_Point WindowPlatform::fitWindowSize(int w, int h, SDL_Rect usable, SDL_Point frame) {
    const int roomW = std::max(kMinWindowWidth, usable.w - frame.x), roomH = std::max(kMinWindowHeight, usable.h - frame.y);
    // The asked size, else the usual smaller ones of its shape (1024x768: 960x720, 800x600,
    // 640x480), else whatever fits.
    for (const double factor : {1.0, 15.0 / 16, 25.0 / 32, 5.0 / 8}) {
        const int cw = static_cast<int>(std::lround(w * factor)), ch = static_cast<int>(std::lround(h * factor));
        if (cw <= roomW && ch <= roomH) return SDL_Point{cw, ch};
    }
    const double scale = std::min(static_cast<double>(roomW) / w, static_cast<double>(roomH) / h);
    return SDL_Point{std::max(1, static_cast<int>(std::floor(w * scale))), std::max(1, static_cast<int>(std::floor(h * scale)))};
}

// A window manager sets _NET_SUPPORTING_WM_CHECK on the root window; a bare X server has none,
// and nothing there honours a full-screen request. Off X11 the desktop always has one.
bool WindowPlatform::windowManagerRuns() const {
    if (!window_) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool runs = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success) {
        runs = type == XA_WINDOW && count == 1 && data;
        if (runs) {
            // A manager that has gone leaves the property behind: its window must still exist.
            const Window child = *reinterpret_cast<Window*>(data);
            XWindowAttributes attributes;
            XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
            runs = XGetWindowAttributes(display, child, &attributes) != 0;
            XSync(display, False);
            XSetErrorHandler(previous);
        }
    }
    if (data) XFree(data);
    return runs;
}

bool WindowPlatform::createWindow(const HostOptions& options, std::string& error) {
    int w = options.windowWidth, h = options.windowHeight;
    if (settings_.windowWidth > 0 && settings_.windowHeight > 0 && settings_.frameWidth == w && settings_.frameHeight == h) {
        w = settings_.windowWidth;
        h = settings_.windowHeight;
    }
    // Hidden until sized: whether borders take room is known once the window exists.
    window_ = SDL_CreateWindow("Pelagor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_Rect usable{0, 0, w, h};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const SDL_Point fitted = fitWindowSize(w, h, usable, windowManagerRuns() ? kDecorations : SDL_Point{0, 0});
        w = fitted.x;
        h = fitted.y;
        SDL_SetWindowSize(window_, w, h);
    }
    if (settings_.windowX && settings_.windowY && onSomeDisplay(*settings_.windowX, *settings_.windowY, w, h))
        SDL_SetWindowPosition(window_, *settings_.windowX, *settings_.windowY);
    else
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    SDL_ShowWindow(window_);
    fullscreen_ = false;
    coverFallback_ = false;
    windowedKnown_ = false;
    rememberWindowed();
    return true;
}

void WindowPlatform::rememberWindowed() {
    if (!window_ || fullscreen_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    windowedKnown_ = windowedW_ > 0 && windowedH_ > 0;
}

void WindowPlatform::enterFullscreen() {
    if (!window_ || fullscreen_) return;
    rememberWindowed();
    if (windowManagerRuns()) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            engine::warnLine("window: cannot switch full screen: %s", SDL_GetError());
            return;
        }
        coverFallback_ = false;
        fullscreenCheckAt_ = SDL_GetTicks64() + kFullscreenCheckMs;
    } else {
        coverDisplay();  // nobody to honour the request
    }
    fullscreen_ = true;
}

// Full screen as a borderless window over the whole display.
void WindowPlatform::coverDisplay() {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        engine::warnLine("window: cannot switch full screen: %s", SDL_GetError());
        return;
    }
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    coverFallback_ = true;
    engine::logLine("window: no window manager honours full screen here; covering the display (%dx%d)", bounds.w, bounds.h);
}

void WindowPlatform::checkFullscreen() {
    if (!window_ || !fullscreen_ || coverFallback_) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
    // What the X server has, not what SDL was told.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
    if (attributes.width >= bounds.w && attributes.height >= bounds.h) return;
    engine::logLine("window: full screen was not honoured (%dx%d shown)", attributes.width, attributes.height);
    coverDisplay();
}

void WindowPlatform::leaveFullscreen() {
    if (!window_ || !fullscreen_) return;
    if (coverFallback_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
    } else if (SDL_SetWindowFullscreen(window_, 0) != 0) {
        engine::warnLine("window: cannot leave full screen: %s", SDL_GetError());
        return;
    }
    fullscreen_ = false;
    coverFallback_ = false;
    fullscreenCheckAt_ = 0;
    // Without a window manager to restore it SDL keeps the full-screen size, and the frame
    // would stay scaled up: size and place it back.
    if (windowedKnown_) {
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
}

void WindowPlatform::toggleFullscreen() {
    if (fullscreen_) leaveFullscreen();
    else enterFullscreen();
    settings_.fullscreen = fullscreen_;
    if (overlays_) overlays_->settings().sync(settings_);
}

}  // namespace host
