// The settings panel. What each row does and how it is reached: SettingsPanel.h.

#include "host/desktop/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/desktop/Palette.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {
namespace {
// Keeps a working copy of the desktop settings, edits it row by row from mouse, touch, keyboard
// and pad presses, and draws it as a panel over the frame. handle() turns presses into select,
// change or activate; a setting altered that way goes through changed(), which hands the whole
// copy to the onChange callback. While editing_ holds a row number, events go to handleEditing
// instead, and the typed text stays apart in editText_ until commitEdit accepts it. draw() also
// stores the rectangles that clicks are tested against, so a press is judged by the layout last
// drawn.
constexpr float kStep = 1.25f;
constexpr float kMinSensitivity = 0.25f, kMaxSensitivity = 4.0f;
using namespace palette;
const SDL_Color kFocus{40, 120, 170, 255};

// Edges count as inside, so even an empty rectangle at the origin contains the point (0, 0).
bool inside(const SDL_FRect& r, SDL_FPoint p) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h; }

float stepSensitivity(float value, int direction) {
    const float next = direction > 0 ? value * kStep : value / kStep;
    return std::clamp(next, kMinSensitivity, kMaxSensitivity);
}
}  // namespace

const char* SettingsPanel::label(int row) {
    switch (row) {
        case SensitivityX: return "Aim sensitivity, left-right";
        case SensitivityY: return "Aim sensitivity, up-down";
        case InvertX: return "Invert left-right aim";
        case InvertY: return "Invert up-down aim";
        case MouseAim: return "Mouse aim (M)";
        case AimWith: return "Aim with";
        case Fullscreen: return "Full screen (F11)";
        case MusicVolume: return "Music volume";
        case EffectsVolume: return "Sound effects volume";
        case Board: return "Online board";
        case BoardServer: return "Board server";
        case BoardName: return "Player name";
        case Close: return "Close";
        default: return "";
    }
}

std::string SettingsPanel::valueText(int row) const {
    // Starts empty so that a row without a value, such as Close, falls through to an empty string.
    char text[32] = "";
    switch (row) {
        case SensitivityX: std::snprintf(text, sizeof text, "%.2f", static_cast<double>(values_.sensitivityX)); break;
        case SensitivityY: std::snprintf(text, sizeof text, "%.2f", static_cast<double>(values_.sensitivityY)); break;
        case InvertX: return values_.invertX ? "On" : "Off";
        case InvertY: return values_.invertY ? "On" : "Off";
        case MouseAim: return values_.mouseAim ? "On" : "Off";
        case AimWith:
            // The enum needs its host:: prefix here because the row named AimWith hides it inside
            // the class.
            switch (values_.aimWith) {
                case host::AimWith::Stick: return "stick";
                case host::AimWith::PadTilt: return "pad tilt";
                case host::AimWith::Both: return "both";
            }
            return "";
        case Fullscreen: return values_.fullscreen ? "On" : "Off";
        case MusicVolume: std::snprintf(text, sizeof text, "%d %%", values_.musicVolume); break;
        case EffectsVolume: std::snprintf(text, sizeof text, "%d %%", values_.effectsVolume); break;
        case Board: return values_.board ? "On" : "Off";
        case BoardServer:
        case BoardName: {
            // The unsaved text is shown with an underscore as its cursor; values_ still holds the
            // old value.
            if (editing_ == row) return editText_ + "_";
            const std::string& value = row == BoardServer ? values_.boardServer : values_.boardName;
            return value.empty() ? "(none)" : value;
        }
        default: break;
    }
    return text;
}

void SettingsPanel::open(const DesktopSettings& current) {
    // Drops an edit left from before, so that typing never carries over into the newly loaded
    // values.
    cancelEdit();
    values_ = current;
    selected_ = 0;
    open_ = true;
}

void SettingsPanel::changed() {
    // An empty std::function throws when called, so a panel without a callback just keeps the
    // change in values_.
    if (onChange_) onChange_(values_);
}

// The highlight stops at the first and last row instead of wrapping round, and selected_ stays a
// valid row index.
void SettingsPanel::select(int row) { selected_ = std::clamp(row, 0, kRows - 1); }

