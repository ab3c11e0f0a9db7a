#pragma once
// The focus over the running screen's buttons, for play without a mouse: its enabled, visible
// menu items with their centre in the window, in reading order (rows a twentieth of the window
// high, top to bottom, each from left to right). `move` steps it (Tab, Shift+Tab, a pad's
// shoulders); the window draws a ring around `box()`; pressing the focused button touches its
// centre. The focus goes with the screen: on another scene nothing has it.
//
// Only the engine's own menus are looked at, so a new button of any screen is in the ring with
// nothing to add here.

#include <SDL.h>

#include <optional>

#include "engine/Geometry.h"

namespace host {

class FocusRing {
public:
    // To the next (+1) or previous (−1) button; from none, to the first or the last.
    void move(int step);
    // The focused button's box in view pixels (origin top left); nullopt when none has focus.
    std::optional<SDL_FRect> box() const;
    // The focused button's centre in view pixels, where a press touches it; nullopt when none.
    std::optional<engine::Vec2> centre() const;

private:
    const void* focused_ = nullptr;     // the focused menu item (compared, never followed)
    const void* focusScene_ = nullptr;  // the scene it belongs to
};

}  // namespace host
