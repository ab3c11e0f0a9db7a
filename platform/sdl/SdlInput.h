#pragma once
// Desktop input turned into the game's input: touches and tilt.
//
// Touches. A left click or a finger on a touch screen is a touch, each from its own source
// only: SDL's synthetic mouse events made from touches and its synthetic touches made from
// the mouse are ignored (and switched off with the SDL hints where SDL allows it).
//
// Tilt. One accelerometer reading a frame, while the device accelerometer is on and some
// source tilts, from the sum of
//   - the arrow keys / WASD and a pad's d-pad: full tilt along each held direction;
//   - the left stick of any game controller (SDL_GameController, hot-plugged, keyed by its
//     instance id), minus its neutral point, with a dead zone;
//   - the mouse in mouse-aim mode (relative mouse motion; the aim follows the mouse).
// Full tilt moves the aim kFullTilt × 30 pixels a frame on a 1024-wide window, times the
// sensitivity (kMinSensitivity … kMaxSensitivity, 1 by default). `recentre` makes the
// stick's present position its neutral point (with the stick at rest: zero).
//
// Controls. Keys and pad buttons that stand for an on-screen control press it by touching
// it: a touch begins at the centre of the front-most visible sprite that shows the control's
// picture in the running scene, and ends in the next frame. So the game's own rules decide
// what happens (a fire lock, a disabled button, a missing control on this screen: nothing).
//
// Here: the mapping. Elsewhere: the window keys (F1, F11, F12, sensitivity keys) and the
// overlays, which see every event first (host/desktop/WindowPlatform.cpp, host/desktop/Overlays.cpp).

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace sdl {

// The on-screen controls that keys and buttons press, each with its pictures in order of
// preference.
enum class Control { Fire, Reload, Pause, Back, Primary, Gun1, Gun2, Gun3, Gun4 };
const std::vector<std::string>& controlPictures(Control control);

// The view location (window pixels, origin top left) of the centre of the front-most visible
// sprite in the running scene that shows one of `files` (earlier files win) with its centre
// inside the window; nullopt when the running screen shows none.
std::optional<engine::Vec2> findControl(const std::vector<std::string>& files);

class SdlInput {
public:
    static constexpr float kFullTilt = 0.3f;
    static constexpr float kMinSensitivity = 0.25f;
    static constexpr float kMaxSensitivity = 4.0f;
    static constexpr float kStickDeadZone = 0.15f;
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

    // Presses a control by touching it; false when the running screen shows none.
    bool press(Control control);

    float sensitivity() const { return sensitivity_; }
    void setSensitivity(float value);
    bool mouseAim() const { return mouseAim_; }
    void setMouseAim(bool on);
    void recentre();
    // The reading this frame would give (for the tests and the help overlay).
    engine::Vec2 tilt() const;
    std::size_t controllerCount() const { return pads_.size(); }
    std::size_t activeTouches() const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;  // null for a pad we only hear events from
        float x = 0, y = 0;                        // left stick, −1 … 1, y down
        bool up = false, down = false, left = false, right = false;
    };
    bool handleKey(const SDL_KeyboardEvent& key, bool down);
    bool handlePadButton(const SDL_ControllerButtonEvent& button, bool down);
    void addController(int deviceIndex);
    void removeController(SDL_JoystickID id);
    void tap(engine::Vec2 view);
    engine::Vec2 rawStick() const;  // the sticks' sum, −1 … 1
    engine::Vec2 stick() const;     // minus the neutral point, dead zone applied

    PointMapper mapPoint_;
    WindowSize windowSize_;
    float sensitivity_ = 1.0f;
    bool mouseAim_ = false;
    bool mouseDown_ = false;
    engine::Vec2 mouseView_;
    float mouseDx_ = 0, mouseDy_ = 0;  // relative motion this frame, view pixels
    std::map<SDL_FingerID, std::pair<int, engine::Vec2>> fingers_;  // id, last view location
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
