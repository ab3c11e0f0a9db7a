// The window's overlays: their state, which one is in front, the input it takes, and the order
// they are drawn in. What each shows and which input it takes: Overlays.h. Elsewhere: the
// panels, the text boxes, the page and the help (OverlayPanels.cpp), the leaderboard
// (OverlayLeaderboard.cpp), the quit box, the pause sign, the hint, the gear and the focus ring
// (OverlayPrompts.cpp), an HTML page's text (HtmlText.cpp).

#include "host/desktop/Overlays.h"

#include <algorithm>

#include "engine/MessageBox.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {

// Keeps an open flag and the contents for each of the window's own overlays, and works out the
// rest from them. front() ranks the open ones, handle() sends an event to the one that ranks
// first, and draw() paints them from the back to the front. Several can be open at once, and
// closing one uncovers the next. The order is written out three times, in front(), closeFront()
// and, reversed, in draw(), and the three must agree, or a press would reach something other than
// the panel on top.
double Overlays::nowSeconds() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

float Overlays::uiScale(const sdl::SdlRenderer& r) {
    // The tighter side decides, so a layout made for 1024 x 768 fits both ways: 1920 x 1080 gives
    // min(1.875, 1.406) = 1.406. A 320 x 240 frame gives 0.3125, which the floor raises to 0.5.
    const float s = std::min(static_cast<float>(r.frameWidth()) / 1024.0f, static_cast<float>(r.frameHeight()) / 768.0f);
    return std::max(0.5f, s);
}

Overlays::Overlays(std::string fontPath) : font_(std::move(fontPath)) {}

Overlays::Kind Overlays::front() const {
    if (help_) return Kind::Help;
    if (settings_.isOpen()) return Kind::Settings;
    if (quitBox_) return Kind::QuitBox;
    if (notice_) return Kind::Notice;
    if (page_) return Kind::Page;
    if (leaderboard_) return Kind::Leaderboard;
    if (engine::isMessageBoxShowing()) return Kind::MessageBox;
    return Kind::None;
}

// An overlay counts as showing while its flag is set, even when another covers it: with the help
// over a page both Page and Help are true. None is the exception and holds only when nothing at
// all is up.
bool Overlays::isShowing(Kind kind) const {
    switch (kind) {
        case Kind::None: return front() == Kind::None;
        case Kind::MessageBox: return engine::isMessageBoxShowing();
        case Kind::Leaderboard: return leaderboard_;
        case Kind::Page: return page_;
        case Kind::Help: return help_;
        case Kind::Settings: return settings_.isOpen();
        case Kind::QuitBox: return quitBox_;
        case Kind::Notice: return notice_;
    }
    return false;
}

void Overlays::showLeaderboard(std::vector<LeaderboardEntry> entries, std::string sourceLine) {
    entries_ = std::move(entries);
    // The board shows either local entries or the online one. showsOnlineBoard() goes by whether
    // online_ holds a value, so a board left from before must be dropped here.
    online_.reset();
    leaderboardSource_ = std::move(sourceLine);
    leaderboard_ = true;
}

void Overlays::showOnlineLeaderboard(OnlineBoard board, std::string sourceLine) {
    entries_.clear();
    online_ = std::move(board);
    leaderboardSource_ = std::move(sourceLine);
    leaderboard_ = true;
}

void Overlays::showNotice(std::string title, std::string text) {
    // There is one notice and no queue: a second one replaces the text of a first that is still
    // up.
    noticeTitle_ = std::move(title);
    noticeText_ = std::move(text);
    notice_ = true;
}

void Overlays::showPage(std::string title, std::vector<std::string> paragraphs) {
    pageTitle_ = std::move(title);
    paragraphs_ = std::move(paragraphs);
    // A new page starts at its top, not at the offset where the last one was left.
    pageScroll_ = 0;
    page_ = true;
}

void Overlays::showToast(std::string text) { toasts_.show(std::move(text), nowSeconds()); }

const std::vector<std::string>& Overlays::toasts() { return toasts_.shown(nowSeconds()); }

// Closes one overlay a call. The message box has no branch, since its state is the engine's: with
// only that one up this returns false. Closing the quit box this way does not run onQuit_.
bool Overlays::closeFront() {
    if (help_) help_ = false;
    else if (settings_.isOpen())
        settings_.close();
    else if (quitBox_)
        quitBox_ = false;
    else if (notice_)
        notice_ = false;
    else if (page_)
        page_ = false;
    else if (leaderboard_)
        leaderboard_ = false;
    else
        return false;
    return true;
}

// ---- Input ------------------------------------------------------------------------------------

bool Overlays::isPress(const SDL_Event& e) const {
    switch (e.type) {
        // SDL can send a touch a second time as a mouse click, and a click as a touch. Counting
        // only the real device's event makes one tap one press, so it cannot close two overlays.
        case SDL_MOUSEBUTTONDOWN: return e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN: return e.tfinger.touchId != SDL_MOUSE_TOUCHID;
        case SDL_KEYDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_MOUSEWHEEL: return true;
        default: return false;
    }
}

bool Overlays::dismissKey(const SDL_Event& e) const {
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) return true;
    if (e.type == SDL_KEYDOWN) {
        // Holding a key sends repeats. Without this, one long Enter would close the overlays
        // stacked under the first as well.
        if (e.key.repeat) return false;
        const SDL_Keycode k = e.key.keysym.sym;
        return k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || k == SDLK_ESCAPE;
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN)
        return e.cbutton.button == SDL_CONTROLLER_BUTTON_A || e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
    return false;
}

