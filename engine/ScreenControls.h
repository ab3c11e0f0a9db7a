#pragma once
// What a screen tells a host that plays it for a person by other means than touch (keys, a
// pad, a focus ring, a built-in player, the window's own signs): which of its nodes does what,
// and what kind of screen it is. A screen answers through `Layer::describeControls`; a host
// asks with `runningScreenControls()` and presses a control by touching its centre, so the
// screen's own rules still decide what a press does (a disabled button, a fire lock: nothing).
//
// The answer is read in the frame it is asked for and not kept: its node pointers belong to the
// screen (children of it, alive while it runs) and are never owned by the host.

#include <vector>

namespace engine {

class Node;

// The part a control plays.
enum class ControlRole {
    Fire,     // shoots (a round's fire button)
    Reload,   // fills the magazine
    Pause,    // stops a running round
    Resume,   // the same button while the round stands still: plays on
    Back,     // leaves the screen for the one before
    Primary,  // moves the game on (play, next, restart)
    Choice,   // one of a column of choices that scrolls by a drag beside it (`ScreenControl::choice`)
};

struct ScreenControl {
    ControlRole role = ControlRole::Primary;
    const Node* node = nullptr;  // touched at the centre of its content box; the screen's child
    int choice = 0;              // Choice: 1 … n from the top of the column; else 0
};

struct ScreenControls {
    // The first screen of the game: leaving it by "back" leaves the game (a host asks first).
    bool home = false;
    // A round the player aims in by tilting (where a host's mouse aim may take effect), whose
    // Pause control stops the game's time.
    bool round = false;
    // Each role's controls, earlier ones preferred where several of a role are shown.
    std::vector<ScreenControl> controls;
    // The picture a round's view pans over, or nullptr: a host may draw it without an edge.
    const Node* backdrop = nullptr;
    // The column of Choice controls, as the screen counts its scroll positions: from
    // `firstScroll` (choice 1 at the top) to `lastScroll`; at position p, choices p − 1 and p
    // are in view. Both 0 when the screen has no column.
    int firstScroll = 0;
    int lastScroll = 0;

    // The node of the first control with `role` (and `choice`, for Choice), or nullptr.
    const Node* find(ControlRole role, int choice = 0) const;
};

// What the running scene's screen (its first child, when that is a Layer) says of itself;
// empty when no scene runs or its screen says nothing.
ScreenControls runningScreenControls();

}  // namespace engine