// Only the sign of direction matters. A step against a limit leaves the value as it is but is
// still reported through changed().
void SettingsPanel::change(int row, int direction) {
    if (direction == 0) return;
    switch (row) {
        case SensitivityX: values_.sensitivityX = stepSensitivity(values_.sensitivityX, direction); break;
        case SensitivityY: values_.sensitivityY = stepSensitivity(values_.sensitivityY, direction); break;
        // Ten points a step, held within 0 to 100: 95 goes up to 100, not 105.
        case MusicVolume: values_.musicVolume = std::clamp(values_.musicVolume + 10 * (direction > 0 ? 1 : -1), 0, 100); break;
        case EffectsVolume: values_.effectsVolume = std::clamp(values_.effectsVolume + 10 * (direction > 0 ? 1 : -1), 0, 100); break;
        case AimWith: {
            // stick, pad tilt, both, round
            const int next = (static_cast<int>(values_.aimWith) + (direction > 0 ? 1 : 2)) % 3;
            values_.aimWith = static_cast<host::AimWith>(next);
            break;
        }
        default:
            // Toggles flip whichever direction is given. activate() reports the change itself,
            // hence the return before changed(). AimWith also counts as a toggle but has its own
            // case above, so the two methods do not call each other endlessly.
            if (isToggle(row)) activate(row);
            return;
    }
    changed();
}

void SettingsPanel::activate(int row) {
    switch (row) {
        case InvertX: values_.invertX = !values_.invertX; break;
        case InvertY: values_.invertY = !values_.invertY; break;
        case MouseAim: values_.mouseAim = !values_.mouseAim; break;
        case Fullscreen: values_.fullscreen = !values_.fullscreen; break;
        // change() already reports the new value; leaving the switch with break would report it
        // twice.
        case AimWith: change(row, 1); return;
        case Board: values_.board = !values_.board; break;
        case BoardServer:
        case BoardName: beginEdit(row); return;
        case Close: close(); return;
        default: return;  // a row with steps changes with − and +
    }
    changed();
}

void SettingsPanel::beginEdit(int row) {
    if (!isText(row)) return;
    // Must come before the new row is set, since it resets editing_ and clears editText_. Text
    // typed into another row and not committed is lost.
    cancelEdit();
    editing_ = row;
    editText_ = row == BoardServer ? values_.boardServer : values_.boardName;
    SDL_StartTextInput();
}

// A piece that would take the text past 240 bytes is dropped whole, so a UTF-8 character is not
// cut in two: at 238 bytes, a three-byte character is refused but a two-byte one fits.
void SettingsPanel::typeText(const std::string& utf8) {
    if (editing_ < 0) return;
    // Room for any valid value and a little more; what is too long is refused at Enter.
    if (editText_.size() + utf8.size() <= 240) editText_ += utf8;
}

void SettingsPanel::eraseLast() {
    if (editing_ < 0 || editText_.empty()) return;
    // Starts at the last byte and walks back over continuation bytes (10xxxxxx) to the lead byte.
    // For é, stored as c3 a9, it steps from a9 to c3 and both bytes go.
    std::size_t end = editText_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(editText_[end]) & 0xc0) == 0x80) --end;  // a whole UTF-8 character
    editText_.erase(end);
}

// True means no edit is running any more, also when none was. On false, the row and its text stay
// as they are, so the player can correct them.
bool SettingsPanel::commitEdit() {
    if (editing_ < 0) return true;
    const bool server = editing_ == BoardServer;
    if (server ? !isBoardServer(editText_) : !isBoardName(editText_)) return false;
    (server ? values_.boardServer : values_.boardName) = editText_;
    // Runs after the text has been copied, because it clears editText_, and before changed(), so
    // the callback finds the panel no longer editing.
    cancelEdit();
    changed();
    return true;
}

void SettingsPanel::cancelEdit() {
    // Makes the call harmless when nothing is edited, and keeps SDL_StopTextInput paired with the
    // start in beginEdit.
    if (editing_ < 0) return;
    editing_ = -1;
    editText_.clear();
    SDL_StopTextInput();
}

// While typing, the keys are the text's; a click elsewhere keeps a valid text and goes on.
bool SettingsPanel::handleEditing(const SDL_Event& e, const PointMapper& toFrame) {
    switch (e.type) {
        case SDL_TEXTINPUT: typeText(e.text.text); return true;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE: eraseLast(); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    // The Enter that began the edit may still be held down; its repeats must not
                    // commit the text at once.
                    if (!e.key.repeat) commitEdit();
                    break;
                case SDLK_ESCAPE:
                    if (!e.key.repeat) cancelEdit();
                    break;
                default: break;
            }
            // Letters arrive separately as SDL_TEXTINPUT. Taking their key presses here keeps w or
            // s from also moving the highlight.
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) commitEdit();
            else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
                cancelEdit();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            // A text that is not valid is given up. Either way editing_ is -1 afterwards, so the
            // call to handle() below treats the press normally and does not come back here.
            if (!commitEdit()) cancelEdit();
            return handle(e, toFrame);
        default: return false;
    }
}

