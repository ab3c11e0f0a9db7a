#pragma once
// The running screen's column of choices (the Choice controls of engine/ScreenControls.h: the
// guns of the gun selection), scrolled and chosen from without a pointer.
//
// `scroll` makes the drag a finger would make (beginning beside the pictures, ended in the next
// frame), so the column's own rules decide (one step a drag, none while it moves). A step asked
// for while the column moves waits (at most kQueue of them) and is dragged when it rests, so two
// quick wheel notches are two steps; steps past the column's end are not kept. `choose` first
// scrolls the choice into the window, one drag at a time while the column rests, then presses
// it. While the column moves for a key, `focused()` names the choice being scrolled to (the one
// the step brings into view, or the chosen one), for the focus ring.
//
// Called once a frame (`beginFrame`, after the input's own) so that waiting steps go on.

#include <deque>
#include <utility>

#include "engine/ScreenControls.h"

namespace sdl {
class SdlInput;
}

namespace host {

class ChoiceColumn {
public:
    static constexpr std::size_t kQueue = 3;  // steps kept while the column moves

    explicit ChoiceColumn(sdl::SdlInput& input) : input_(input) {}

    void beginFrame();
    // One drag: +1 brings later choices into view, −1 earlier ones. False when the running
    // screen shows no column.
    bool scroll(int direction);
    // Presses choice n (1 …), scrolling it into view first (over the next frames) when it is
    // outside the window.
    void choose(int choice);
    // The choice the focus ring follows while the column moves for a key; nullptr: none.
    const engine::Node* focused() const;

private:
    bool moving(const engine::ScreenControls& screen) const;
    int position(const engine::ScreenControls& screen) const;
    void stepQueue();
    void stepChoice();
    void drag(int direction);

    sdl::SdlInput& input_;
    int pending_ = 0;                        // a choice that a key asked for, being scrolled into view
    int pendingFrames_ = 0;                  // frames it has waited
    int dragCooldown_ = 0;                   // frames before the next drag of the column
    std::deque<std::pair<int, int>> queue_;  // steps (+1, −1) waiting for the column to rest, each with its choice
    int aim_ = 0;                            // the scroll position the column is heading for
    int focusChoice_ = 0;                    // the choice the focus ring follows while the column moves; 0: none
};

}  // namespace host
