// The small overlays: "Quit Pelagor?", the pause sign, the first-run hint and the gear. What each takes and
// shows: Overlays.h.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/desktop/Overlays.h"
#include "host/desktop/Palette.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {

namespace {
using namespace palette;
const SDL_Color kFocus{60, 150, 205, 255};
constexpr float kPi = 3.14159265358979f;

bool inside(const SDL_FRect& r, SDL_FPoint p) { return r.w > 0 && p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h; }

// A filled star-shaped polygon around (cx, cy), one corner per radius, as a triangle fan, in
// frame pixels: drawn through the renderer's frame-to-window mapping like every overlay.
void fillPolygon(sdl::SdlRenderer& r, float cx, float cy, const std::vector<float>& radii, float turn, SDL_Color colour) {
    std::vector<SDL_FPoint> corners;
    const std::size_t n = radii.size();
    auto corner = [&](std::size_t i) {
        const float a = turn + 2 * kPi * static_cast<float>(i % n) / static_cast<float>(n);
        return SDL_FPoint{cx + radii[i % n] * std::cos(a), cy + radii[i % n] * std::sin(a)};
    };
    for (std::size_t i = 0; i < n; ++i) {
        corners.push_back(SDL_FPoint{cx, cy});
        corners.push_back(corner(i));
        corners.push_back(corner(i + 1));
    }
    r.fillTriangles(corners, colour);
}
}  // namespace

bool Overlays::pressPoint(const SDL_Event& e, SDL_FPoint& out) const {
    float x = 0, y = 0;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID) {
        x = static_cast<float>(e.button.x);
        y = static_cast<float>(e.button.y);
    } else if (e.type == SDL_FINGERDOWN && e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
        int w = 0, h = 0;
        if (SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(window, &w, &h);
        x = e.tfinger.x * static_cast<float>(w);
        y = e.tfinger.y * static_cast<float>(h);
    } else {
        return false;
    }
    out = toFrame_ ? toFrame_(x, y) : SDL_FPoint{x, y};
    return true;
}

// ---- Quit Pelagor? ----------------------------------------------------------------------------

void Overlays::askQuit(std::function<void()> onQuit) {
    onQuit_ = std::move(onQuit);
    quitChoice_ = 0;
    quitBox_ = true;
}

bool Overlays::handleQuitBox(const SDL_Event& e) {
    int choose = -1;  // 0 quit, 1 cancel
    SDL_FPoint p;
    if (pressPoint(e, p)) {
        if (inside(quitButtons_[0], p)) choose = 0;
        else if (inside(quitButtons_[1], p))
            choose = 1;
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        switch (e.key.keysym.sym) {
            case SDLK_LEFT:
            case SDLK_a:
            case SDLK_TAB:
            case SDLK_RIGHT:
            case SDLK_d: quitChoice_ = 1 - quitChoice_; break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE: choose = quitChoice_; break;
            case SDLK_y: choose = 0; break;
            case SDLK_n:
            case SDLK_ESCAPE:
            case SDLK_BACKSPACE: choose = 1; break;
            default: break;
        }
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: quitChoice_ = 1 - quitChoice_; break;
            case SDL_CONTROLLER_BUTTON_A: choose = quitChoice_; break;
            case SDL_CONTROLLER_BUTTON_B: choose = 1; break;
            default: break;
        }
    }
    if (choose >= 0) {
        quitBox_ = false;
        if (choose == 0 && onQuit_) onQuit_();
    }
    return true;
}

