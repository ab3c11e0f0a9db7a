// The running screen's column of choices, without a pointer: ChoiceColumn.h.

#include "host/desktop/ChoiceColumn.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"
#include "host/desktop/ShownControls.h"
#include "platform/sdl/SdlInput.h"

namespace host {

namespace {

// Frames a chosen choice may take to come into view (two scroll steps take under 4 s, and up
// to kQueue queued steps may go first).
constexpr int kChoiceFrames = 900;
// Frames after a drag before the column counts as at rest by its actions (it starts moving in
// the frame that takes the drag).
constexpr int kDragFrames = 6;

bool anyChoiceShown(const engine::ScreenControls& screen, bool inWindowOnly) {
    for (const engine::ScreenControl& c : screen.controls)
        if (c.role == engine::ControlRole::Choice && c.node && isShown(c.node) && (!inWindowOnly || inWindow(worldCentre(c.node))))
            return true;
    return false;
}

const engine::Node* shownChoice(const engine::ScreenControls& screen, int choice) {
    const engine::Node* node = screen.find(engine::ControlRole::Choice, choice);
    return node && isShown(node) ? node : nullptr;
}

}  // namespace

void ChoiceColumn::beginFrame() {
    if (dragCooldown_ > 0) --dragCooldown_;
    stepQueue();
    stepChoice();
}

// The column takes a drag only at rest (the gun selection's step locks it for 1.9 s): a step
// asked for while it moves waits in a short queue and goes when it rests.
bool ChoiceColumn::scroll(int direction) {
    const engine::ScreenControls screen = engine::runningScreenControls();
    if (direction == 0 || !anyChoiceShown(screen, true)) return false;
    direction = direction > 0 ? 1 : -1;
    const bool atRest = !moving(screen) && queue_.empty();
    if (atRest) aim_ = position(screen);
    aim_ = std::clamp(aim_, screen.firstScroll, screen.lastScroll);
    const int next = std::clamp(aim_ + direction, screen.firstScroll, screen.lastScroll);
    // The choice the step brings into view: the lower of the two for later choices, the upper
    // one for earlier choices.
    const int choice = next == aim_ ? 0 : direction > 0 ? next
                                                        : next - 1;
    if (atRest) {
        drag(direction);
        dragCooldown_ = kDragFrames;
        if (choice) focusChoice_ = choice;
    } else if (choice && queue_.size() < kQueue) {
        queue_.push_back({direction, choice});
    } else {
        return true;  // past the column's end, or the queue is full: nothing more to do
    }
    aim_ = next;
    return true;
}

bool ChoiceColumn::moving(const engine::ScreenControls& screen) const {
    if (dragCooldown_ > 0) return true;
    for (const engine::ScreenControl& c : screen.controls)
        if (c.role == engine::ControlRole::Choice && c.node && isShown(c.node) && c.node->numberOfRunningActions() > 0) return true;
    return false;
}

// How far the column is scrolled, as the screen counts it: firstScroll with choice 1 at the top,
// one more for each choice that has come up from below the window.
int ChoiceColumn::position(const engine::ScreenControls& screen) const {
    int below = 0;
    for (const engine::ScreenControl& c : screen.controls)
        if (c.role == engine::ControlRole::Choice && c.node && isShown(c.node) && worldCentre(c.node).y < 0) ++below;
    return std::clamp(screen.lastScroll - below, screen.firstScroll, screen.lastScroll);
}

void ChoiceColumn::stepQueue() {
    const engine::ScreenControls screen = engine::runningScreenControls();
    if (!anyChoiceShown(screen, false)) {  // the screen changed
        queue_.clear();
        focusChoice_ = 0;
        return;
    }
    if (moving(screen)) return;
    if (queue_.empty()) {
        if (pending_ == 0) focusChoice_ = 0;
        return;
    }
    drag(queue_.front().first);
    focusChoice_ = queue_.front().second;
    queue_.pop_front();
    dragCooldown_ = kDragFrames;
}

// Beside the pictures (a touch on one would choose it), at the height of the window's middle;
// up (+1) or down by a short stroke, ended in the next frame like a tap.
void ChoiceColumn::drag(int direction) {
    const engine::Size win = engine::Director::getInstance()->winSize();
    const float x = win.width * 60.0f / 1024.0f;
    const float y = win.height / 2;
    const float stroke = 40.0f * win.height / 768.0f * (direction > 0 ? 1.0f : -1.0f);
    input_.stroke(engine::Vec2(x, win.height - y), engine::Vec2(x, win.height - (y + stroke)));
}

void ChoiceColumn::choose(int choice) {
    if (choice < 1) return;
    pending_ = choice;
    pendingFrames_ = 0;
    const engine::ScreenControls screen = engine::runningScreenControls();
    if (anyChoiceShown(screen, false)) focusChoice_ = choice;
    stepChoice();
}

void ChoiceColumn::stepChoice() {
    if (pending_ == 0) return;
    if (++pendingFrames_ > kChoiceFrames) {
        pending_ = 0;
        return;
    }
    const engine::ScreenControls screen = engine::runningScreenControls();
    const engine::Node* node = shownChoice(screen, pending_);
    if (!node) {  // not on this screen (or the screen changed)
        pending_ = 0;
        return;
    }
    // The column takes touches only at rest, and queued steps go first.
    if (moving(screen) || !queue_.empty()) return;
    const engine::Vec2 centre = worldCentre(node);
    if (inWindow(centre)) {
        input_.tap(engine::Director::getInstance()->convertToUI(centre));
        pending_ = 0;
        return;
    }
    drag(centre.y < 0 ? 1 : -1);
    dragCooldown_ = kDragFrames;
}

const engine::Node* ChoiceColumn::focused() const {
    if (focusChoice_ <= 0) return nullptr;
    return shownChoice(engine::runningScreenControls(), focusChoice_);
}

}  // namespace host