bool SettingsPanel::handle(const SDL_Event& e, const PointMapper& toFrame) {
    if (!open_) return false;
    if (editing_ >= 0) return handleEditing(e, toFrame);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // SDL also makes mouse presses out of touches. The finger event does the work, so
            // acting on this one too would flip a toggle twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const SDL_FPoint p = toFrame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (!inside(panel_, p)) {
                close();
                return true;
            }
            for (int row = 0; row < kRows; ++row) {
                // The − and + boxes lie within the row's rectangle, so they are tested before it.
                // The hasSteps check keeps the empty boxes of other rows from matching a click at
                // (0, 0).
                if (hasSteps(row) && inside(minus_[static_cast<std::size_t>(row)], p)) {
                    select(row);
                    change(row, -1);
                } else if (hasSteps(row) && inside(plus_[static_cast<std::size_t>(row)], p)) {
                    select(row);
                    change(row, 1);
                } else if (inside(rows_[static_cast<std::size_t>(row)], p)) {
                    select(row);
                    activate(row);
                }
            }
            return true;
        }
        case SDL_FINGERDOWN: {
            // A finger on a touch screen acts like a click at its place.
            SDL_Event click{};
            // The zeroed event leaves button.which at 0, not SDL_TOUCH_MOUSEID, so the mouse case
            // does not ignore this click.
            click.type = SDL_MOUSEBUTTONDOWN;
            click.button.button = SDL_BUTTON_LEFT;
            int w = 0, h = 0;
            if (SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(window, &w, &h);
            // Finger positions are fractions of the window, while toFrame expects window
            // coordinates: 0.5 across a window 1024 wide becomes 512.
            click.button.x = static_cast<int>(e.tfinger.x * static_cast<float>(w));
            click.button.y = static_cast<int>(e.tfinger.y * static_cast<float>(h));
            return handle(click, toFrame);
        }
        case SDL_MOUSEWHEEL: return true;
        case SDL_KEYDOWN: {
            switch (e.key.keysym.sym) {
                case SDLK_UP:
                case SDLK_w: select(selected_ - 1); break;
                case SDLK_DOWN:
                case SDLK_s: select(selected_ + 1); break;
                case SDLK_LEFT:
                case SDLK_a:
                case SDLK_MINUS:
                // Repeats are let through here, so holding the key keeps stepping the value.
                case SDLK_KP_MINUS: change(selected_, -1); break;
                case SDLK_RIGHT:
                case SDLK_d:
                case SDLK_PLUS:
                case SDLK_EQUALS:
                case SDLK_KP_PLUS: change(selected_, 1); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_SPACE:
                    if (!e.key.repeat) activate(selected_);
                    break;
                case SDLK_ESCAPE:
                case SDLK_F2:
                case SDLK_BACKSPACE:
                    // An Esc held after cancelling an edit sends its repeats here; without this
                    // check they would close the panel as well.
                    if (!e.key.repeat) close();
                    break;
                default: break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: select(selected_ - 1); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: select(selected_ + 1); break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: change(selected_, -1); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: change(selected_, 1); break;
                case SDL_CONTROLLER_BUTTON_A: activate(selected_); break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK: close(); break;
                default: break;
            }
            return true;
        }
        default: return false;
    }
}

