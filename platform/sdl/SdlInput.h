#pragma once
// Desktop input turned into the game's input: touches and tilt.
//
// Touches. A left click or a finger on a touch screen is a touch, each from its own source
// only: SDL's synthetic mouse events made from touches and its synthetic touches made from
// the mouse are ignored (and switched off with the SDL hints where SDL allows it). One touch
// is held at a time, as on the game's own platform every screen follows one: a finger or
// click that comes down while another is held is a tap where it came down (it begins, and
// ends there in the next frame), and its moving and lifting are not followed. That is also
// what a replay's script can say (host/replay/Recorder.h).
//
// Tilt. One accelerometer reading a frame, while the device accelerometer is on and some
// source tilts, from the sum of
//   - the arrow keys / WASD and a pad's d-pad: full tilt along each held direction;
//   - the left stick of any game controller (SDL_GameController, hot-plugged, keyed by its
//     instance id), minus its neutral point, with a dead zone;
//   - the mouse in mouse-aim mode (relative mouse motion; the aim follows the mouse);
//   - the tilt of a pad with a motion sensor (DualShock 4, DualSense, Switch Pro, Steam Deck:
//     SDL_GameController's accelerometer, switched on while pad tilt aims), read the way the
//     game reads a phone held in landscape: the reading in g, minus the angle the pad was held
//     at when its first reading came (or at the last recentring), with a small dead zone.
//     Rolling the pad's right side down aims right (tilt x = −Δ accel X), tipping its far
//     edge down aims up, as pushing the stick forward does (tilt y = +Δ accel Z); SDL's
//     axes: X to the pad's right, Y out of its face, Z towards the player, in m/s².
// `setAimWith` chooses whether the stick, the pad's tilt or both aim (the d-pad always does).
// Full tilt moves the aim kFullTilt × 30 pixels a frame on a 1024-wide window, times the
// sensitivity of each axis (kMinSensitivity … kMaxSensitivity, 1 by default), with each axis
// inverted when asked (the pad's tilt, already in g, is scaled by the sensitivity alone).
// `recentre` makes the stick's present position and each pad's present angle their neutral
// points (with the stick at rest: zero).
//
// Mouse aim is a choice (the settings, a key) and takes effect only while the window allows it
// (`setMouseAimAllowed`: a round running, not paused, no overlay up). Only then is the mouse in
// relative mode, and its buttons are no touches (what they press is host/desktop/ControlKeys.h);
// otherwise the cursor is free and a click is a touch, so a chosen mouse aim never blocks a
// button.
//
// Taps. `tap` and `stroke` give touches of their own (ids from kKeyIds on) that end in the next
// frame, for whatever presses the game's controls for the player (host/desktop/ControlKeys.h).
//
// Here: the devices, as touches and tilt. Elsewhere: the keys and pad buttons that press the
// running screen's controls, the focus ring and the choice column (host/desktop/ControlKeys.h),
// the window keys and the overlays, which see every event first (host/desktop/WindowPlatform.cpp).

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace sdl {

class SdlInput {
public:
    static constexpr float kFullTilt = 0.3f;
    static constexpr float kMinSensitivity = 0.25f;
    static constexpr float kMaxSensitivity = 4.0f;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kPadTiltDeadZone = 0.03f;  // g (about 1.7 degrees)
    // Touch ids: the mouse, fingers from kFingerIds on, key presses from kKeyIds on.
    static constexpr int kMouseId = 1000;
    static constexpr int kFingerIds = 2000;
    static constexpr int kKeyIds = 3000;

    // Maps a point in window coordinates (SDL's event coordinates) to the director's view.
    using PointMapper = std::function<engine::Vec2(float windowX, float windowY)>;
    // The window's size in SDL's event coordinates (fingers come normalised to it).
    using WindowSize = std::function<SDL_FPoint()>;

    SdlInput(PointMapper mapPoint, WindowSize windowSize);
    ~SdlInput();

    // Before the events of a frame: ends the key taps of the last frame.
    void beginFrame();
    // Takes one event; true when it was input this class used.
    bool handle(const SDL_Event& event);
    // After the events: queues this frame's tilt reading.
    void endFrame();
    // Lets go of everything held (focus lost): held touches are cancelled, keys released.
    void releaseAll();

    // A touch that begins at `view` (view pixels, origin top left) and ends there in the next
    // frame.
    void tap(engine::Vec2 view);
    // A touch that begins at `from` and moves to `to` in this frame, and ends there in the next.
    void stroke(engine::Vec2 from, engine::Vec2 to);

    float sensitivity() const { return sensitivityX_; }  // the horizontal one
    float sensitivityX() const { return sensitivityX_; }
    float sensitivityY() const { return sensitivityY_; }
    void setSensitivity(float both) { setSensitivity(both, both); }
    void setSensitivity(float x, float y);
    bool invertX() const { return invertX_; }
    bool invertY() const { return invertY_; }
    void setInvert(bool x, bool y);
    // The choice (kept by the window's settings).
    bool mouseAim() const { return mouseAim_; }
    void setMouseAim(bool on);
    // Whether the window lets a chosen mouse aim take effect now.
    void setMouseAimAllowed(bool allowed);
    bool mouseAimActive() const { return mouseAim_ && mouseAimAllowed_; }
    // Notes for the player (mouse aim on/off, a pad connected or gone), shown by the window.
    void setNotifier(std::function<void(const std::string&)> notify) { notify_ = std::move(notify); }
    void recentre();
    // What of a pad aims: its stick, its tilt (where it has a motion sensor), or both.
    void setAimWith(bool stick, bool padTilt);
    bool stickAims() const { return stickAims_; }
    bool padTiltAims() const { return padTiltAims_; }
    // Pads that report a motion sensor (SDL_GameControllerHasSensor).
    std::size_t tiltingPads() const;
    // The reading this frame would give (for the tests and the help overlay).
    engine::Vec2 tilt() const;
    std::size_t controllerCount() const { return pads_.size(); }
    std::size_t activeTouches() const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;  // null for a pad we only hear events from
        float x = 0, y = 0;                        // left stick, −1 … 1, y down
        bool up = false, down = false, left = false, right = false;
        bool sensor = false;               // it has an accelerometer
        bool reading = false;              // one has come since tilt aims
        float ax = 0, az = 0;              // the last reading's X and Z, in g
        float neutralX = 0, neutralZ = 0;  // the held angle that aims nowhere
    };
    engine::Vec2 padTilt() const;  // the pads' tilt, in g, neutral points taken off
    bool handleKey(const SDL_KeyboardEvent& key, bool down);
    bool handlePadButton(const SDL_ControllerButtonEvent& button, bool down);
    int nextTouchId();
    void addController(int deviceIndex);
    void removeController(SDL_JoystickID id);
    engine::Vec2 rawStick() const;  // the sticks' sum, −1 … 1
    engine::Vec2 stick() const;     // minus the neutral point, dead zone applied
    void applyRelativeMode();
    void note(const std::string& text);

    PointMapper mapPoint_;
    WindowSize windowSize_;
    float sensitivityX_ = 1.0f, sensitivityY_ = 1.0f;
    bool invertX_ = false, invertY_ = false;
    bool mouseAim_ = false;
    bool mouseAimAllowed_ = false;
    bool relativeMode_ = false;
    bool stickAims_ = true, padTiltAims_ = true;
    std::function<void(const std::string&)> notify_;
    bool mouseDown_ = false;
    engine::Vec2 mouseView_;
    float mouseDx_ = 0, mouseDy_ = 0;                               // relative motion this frame, view pixels
    std::map<SDL_FingerID, std::pair<int, engine::Vec2>> fingers_;  // id, last view location
    std::vector<SDL_FingerID> tappedFingers_;                       // came down as taps; not followed
    bool mouseTapped_ = false;                                      // the button came down as a tap
    std::map<SDL_JoystickID, Pad> pads_;
    bool keyUp_ = false, keyDown_ = false, keyLeft_ = false, keyRight_ = false;
    engine::Vec2 neutral_;
    struct PendingEnd {
        int id;
        engine::Vec2 view;
    };
    std::vector<PendingEnd> tapEnds_;
    int nextKeyId_ = kKeyIds;
};

}  // namespace sdl
