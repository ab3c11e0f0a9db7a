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

// Room a window manager's frame takes on each side, until the real borders are known.
constexpr int kGuessTop = 40, kGuessSide = 8;
// How long a window manager gets to map the window and say how wide its borders are.
constexpr Uint64 kPlaceCheckMs = 2000;

// The usable area of the display that holds most of the rectangle (the first display when it
// is on none).
SDL_Rect usableAreaFor(const SDL_Rect& window) {
    SDL_Rect best{0, 0, 0, 0};
    int bestArea = -1;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect usable, overlap;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0) continue;
        const int area = SDL_IntersectRect(&window, &usable, &overlap) ? overlap.w * overlap.h : 0;
        if (area > bestArea) {
            bestArea = area;
            best = usable;
        }
    }
    return best;
}
}  // namespace

SDL_Point WindowPlatform::placeWindow(SDL_Rect window, SDL_Rect usable, Borders borders) {
    // The whole frame inside the usable area where it fits; where it does not, its top-left
    // corner (the title bar, the close button) stays on the screen.
    const int minX = usable.x + borders.left, maxX = usable.x + usable.w - window.w - borders.right;
    const int minY = usable.y + borders.top, maxY = usable.y + usable.h - window.h - borders.bottom;
    return SDL_Point{std::max(minX, std::min(window.x, maxX)), std::max(minY, std::min(window.y, maxY))};
}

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
    // Where it was last time, else centred; either way on the screen with its frame (a saved
    // place may be from a larger or a second display, or simply absurd).
    const bool managed = windowManagerRuns();
    const Borders guess = managed ? Borders{kGuessTop, kGuessSide, kGuessSide, kGuessSide} : Borders{};
    SDL_Rect want{0, 0, w, h};
    if (settings_.windowX && settings_.windowY) {
        want.x = *settings_.windowX;
        want.y = *settings_.windowY;
        usable = usableAreaFor(want);
    } else {
        want.x = usable.x + (usable.w - w) / 2;
        want.y = usable.y + (usable.h - h + guess.top - guess.bottom) / 2;
    }
    const SDL_Point at = placeWindow(want, usable, guess);
    SDL_SetWindowPosition(window_, at.x, at.y);
    wantedPlace_ = at;
    // A window manager puts its frame around the window as it maps it; once the borders are
    // known, the place is checked again with them.
    placeCheckAt_ = managed ? SDL_GetTicks64() + kPlaceCheckMs : 0;
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    SDL_ShowWindow(window_);
    fullscreen_ = false;
    coverFallback_ = false;
    windowedKnown_ = false;
    rememberWindowed();
    return true;
}

// With its borders known (or after a while), the window is moved where it was meant to be, on
// the screen with its whole frame: some window managers place the frame, not the window, at
// the asked point, and a frame taller than the guess could hang off the bottom.
void WindowPlatform::checkPlace(bool force) {
    if (!placeCheckAt_ || !window_ || fullscreen_) return;
    Borders b;
    const bool known = SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) == 0 && b.top > 0;
    if (!known && !force) return;
    placeCheckAt_ = 0;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    SDL_Rect now{0, 0, 0, 0};
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.w, &now.h);
    const SDL_Rect want{wantedPlace_.x, wantedPlace_.y, now.w, now.h};
    const SDL_Point at = placeWindow(want, usableAreaFor(want), b);
    if (at.x == now.x && at.y == now.y) return;
    engine::logLine("window: placed at (%d, %d), moved to (%d, %d) to show its whole frame", now.x, now.y, at.x, at.y);
    SDL_SetWindowPosition(window_, at.x, at.y);
}

void WindowPlatform::rememberWindowed() {
    if (!window_ || fullscreen_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // A maximised window's size is the display's: the size to come back to is the one before.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    windowedKnown_ = windowedW_ > 0 && windowedH_ > 0;
}

void WindowPlatform::enterFullscreen() {
    if (!window_ || fullscreen_) return;
    rememberWindowed();
    placeCheckAt_ = 0;
    wasMaximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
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
    const bool covered = coverFallback_;
    fullscreen_ = false;
    coverFallback_ = false;
    fullscreenCheckAt_ = 0;
    // A window manager that made the full screen gives the window back itself, maximised or
    // not; sizing or moving it on top would undo that (and put its frame where the window was).
    // Where we covered the display ourselves, or nobody manages windows, SDL keeps the
    // full-screen size and the frame would stay scaled up: size and place it back.
    if (windowManagerRuns() && !covered) {
        if (wasMaximised_) SDL_MaximizeWindow(window_);
    } else if (windowedKnown_) {
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        if (wasMaximised_) SDL_MaximizeWindow(window_);
    }
    wasMaximised_ = false;
}

void WindowPlatform::toggleFullscreen() {
    if (fullscreen_) leaveFullscreen();
    else
        enterFullscreen();
    settings_.fullscreen = fullscreen_;
    if (overlays_) overlays_->settings().sync(settings_);
}

}  // namespace host
