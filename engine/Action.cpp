/*
 * Keeps the clock of timed actions: a start resets it, and each step adds frame time, passes the
 * progress to update() and returns unused time. Instant actions keep a done flag instead.
 */
#include "Action.h"

#include <algorithm>

namespace engine {

namespace {
// Float frame times add up a hair short of a duration; a microsecond absorbs it.
constexpr double kTolerance = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

// ---- IntervalAction ----------------------------------------------------------------------

void IntervalAction::initWithDuration(float seconds) { duration_ = std::max(0.0f, seconds); }

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

float IntervalAction::step(float dt) {
    elapsed_ += dt;
    float leftover = 0;
    if (elapsed_ >= duration_ - kTolerance) {
        leftover = static_cast<float>(std::max(0.0, elapsed_ - duration_));
        // isDone() compares without the tolerance, so an early finish must be lifted to the full
        // length: with a duration of 1, 0.9999995 becomes 1.
        elapsed_ = std::max(elapsed_, static_cast<double>(duration_));
    }
    // A zero length goes straight to 1, avoiding a division by zero.
    const double progress = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
    update(static_cast<float>(progress));
    return leftover;
}

// ---- InstantAction -----------------------------------------------------------------------

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

float InstantAction::step(float dt) {
    if (!done_) {
        done_ = true;
        perform();
    }
    return dt;
}

}  // namespace engine
