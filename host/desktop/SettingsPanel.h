#pragma once
// The settings panel: the window's overlay (not a screen of the game) with the desktop
// settings of Settings.h, each reachable by mouse, keyboard and pad:
//
//   row                          change it with
//   Aim sensitivity ←→ / ↑↓      − / + (each step ×1.25), Left/Right, the d-pad
//   Invert ←→ / ↑↓, Mouse aim,   a click on the row, Enter, Space, pad A, Left/Right
//   Full screen
//   Aim with: stick / pad tilt   a click, Enter, Space, pad A (the next one), Left/Right
//   / both
//   Music / Sound effects volume − / + (10 % a step), Left/Right, the d-pad
//   Online board                 like the toggles above
//   Board server, Player name    a click, Enter or pad A starts typing (SDL text input);
//                                Backspace deletes, Enter or pad A keeps the text when it is a
//                                valid value (Settings.h), Esc or pad B leaves it as it was
//   Close                        a click, Enter, pad A; Esc, F2 and pad B close from any row
//
// Up/Down and the d-pad move the highlighted row (drawn with a ring). A click outside the panel
// closes it. Every change goes at once to `onChange` (the window applies and saves it); the
// game's own sound switch is not here and keeps its meaning (volumes scale what it lets play).
//
// Events come in window coordinates; `toFrame` maps them to frame pixels, where the panel is
// drawn (centred, scaled with the frame like the other overlays).

#include <SDL.h>

#include <array>
#include <functional>
#include <string>

#include "host/desktop/Settings.h"

namespace sdl {
class SdlRenderer;
}

namespace host {

class SettingsPanel {
public:
    enum Row {
        SensitivityX,
        SensitivityY,
        InvertX,
        InvertY,
        MouseAim,
        AimWith,
        Fullscreen,
        MusicVolume,
        EffectsVolume,
        Board,
        BoardServer,
        BoardName,
        Close,
        kRows
    };
    using PointMapper = std::function<SDL_FPoint(float windowX, float windowY)>;
    // Design pixels at the frame's top the panel leaves free for one toast.
    static constexpr float kNoteBand = 60;

    void open(const DesktopSettings& current);
    void close() {
        cancelEdit();
        open_ = false;
    }
    bool isOpen() const { return open_; }
    // What the panel shows (kept in step with outside changes such as F11 or +/-).
    void sync(const DesktopSettings& current) { values_ = current; }
    const DesktopSettings& values() const { return values_; }
    void setOnChange(std::function<void(const DesktopSettings&)> onChange) { onChange_ = std::move(onChange); }

    // Takes every press while open (and lets releases and motion through). True when taken.
    bool handle(const SDL_Event& event, const PointMapper& toFrame);
    // Moves the highlight / changes the highlighted row by `direction` (−1 or +1) / activates it.
    void select(int row);
    int selected() const { return selected_; }
    void change(int row, int direction);
    void activate(int row);
    // Typing into a text row (BoardServer, BoardName): the row being typed into, or -1.
    int editing() const { return editing_; }
    const std::string& editText() const { return editText_; }
    void beginEdit(int row);
    void typeText(const std::string& utf8);  // as SDL_TEXTINPUT gives it
    void eraseLast();                        // one character
    bool commitEdit();                       // false (still typing) when the text is not a valid value
    void cancelEdit();

    void draw(sdl::SdlRenderer& renderer, const std::string& fontPath);
    // As last drawn, in frame pixels (tests click them): the panel, a row, its − and + boxes.
    SDL_FRect panel() const { return panel_; }
    SDL_FRect rowBox(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    SDL_FRect minusBox(int row) const { return minus_[static_cast<std::size_t>(row)]; }
    SDL_FRect plusBox(int row) const { return plus_[static_cast<std::size_t>(row)]; }

    static const char* label(int row);
    // The value as the panel shows it ("1.25", "On", "80 %", "").
    std::string valueText(int row) const;

private:
    void changed();
    bool isToggle(int row) const {
        return row == Board || row == InvertX || row == InvertY || row == MouseAim || row == Fullscreen || row == AimWith;
    }
    bool hasSteps(int row) const { return row == SensitivityX || row == SensitivityY || row == MusicVolume || row == EffectsVolume; }
    static bool isText(int row) { return row == BoardServer || row == BoardName; }
    bool handleEditing(const SDL_Event& event, const PointMapper& toFrame);

    bool open_ = false;
    int selected_ = 0;
    DesktopSettings values_;
    int editing_ = -1;
    std::string editText_;
    std::function<void(const DesktopSettings&)> onChange_;
    SDL_FRect panel_{0, 0, 0, 0};
    std::array<SDL_FRect, kRows> rows_{}, minus_{}, plus_{};
};

}  // namespace host