void SettingsPanel::draw(sdl::SdlRenderer& r, const std::string& font) {
    if (!open_) return;
    // The layout is designed for 1024x768 and scaled by the tighter side, but never below half
    // size. A 1280x720 frame gives min(1.25, 0.9375) = 0.9375.
    const float s = std::max(0.5f, std::min(static_cast<float>(r.frameWidth()) / 1024.0f, static_cast<float>(r.frameHeight()) / 768.0f));
    // Below a band at the top kept for a note (Toasts.h): rows a little lower when they would
    // not fit otherwise.
    const float fh = static_cast<float>(r.frameHeight());
    const float top = 84 * s, margin = 30 * s, noteBand = kNoteBand * s;
    // At 1024x768 the 13 rows get (768 - 60 - 84 - 28) / 13, about 45.8 pixels each, instead of
    // 50. The 28 is 4 more than the bottom padding used in height, which leaves a small gap under
    // the panel.
    const float rowH = std::min(50 * s, (fh - noteBand - top - 28 * s) / static_cast<float>(kRows));
    const float width = std::min(700 * s, static_cast<float>(r.frameWidth()) - 20);
    const float height = top + static_cast<float>(kRows) * rowH + 24 * s;
    // Centred unless that would enter the note band. With the rows above, the height is 704;
    // centring would give y = 32, so the panel starts at 60 and ends at 764.
    const float y = std::max(noteBand, (fh - height) / 2);
    panel_ = SDL_FRect{(static_cast<float>(r.frameWidth()) - width) / 2, y, width, height};
    r.fillRect(SDL_FRect{0, 0, static_cast<float>(r.frameWidth()), static_cast<float>(r.frameHeight())}, kDim);
    r.fillRect(panel_, kPanel);
    // Three outlines, each one pixel further in, make a thick border.
    for (int i = 0; i < 3; ++i) {
        const float d = static_cast<float>(i);
        r.outlineRect(SDL_FRect{panel_.x + d, panel_.y + d, panel_.w - 2 * d, panel_.h - 2 * d}, kEdge);
    }
    const float titleSize = 36 * s, body = 24 * s;
    const SDL_FPoint t = r.measure(font, titleSize, "SETTINGS");
    r.drawTextAt(font, titleSize, "SETTINGS", kTitle, panel_.x + (panel_.w - t.x) / 2, panel_.y + 18 * s);

    const float box = rowH - 14 * s;
    const float valueW = 110 * s;
    for (int row = 0; row < kRows; ++row) {
        const auto i = static_cast<std::size_t>(row);
        rows_[i] = SDL_FRect{panel_.x + margin, panel_.y + top + static_cast<float>(row) * rowH, panel_.w - 2 * margin, rowH - 4 * s};
        // Rows without steps keep empty boxes, so minusBox and plusBox do not return old
        // positions.
        minus_[i] = plus_[i] = SDL_FRect{0, 0, 0, 0};
        if (row == selected_) {
            r.fillRect(rows_[i], kFocus);
            r.outlineRect(rows_[i], kEdge);
        }
        // Measuring the same sample for each row keeps the text height independent of the letters
        // in its label.
        const float textY = rows_[i].y + (rows_[i].h - r.measure(font, body, "Ag").y) / 2;
        if (row == Close) {
            const SDL_FPoint m = r.measure(font, body, label(row));
            r.drawTextAt(font, body, label(row), kText, rows_[i].x + (rows_[i].w - m.x) / 2, textY);
            continue;
        }
        r.drawTextAt(font, body, label(row), kText, rows_[i].x + 12 * s, textY);
        const float right = rows_[i].x + rows_[i].w - 8 * s;
        const std::string value = valueText(row);
        const SDL_FPoint vm = r.measure(font, body, value);
        if (hasSteps(row)) {
            // Laid out from the right edge inwards: the + box, a gap of valueW for the number,
            // then the − box. The fixed gap keeps the boxes still as the number's width changes.
            plus_[i] = SDL_FRect{right - box, rows_[i].y + (rows_[i].h - box) / 2, box, box};
            minus_[i] = SDL_FRect{plus_[i].x - valueW - box, plus_[i].y, box, box};
            for (const SDL_FRect* b : {&minus_[i], &plus_[i]}) {
                r.fillRect(*b, kButton);
                r.outlineRect(*b, kEdge);
            }
            const char* signs[2] = {"-", "+"};
            const SDL_FRect* boxes[2] = {&minus_[i], &plus_[i]};
            for (int k = 0; k < 2; ++k) {
                const SDL_FPoint m = r.measure(font, body, signs[k]);
                r.drawTextAt(font, body, signs[k], kText, boxes[k]->x + (box - m.x) / 2, boxes[k]->y + (box - m.y) / 2);
            }
            r.drawTextAt(font, body, value, kTitle, minus_[i].x + box + (valueW - vm.x) / 2, textY);
        } else {
            // A text row's box is wide; text longer than it shows its end (where typing goes).
            const float boxW = isText(row) ? rows_[i].w * 0.55f : valueW;
            const SDL_FRect toggle{right - boxW, rows_[i].y + (rows_[i].h - box) / 2, boxW, box};
            r.fillRect(toggle, row == editing_ ? kFocus : kButton);
            r.outlineRect(toggle, kEdge);
            std::string shown = value;
            SDL_FPoint sm = vm;
            // Cuts one whole UTF-8 character at a time from the front until the rest fits with 6 *
            // s to spare on each side.
            while (sm.x > boxW - 12 * s && shown.size() > 1) {
                std::size_t cut = 1;
                while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xc0) == 0x80) ++cut;
                shown.erase(0, cut);
                // Measured with the dots, so they are counted in the fit. They are added to the
                // text only once it fits, which also ends the loop, so later cuts never eat into
                // them.
                sm = r.measure(font, body, "..." + shown);
                if (sm.x <= boxW - 12 * s) shown = "..." + shown;
            }
            r.drawTextAt(font, body, shown, kTitle, toggle.x + (boxW - sm.x) / 2, toggle.y + (box - sm.y) / 2);
        }
    }
}

}  // namespace host