bool Overlays::handle(const SDL_Event& e) {
    const Kind kind = front();
    // Asked before the isPress() filter, so the settings panel also sees releases and motion and
    // decides itself what it takes. With no mapper set, window coordinates pass for frame pixels.
    if (kind == Kind::Settings) {
        const SettingsPanel::PointMapper identity = [](float x, float y) { return SDL_FPoint{x, y}; };
        return settings_.handle(e, toFrame_ ? toFrame_ : identity);
    }
    if (kind == Kind::None) return handleUncovered(e);
    if (!isPress(e)) return false;
    if (kind == Kind::QuitBox) return handleQuitBox(e);
    if (kind == Kind::Page) {
        int step = 0;
        // SDL's wheel y is positive away from the user, which scrolls towards the top. A wheel
        // event moves three lines whatever its size.
        if (e.type == SDL_MOUSEWHEEL) step = e.wheel.y > 0 ? -3 : e.wheel.y < 0 ? 3
                                                                                : 0;
        if (e.type == SDL_KEYDOWN) {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_UP || k == SDLK_w) step = -1;
            if (k == SDLK_DOWN || k == SDLK_s) step = 1;
            // A page key moves one line less than is visible, so a line of the old view stays as a
            // guide: 20 visible lines move by 19. The floor of 1 keeps the keys working when one
            // line or none is counted as visible.
            if (k == SDLK_PAGEUP) step = -std::max(1, pageVisible_ - 1);
            if (k == SDLK_PAGEDOWN) step = std::max(1, pageVisible_ - 1);
        }
        if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) step = -1;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) step = 1;
        }
        if (step != 0) {
            // With 50 lines and 20 visible the offset stays within 0 and 30, so 29 + 3 stops at
            // 30. For a page shorter than its panel the inner max keeps the upper bound at 0, as
            // std::clamp needs bounds in order.
            pageScroll_ = std::clamp(pageScroll_ + step, 0, std::max(0, pageLines_ - pageVisible_));
            return true;
        }
    }
    if (e.type == SDL_MOUSEWHEEL) return true;
    if (dismissKey(e)) {
        if (kind == Kind::MessageBox) engine::dismissMessageBox();
        else
            closeFront();
    }
    // A press that closes nothing, such as a letter key, is still taken, so the game behind does
    // not act on it.
    return true;
}

// ---- Drawing ----------------------------------------------------------------------------------

Overlays::Metrics Overlays::metrics(sdl::SdlRenderer& r) const {
    const float s = uiScale(r);
    const float body = 24 * s;
    // Measured on a capital and a letter with a descender, so the line height is the same whatever
    // text is set.
    const float lineH = r.measure(font_, body, "Ag").y;
    const float margin = 32 * s;
    const float top = 80 * s;     // below the title
    const float bottom = 96 * s;  // room for OK
    return Metrics{s, body, lineH, margin, top, bottom};
}

void Overlays::draw(sdl::SdlRenderer& r) {
    // Cleared each frame, since a box not drawn this time would otherwise keep its old place, and
    // the toasts below would make room for a hint that is gone.
    frontPanel_ = SDL_FRect{0, 0, 0, 0};
    hintBox_ = SDL_FRect{0, 0, 0, 0};
    drawPause(r);
    if (front() == Kind::None) {
        drawFocusRing(r);
        drawGear(r);
        drawHint(r);
    }
    const Metrics sizes = metrics(r);
    const float s = sizes.s;
    if (engine::isMessageBoxShowing()) {
        const engine::MessageBoxContent box = engine::topMessageBox();
        drawTextBox(r, sizes, box.title, box.text);
    }
    if (leaderboard_) drawLeaderboard(r, sizes);
    if (page_) drawPage(r, sizes);
    if (notice_) drawTextBox(r, sizes, noticeTitle_, noticeText_);
    drawQuitBox(r);
    settings_.draw(r, font_);
    if (settings_.isOpen()) frontPanel_ = settings_.panel();
    if (help_) drawHelp(r, sizes);
    // Toasts go where the hint does (below or above it when it is up): over the menus and the
    // panels the top band between the corner buttons, over a hunt the bottom band between the
    // bullet box and FIRE (its top band holds the plates the player reads).
    const float fw = static_cast<float>(r.frameWidth()), fh = static_cast<float>(r.frameHeight());
    Toasts::Place place;
    place.upwards = hintAtBottom_ && front() == Kind::None;
    // The band's edges are columns of a 1024-wide frame, scaled by the width alone and not by s:
    // 380 becomes 760 in a frame 2048 wide.
    place.left = fw * (place.upwards ? 380.0f : 150.0f) / 1024.0f;
    place.right = fw * (place.upwards ? 845.0f : 874.0f) / 1024.0f;
    // A hint box of no width means no hint was drawn this frame, so drawHint() has to run before
    // this. At 1024 x 768 without a hint the toasts start at 762 going up, or at 8 going down.
    if (place.upwards) place.y = hintBox_.w > 0 ? hintBox_.y - 8 * s : fh - 6 * s;
    else
        place.y = hintBox_.w > 0 ? hintBox_.y + hintBox_.h + 8 * s : 8 * s;
    if (settings_.isOpen()) place.most = 1;  // the settings panel leaves room for one, newest
    toasts_.draw(r, font_, nowSeconds(), place);
}

}  // namespace host
