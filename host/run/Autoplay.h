#pragma once
// The built-in player behind `--autoplay`: plays whatever hunt is running, through the
// platform's input only, as a person holding the device would. Each frame it
//   - tilts toward the oldest visible shark (or, when none shows yet, the oldest waiting one),
//     one accelerometer reading a frame while the device accelerometer is on, so that the
//     shark comes under the scope's hit zone;
//   - taps the bullet box when 5 or fewer bullets are left;
//   - otherwise taps the fire button when a shown shark lies on the hit zone and the hunt
//     takes touches (not during the fire lock, a pause or a message box);
//   - presses OK on a message box once it has been up for half a second, as a player who
//     has read it would (the infinite hunt shows a praise box every second while the count
//     stays on a milestone, and a box takes the touches, so a player who never pressed OK
//     would stall there).
// A tap is a touch that begins in one frame and ends in the next (view coordinates, origin
// top left). The buttons it taps are those the hunt names (engine/ScreenControls.h, as the
// desktop's keys press them); where the sharks, the scope and the hit zone are it reads from
// the hunt screen's public state. It never calls the game's handlers; outside a hunt (menus,
// the result screen) it does nothing, and the script drives the game.

#include "engine/Geometry.h"

namespace host {

class Autoplay {
public:
    // Call once per frame, before Director::mainLoop.
    void beforeFrame();
    // True while a hunt is running and the player is tilting: the host's own script tilt
    // should then stand aside, or the two would fight over the aim.
    bool drivesTilt() const { return drivingTilt_; }

private:
    void tap(engine::Vec2 glPoint);
    void liftFinger();

    bool fingerDown_ = false;
    int touchId_ = 0;
    engine::Vec2 fingerView_;
    bool drivingTilt_ = false;
    int boxFrames_ = 0;                  // frames the message box on top has been up
    const void* trackedFish_ = nullptr;  // identity only, never dereferenced
    engine::Vec2 trackedLast_;
};

}  // namespace host
