/*
 * Holds one process-wide observer, built on first use, and calls it synchronously for each event
 * while one is set.
 */
#include "InputObserver.h"

#include <utility>

namespace engine {

namespace {
InputObserver& observer() {
    static InputObserver current;
    return current;
}
}  // namespace

void setInputObserver(InputObserver observer_) { observer() = std::move(observer_); }

void notifyInput(const InputEvent& event) {
    if (observer()) observer()(event);
}

}  // namespace engine