void Overlays::drawQuitBox(sdl::SdlRenderer& r) {
    if (!quitBox_) return;
    const float s = uiScale(r);
    const float width = std::min(520 * s, static_cast<float>(r.frameWidth()) - 20), height = 210 * s;
    const SDL_FRect box{(static_cast<float>(r.frameWidth()) - width) / 2, (static_cast<float>(r.frameHeight()) - height) / 2, width, height};
    frontPanel_ = box;
    r.fillRect(SDL_FRect{0, 0, static_cast<float>(r.frameWidth()), static_cast<float>(r.frameHeight())}, kDim);
    r.fillRect(box, kPanel);
    for (int i = 0; i < 3; ++i) {
        const float d = static_cast<float>(i);
        r.outlineRect(SDL_FRect{box.x + d, box.y + d, box.w - 2 * d, box.h - 2 * d}, kEdge);
    }
    const float titleSize = 36 * s;
    const SDL_FPoint t = r.measure(font_, titleSize, "Quit Pelagor?");
    r.drawTextAt(font_, titleSize, "Quit Pelagor?", kTitle, box.x + (box.w - t.x) / 2, box.y + 30 * s);
    const float bw = 170 * s, bh = 56 * s, gap = 40 * s;
    const char* labels[2] = {"Quit", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        quitButtons_[i] = SDL_FRect{box.x + (box.w - 2 * bw - gap) / 2 + static_cast<float>(i) * (bw + gap), box.y + box.h - bh - 34 * s, bw, bh};
        r.fillRect(quitButtons_[i], i == quitChoice_ ? kFocus : kButton);
        r.outlineRect(quitButtons_[i], kEdge);
        if (i == quitChoice_) {
            const SDL_FRect& q = quitButtons_[i];
            r.outlineRect(SDL_FRect{q.x - 4 * s, q.y - 4 * s, q.w + 8 * s, q.h + 8 * s}, kTitle);
        }
        const SDL_FPoint m = r.measure(font_, 30 * s, labels[i]);
        r.drawTextAt(font_, 30 * s, labels[i], kText, quitButtons_[i].x + (bw - m.x) / 2, quitButtons_[i].y + (bh - m.y) / 2);
    }
}

// ---- The hint and the gear --------------------------------------------------------------------

void Overlays::showHint(std::string text, double seconds) {
    hint_ = std::move(text);
    hintUntil_ = nowSeconds() + seconds;
}

bool Overlays::hintShown() { return !hint_.empty() && nowSeconds() < hintUntil_; }

bool Overlays::handleUncovered(const SDL_Event& e) {
    SDL_FPoint p;
    if (!pressPoint(e, p)) return false;
    if (hintShown() && inside(hintBox_, p)) {
        dismissHint();
        return true;
    }
    if (gearShown() && inside(gear_, p)) {
        if (gearAction_) gearAction_();
        return true;
    }
    if (pause_ == Pause::Hunt) {
        if (resumeAction_) resumeAction_();
        return true;
    }
    return false;
}

// Dimmed like the sea behind a panel, with the line centred a little above the scope's
// middle; the hint and the focus ring are drawn over it.
void Overlays::drawPause(sdl::SdlRenderer& r) {
    if (pause_ == Pause::None) return;
    const float fw = static_cast<float>(r.frameWidth()), fh = static_cast<float>(r.frameHeight());
    r.fillRect(SDL_FRect{0, 0, fw, fh}, kDim);
    const float s = uiScale(r);
    const bool hunt = pause_ == Pause::Hunt;
    // Smaller rather than cut short when the frame is narrow.
    const std::string line = hunt ? pausedText() : backgroundText();
    float size = 40 * s;
    const float room = fw - 40 * s;
    if (const float wide = r.measure(font_, size, line).x; wide > room) size *= room / wide;
    const SDL_FPoint m = r.measure(font_, size, line);
    float y = fh * 0.42f - m.y / 2;
    r.drawTextAt(font_, size, line, kTitle, (fw - m.x) / 2, y);
    if (!hunt) return;
    y += m.y + 12 * s;
    const std::string second = fitted(r, leaveText(), 26 * s, fw - 20);
    const SDL_FPoint n = r.measure(font_, 26 * s, second);
    r.drawTextAt(font_, 26 * s, second, kText, (fw - n.x) / 2, y);
}

