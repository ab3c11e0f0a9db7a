#pragma once
// What the platform hands the engine, seen the moment it is handed over: the touches and
// accelerometer readings it queues (EventDispatcher::queueTouches / queueAcceleration), the
// application leaving and coming back (Application::enterBackground / enterForeground), and a
// message box closed (dismissMessageBox). Every source — mouse, fingers, keys, pads, the
// autoplayer, a script — passes here alike, so an observer sees all the input a session got,
// in the order and the frame it arrived. The host's session recorder is the observer
// (host/replay/Recorder.h). One observer at a time; none by default.

#include <functional>

#include "Events.h"
#include "Geometry.h"

namespace engine {

struct InputEvent {
    enum class Kind {
        Touch,
        Acceleration,
        Background,
        Foreground,
        Dismiss,
    };
    Kind kind = Kind::Touch;
    // Touch: one touch of the queued event (an event of several touches comes as several).
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 view;  // window pixels, origin top left
    // Acceleration: the reading (its timestamp is the platform's clock and is not kept).
    double x = 0, y = 0, z = 0;
};

using InputObserver = std::function<void(const InputEvent&)>;
// Replaces the observer; an empty function removes it.
void setInputObserver(InputObserver observer);
// Called by the engine where the input enters (not for use by the game).
void notifyInput(const InputEvent& event);

}  // namespace engine
