#pragma once
// The keys and pad buttons that press the running screen's controls, as a finger would. Which
// controls a screen has and what each does come from the screen itself (engine/ScreenControls.h,
// found on the window by ShownControls.h), so a new screen or button needs nothing here unless
// it wants a key of its own.
//
// Controls. A key or a button that stands for a control presses it by touching it: a touch
// begins at the centre of the screen's control of that role that is shown with its centre in
// the window, and ends in the next frame (sdl::SdlInput::tap). So the game's own rules decide
// what happens (a fire lock, a disabled button, a missing control on this screen: nothing).
//   Space, pad A          fire; where there is none: the primary control (play, next, restart),
//                         else the top choice in view (pad A first presses the focused button)
//   Enter                 the focused button, else as Space without fire
//   R, pad X              reload;  P, pad Start: pause or resume;  Backspace, pad B: back
//   Esc                   in a running round: pause (as P); in a paused one: resume, and once
//                         the round runs again, back (so it leaves); elsewhere: back
//   1 – 4                 choice n of the screen's column, scrolled into view first
//   Up/Down, PgUp/PgDn, the wheel, a pad's d-pad up/down and its stick pushed up or down:
//                         one step of the column (ChoiceColumn.h)
//   Tab, Shift+Tab, pad LB/RB   the focus ring (FocusRing.h)
//   M                     mouse aim on/off; in effect, its left button fires and its right
//                         button reloads;  C, pad L3: recentre the aim
// The arrows, WASD and the d-pad also tilt (platform/sdl/SdlInput.h, which sees every event as
// well). The window's own keys (F1, F2, F9, F11, F12, +/-, Esc on the home screen) come first
// (WindowPlatform.cpp).

#include <SDL.h>

#include <optional>

#include "engine/ScreenControls.h"
#include "host/desktop/ChoiceColumn.h"
#include "host/desktop/FocusRing.h"

namespace sdl {
class SdlInput;
}

namespace host {

class ControlKeys {
public:
    explicit ControlKeys(sdl::SdlInput& input) : input_(input), column_(input) {}

    // Once a frame, after the input's own beginFrame: the column's waiting steps, Esc's leaving.
    void beginFrame();
    // Takes one event; true when it pressed or moved something.
    bool handle(const SDL_Event& event);

    // Presses the screen's control of `role` by touching it (Pause: pause or resume, whichever
    // is shown); false when the running screen shows none.
    bool press(engine::ControlRole role);
    // One step of the choice column (ChoiceColumn::scroll).
    bool scrollColumn(int direction) { return column_.scroll(direction); }
    // Presses choice n, scrolling it into view first.
    void choose(int choice) { column_.choose(choice); }
    void moveFocus(int step) { ring_.move(step); }
    // Where the window draws the focus ring (view pixels): the choice the column scrolls to
    // while it moves for a key, else the focused button; nullopt when neither.
    std::optional<SDL_FRect> focusBox() const;

private:
    bool handleKey(const SDL_KeyboardEvent& key);
    bool handlePadButton(const SDL_ControllerButtonEvent& button);
    bool pressFocused();
    bool pressPrimary();
    void escape();
    void stepLeave();

    sdl::SdlInput& input_;
    ChoiceColumn column_;
    FocusRing ring_;
    bool stickScrolled_ = false;  // the stick is held past the scroll threshold
    int leaveFrames_ = 0;         // Esc in a paused round: frames left to press back
    const void* leaveScene_ = nullptr;
};

}  // namespace host