// Where the hint covers no control: over the menus, in the top band between the corner
// buttons (the main menu's privacy and sound buttons, the gun screen's back and reset), above
// the logo; over a hunt, whose top band holds its plates, in the bottom band between the
// bullet box (design x up to about 370) and FIRE (from about 855). The text gets smaller
// rather than wider than its band.
void Overlays::drawHint(sdl::SdlRenderer& r) {
    hintBox_ = SDL_FRect{0, 0, 0, 0};
    if (!hintShown()) return;
    const float fw = static_cast<float>(r.frameWidth()), fh = static_cast<float>(r.frameHeight());
    const float s = std::min(fw / 1024.0f, fh / 768.0f);
    const std::string text = hint_ + "   [x]";
    const float bandLeft = (hintAtBottom_ ? 380.0f : 150.0f) * fw / 1024.0f, bandRight = (hintAtBottom_ ? 845.0f : 874.0f) * fw / 1024.0f;
    const float padX = 14 * s, padY = 6 * s;
    float size = 22 * s;
    if (const float wide = r.measure(font_, size, text).x; wide > bandRight - bandLeft - 2 * padX) size *= (bandRight - bandLeft - 2 * padX) / wide;
    const SDL_FPoint m = r.measure(font_, size, text);
    const float w = m.x + 2 * padX, h = m.y + 2 * padY;
    const float x = bandLeft + (bandRight - bandLeft - w) / 2;
    const float y = hintAtBottom_ ? fh - h - 6 * s : 8 * s;
    hintBox_ = SDL_FRect{x, y, w, h};
    r.fillRect(hintBox_, SDL_Color{11, 34, 54, 225});
    r.outlineRect(hintBox_, kEdge);
    r.drawTextAt(font_, size, text, kTitle, x + padX, y + padY);
}

void Overlays::drawFocusRing(sdl::SdlRenderer& r) {
    if (!focusRing_) return;
    const float s = uiScale(r);
    const SDL_FRect b = *focusRing_;
    for (int i = 0; i < 4; ++i) {
        const float d = (6 + static_cast<float>(i)) * s;
        r.outlineRect(SDL_FRect{b.x - d, b.y - d, b.w + 2 * d, b.h + 2 * d}, i == 0 || i == 3 ? SDL_Color{11, 34, 54, 255} : kTitle);
    }
}

// The gear lives in the game's own 1024 x 768 design space, like the menu's buttons: its
// centre at design (974, 50) from the bottom right, its size scaled with the frame's smaller
// axis. So it sits in the same empty corner of the main menu at every frame size and never
// reaches PLAY (design (578, 135)) or the sound button (design (940, 700)).
void Overlays::drawGear(sdl::SdlRenderer& r) {
    gear_ = SDL_FRect{0, 0, 0, 0};
    if (!gearShown()) return;
    const float fw = static_cast<float>(r.frameWidth()), fh = static_cast<float>(r.frameHeight());
    const float s = std::min(fw / 1024.0f, fh / 768.0f);
    const float radius = 30 * s;
    const float cx = fw - 50 * fw / 1024.0f, cy = fh - 50 * fh / 768.0f;
    gear_ = SDL_FRect{cx - radius - 8 * s, cy - radius - 8 * s, 2 * radius + 16 * s, 2 * radius + 16 * s};
    fillPolygon(r, cx, cy, std::vector<float>(40, radius + 8 * s), 0, SDL_Color{11, 34, 54, 200});
    // Eight teeth: four corners a tooth, two out and two in.
    std::vector<float> teeth;
    for (int i = 0; i < 8; ++i) {
        teeth.push_back(radius);
        teeth.push_back(radius);
        teeth.push_back(radius * 0.72f);
        teeth.push_back(radius * 0.72f);
    }
    fillPolygon(r, cx, cy, teeth, -kPi / 32, SDL_Color{235, 240, 245, 255});
    fillPolygon(r, cx, cy, std::vector<float>(24, radius * 0.32f), 0, SDL_Color{11, 34, 54, 255});
}

}  // namespace host
