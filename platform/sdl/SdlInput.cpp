// Desktop input mapping. The rules are in SdlInput.h.

#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"

namespace sdl {

namespace {
// Touch ids of taps and strokes go round within kKeyIds … kKeyIds + 999.
constexpr int kTapIds = 1000;
}  // namespace

// ---- Set-up -----------------------------------------------------------------------------------

SdlInput::SdlInput(PointMapper mapPoint, WindowSize windowSize) : mapPoint_(std::move(mapPoint)), windowSize_(std::move(windowSize)) {
    // handle() learns of pads, their sticks and their buttons through SDL's controller events, so
    // their delivery is asked for here.
    SDL_GameControllerEventState(SDL_ENABLE);
}

SdlInput::~SdlInput() {
    // An entry can lack a controller: axis, button and sensor events create one through pads_[id]
    // even when the pad has not been opened.
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    if (relativeMode_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

void SdlInput::setSensitivity(float x, float y) {
    sensitivityX_ = std::clamp(x, kMinSensitivity, kMaxSensitivity);
    sensitivityY_ = std::clamp(y, kMinSensitivity, kMaxSensitivity);
}

void SdlInput::setInvert(bool x, bool y) {
    invertX_ = x;
    invertY_ = y;
}

void SdlInput::note(const std::string& text) {
    if (notify_) notify_(text);
}

// Records the choice and leaves the cursor to applyRelativeMode(), which asks mouseAimActive().
// Setting the same value again returns early, so the log line and the note appear only on a
// change.
void SdlInput::setMouseAim(bool on) {
    if (on == mouseAim_) return;
    mouseAim_ = on;
    mouseDx_ = mouseDy_ = 0;
    applyRelativeMode();
    engine::logLine("input: mouse aim %s", on ? "on (left button fires, right button reloads)" : "off");
    note(on ? "Mouse aim on (in hunts: left fires, right reloads)" : "Mouse aim off");
}

void SdlInput::setMouseAimAllowed(bool allowed) {
    if (allowed == mouseAimAllowed_) return;
    mouseAimAllowed_ = allowed;
    applyRelativeMode();
}

// Relative mode (hidden cursor, motion only) exactly while mouse aim is in effect.
void SdlInput::applyRelativeMode() {
    const bool want = mouseAimActive();
    if (want == relativeMode_) return;
    // Once aiming is in effect, handle() swallows the button's release, so a held touch would
    // never end. releaseAll() cancels it now, together with any held fingers and tilt keys.
    if (want && mouseDown_) releaseAll();  // a held click is not carried into aiming
    mouseDx_ = mouseDy_ = 0;
    SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
    relativeMode_ = want;
}

// Takes the present position as rest. The stick has one neutral for the sum of all pads, while
// each pad's tilt keeps its own, because pads may be held at different angles.
void SdlInput::recentre() {
    neutral_ = rawStick();
    for (auto& [id, pad] : pads_) {
        pad.neutralX = pad.ax;
        pad.neutralZ = pad.az;
    }
    engine::logLine("input: tilt recentred");
}

void SdlInput::setAimWith(bool stick, bool padTilt) {
    stickAims_ = stick;
    if (padTilt != padTiltAims_) {
        padTiltAims_ = padTilt;
        for (auto& [id, pad] : pads_) {
            pad.reading = false;  // the angle the pad is held at when it starts aiming is neutral
            // The accelerometer runs only while pad tilt aims. A pad connected later gets the same
            // setting in addController().
            if (pad.controller && pad.sensor) SDL_GameControllerSetSensorEnabled(pad.controller, SDL_SENSOR_ACCEL, padTilt ? SDL_TRUE : SDL_FALSE);
        }
    }
}

std::size_t SdlInput::tiltingPads() const {
    std::size_t n = 0;
    for (const auto& [id, pad] : pads_) n += pad.sensor ? 1 : 0;
    return n;
}

engine::Vec2 SdlInput::padTilt() const {
    float x = 0, y = 0;
    if (!padTiltAims_) return engine::Vec2(0, 0);
    for (const auto& [id, pad] : pads_) {
        // Until its first sensor reading a pad has no neutral to compare with, so it adds nothing.
        if (!pad.reading) continue;
        // Readings are in g and count as the change from neutral. The two axes have opposite
        // signs: a rising ax lowers x, a rising az raises y.
        x -= pad.ax - pad.neutralX;
        y += pad.az - pad.neutralZ;
    }
    // Values beyond the dead zone pass through at their full size; they are not rescaled as in
    // stick().
    auto dead = [](float v) {
        v = std::clamp(v, -1.0f, 1.0f);
        return std::fabs(v) < kPadTiltDeadZone ? 0.0f : v;
    };
    return engine::Vec2(dead(x), dead(y));
}

// Taps and strokes are not counted, nor is a finger or click that was turned into a tap; only
// touches that are really held are.
std::size_t SdlInput::activeTouches() const { return fingers_.size() + (mouseDown_ ? 1 : 0); }

// ---- Frames -----------------------------------------------------------------------------------

void SdlInput::beginFrame() {
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    // Ends the taps and strokes begun since the last call, so that a touch's Began and Ended are
    // queued in different frames.
    for (const PendingEnd& end : tapEnds_) events->queueTouches(engine::TouchPhase::Ended, {{end.id, end.view}});
    tapEnds_.clear();
    // Mouse motion counts for one frame. This call therefore has to come before the frame's events
    // are handled, and endFrame() after them.
    mouseDx_ = mouseDy_ = 0;
}

engine::Vec2 SdlInput::rawStick() const {
    float x = 0, y = 0;
    for (const auto& [id, pad] : pads_) {
        x += pad.x;
        y += pad.y;
    }
    // Pads add up, but no further than one full push: 0.8 and 0.7 together give 1.
    return engine::Vec2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
}

engine::Vec2 SdlInput::stick() const {
    const engine::Vec2 raw = rawStick();
    const float x = raw.x - neutral_.x;
    const float y = raw.y - neutral_.y;
    auto dead = [](float v) {
        const float a = std::fabs(v);
        if (a < kStickDeadZone) return 0.0f;
        // Rescaled so that the output starts from 0 at the edge of the dead zone instead of
        // jumping. If the zone were 0.2, a push of 0.6 would give 0.4 / 0.8 = 0.5. With an
        // off-centre neutral the result can pass 1 (1 against -0.5 is a difference of 1.5); tilt()
        // clamps it.
        return std::copysign((a - kStickDeadZone) / (1 - kStickDeadZone), v);
    };
    return engine::Vec2(dead(x), dead(y));
}

// Adds up the keys, d-pads, stick, pad tilt and mouse into one accelerometer-like reading. It
// changes no state, so the result depends on what handle() has gathered so far.
engine::Vec2 SdlInput::tilt() const {
    float kx = 0, ky = 0;
    bool up = keyUp_, down = keyDown_, left = keyLeft_, right = keyRight_;
    for (const auto& [id, pad] : pads_) {
        up = up || pad.up;
        down = down || pad.down;
        left = left || pad.left;
        right = right || pad.right;
    }
    // Opposite directions held together cancel out to 0.
    kx = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    ky = (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
    const engine::Vec2 s = stickAims_ ? stick() : engine::Vec2(0, 0);
    // Stick y grows downwards; tilt y grows upwards like the game's.
    float x = std::clamp(kx + s.x, -1.0f, 1.0f) * kFullTilt * sensitivityX_;
    // Keys and stick share one clamp, so using both is no faster than a full tilt of either. Pad
    // tilt and mouse motion are added afterwards, outside that limit.
    float y = std::clamp(ky - s.y, -1.0f, 1.0f) * kFullTilt * sensitivityY_;
    const engine::Vec2 pad = padTilt();
    x += pad.x * sensitivityX_;
    y += pad.y * sensitivityY_;
    if (mouseAimActive() && (mouseDx_ != 0 || mouseDy_ != 0)) {
        // The game moves the aim by reading × 30 × (window / design size) pixels a frame.
        const engine::Size win = engine::Director::getInstance()->winSize();
        const float perX = 30.0f * (win.width > 0 ? win.width / 1024.0f : 1.0f);
        const float perY = 30.0f * (win.height > 0 ? win.height / 768.0f : 1.0f);
        // Dividing by the game's own factor makes the aim follow the mouse pixel for pixel at
        // sensitivity 1. In a window 2048 wide perX is 60, so 60 pixels give a reading of 1, which
        // the game turns back into 1 × 30 × 2 = 60.
        x += mouseDx_ * sensitivityX_ / perX;
        y -= mouseDy_ * sensitivityY_ / perY;
    }
    // Inversion comes last, so it applies to every source alike.
    return engine::Vec2(invertX_ ? -x : x, invertY_ ? -y : y);
}

void SdlInput::endFrame() {
    if (!engine::Device::isAccelerometerEnabled()) return;
    const engine::Vec2 t = tilt();
    // At rest nothing is queued, so listeners hear of a tilt only while there is one.
    if (t.x == 0 && t.y == 0) return;
    engine::Director::getInstance()->eventDispatcher()->queueAcceleration(
        engine::Acceleration{t.x, t.y, 0, static_cast<double>(SDL_GetTicks64()) / 1000.0});
}

// Lets go of all that is held, with Cancelled instead of Ended. A later release of the same finger
// or button finds no touch and queues nothing. Stick positions stay, and so do the ends waiting in
// tapEnds_, which beginFrame() still sends.
void SdlInput::releaseAll() {
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    if (mouseDown_) events->queueTouches(engine::TouchPhase::Cancelled, {{kMouseId, mouseView_}});
    mouseDown_ = false;
    for (const auto& [finger, touch] : fingers_) events->queueTouches(engine::TouchPhase::Cancelled, {{touch.first, touch.second}});
    fingers_.clear();
    tappedFingers_.clear();
    mouseTapped_ = false;
    keyUp_ = keyDown_ = keyLeft_ = keyRight_ = false;
    for (auto& [id, pad] : pads_) pad.up = pad.down = pad.left = pad.right = false;
    mouseDx_ = mouseDy_ = 0;
}

// ---- Touches ----------------------------------------------------------------------------------

int SdlInput::nextTouchId() {
    // Ids repeat after 1000 taps or strokes. As beginFrame() ends them each frame, two live ones
    // could share an id only if that many began within one frame.
    const int id = nextKeyId_;
    nextKeyId_ = nextKeyId_ >= kKeyIds + kTapIds - 1 ? kKeyIds : nextKeyId_ + 1;
    return id;
}

// Only the Began is queued here; the Ended follows from beginFrame() with the same id and place.
void SdlInput::tap(engine::Vec2 view) {
    const int id = nextTouchId();
    engine::Director::getInstance()->eventDispatcher()->queueTouches(engine::TouchPhase::Began, {{id, view}});
    tapEnds_.push_back({id, view});
}

void SdlInput::stroke(engine::Vec2 from, engine::Vec2 to) {
    const int id = nextTouchId();
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    events->queueTouches(engine::TouchPhase::Began, {{id, from}});
    // The whole movement is a single step in the same frame as the Began; the touch then ends at
    // `to` in the next beginFrame().
    events->queueTouches(engine::TouchPhase::Moved, {{id, to}});
    tapEnds_.push_back({id, to});
}

// Returns true when the event was used or deliberately swallowed, false when it means nothing
// here.
bool SdlInput::handle(const SDL_Event& e) {
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // made from a finger
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (mouseAimActive()) return true;  // the buttons fire and reload instead
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            const engine::Vec2 view = mapPoint_(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // This click was turned into a tap, whose end is already in tapEnds_, so its release
            // only clears the flag.
            if (!down && mouseTapped_) {
                mouseTapped_ = false;
                return true;
            }
            // Only one touch is held at a time. A click made while a finger is down becomes a
            // complete tap, and the finger's own touch goes on undisturbed.
            if (down && !mouseDown_ && !fingers_.empty()) {
                mouseTapped_ = true;  // a finger is held
                tap(view);
                return true;
            }
            if (down && !mouseDown_) {
                mouseDown_ = true;
                mouseView_ = view;
                events->queueTouches(engine::TouchPhase::Began, {{kMouseId, view}});
            } else if (!down && mouseDown_) {
                mouseDown_ = false;
                mouseView_ = view;
                events->queueTouches(engine::TouchPhase::Ended, {{kMouseId, view}});
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            if (mouseAimActive()) {
                // Relative motion in window coordinates; the mapping's scale turns it into view pixels.
                const engine::Vec2 o = mapPoint_(0, 0);
                // A relative motion is a distance, so the mapping's offset has to drop out. If the
                // mapping were 2v + 100, a motion of 5 would map to 110 and the origin to 100,
                // leaving 10 view pixels.
                const engine::Vec2 p = mapPoint_(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
                // Summed, because several motion events can arrive within one frame.
                mouseDx_ += p.x - o.x;
                mouseDy_ += p.y - o.y;
                return true;
            }
            if (!mouseDown_) return false;
            mouseView_ = mapPoint_(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            events->queueTouches(engine::TouchPhase::Moved, {{kMouseId, mouseView_}});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;  // made from the mouse
            const SDL_FPoint size = windowSize_();
            // SDL gives finger positions as fractions of the window: 0.25 in a window 800 wide is
            // 200.
            const engine::Vec2 view = mapPoint_(e.tfinger.x * size.x, e.tfinger.y * size.y);
            auto it = fingers_.find(e.tfinger.fingerId);
            const auto tapped = std::find(tappedFingers_.begin(), tappedFingers_.end(), e.tfinger.fingerId);
            // A finger that was turned into a tap stays listed until it lifts. Its movements are
            // swallowed, so it cannot drag anything or become the held touch half-way.
            if (tapped != tappedFingers_.end()) {
                if (e.type == SDL_FINGERUP) tappedFingers_.erase(tapped);
                return true;
            }
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) return true;
                if (mouseDown_ || !fingers_.empty()) {  // another touch is held
                    tappedFingers_.push_back(e.tfinger.fingerId);
                    tap(view);
                    return true;
                }
                int id = kFingerIds;
                auto used = [&](int candidate) {
                    for (const auto& [f, t] : fingers_)
                        if (t.first == candidate) return true;
                    return false;
                };
                while (used(id)) ++id;
                fingers_[e.tfinger.fingerId] = {id, view};
                events->queueTouches(engine::TouchPhase::Began, {{id, view}});
            } else if (it != fingers_.end()) {
                it->second.second = view;
                if (e.type == SDL_FINGERMOTION) {
                    events->queueTouches(engine::TouchPhase::Moved, {{it->second.first, view}});
                } else {
                    events->queueTouches(engine::TouchPhase::Ended, {{it->second.first, view}});
                    fingers_.erase(it);
                }
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: return handleKey(e.key, e.type == SDL_KEYDOWN);
        // For an added pad `which` is a device index, but for a removed one, and in the other
        // controller events, it is the instance id by which pads_ is keyed.
        case SDL_CONTROLLERDEVICEADDED: addController(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: removeController(e.cdevice.which); return true;
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = pads_[e.caxis.which];
            // SDL's axis runs from -32768 to 32767, so the lowest value would fall just below -1
            // without the clamp.
            const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad.x = v;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                pad.y = v;
            } else {
                return false;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return handlePadButton(e.cbutton, e.type == SDL_CONTROLLERBUTTONDOWN);
        case SDL_CONTROLLERSENSORUPDATE: {
            if (e.csensor.sensor != SDL_SENSOR_ACCEL || !padTiltAims_) return false;
            Pad& pad = pads_[e.csensor.which];
            pad.sensor = true;
            // SDL reports metres per second squared; the division turns them into g, so a pad
            // lying still reads between -1 and 1 on each axis.
            pad.ax = e.csensor.data[0] / SDL_STANDARD_GRAVITY;
            pad.az = e.csensor.data[2] / SDL_STANDARD_GRAVITY;
            // The first reading after tilt aiming is switched on, or after the pad is connected,
            // becomes its neutral.
            if (!pad.reading) {
                pad.neutralX = pad.ax;
                pad.neutralZ = pad.az;
                pad.reading = true;
            }
            return true;
        }
        default: return false;
    }
}

// The tilt keys; what the other keys press is ControlKeys'.
bool SdlInput::handleKey(const SDL_KeyboardEvent& key, bool down) {
    // Keys are matched by the symbol the keyboard layout gives them, not by position. SDL's key
    // repeats only set the same flag again.
    switch (key.keysym.sym) {
        case SDLK_UP:
        case SDLK_w: keyUp_ = down; return true;
        case SDLK_DOWN:
        case SDLK_s: keyDown_ = down; return true;
        case SDLK_LEFT:
        case SDLK_a: keyLeft_ = down; return true;
        case SDLK_RIGHT:
        case SDLK_d: keyRight_ = down; return true;
        default: return false;
    }
}

// The d-pad tilts; what the other buttons press is ControlKeys'.
bool SdlInput::handlePadButton(const SDL_ControllerButtonEvent& button, bool down) {
    // D-pad states are kept for each pad, and tilt() combines them, so releasing a button on one
    // pad leaves another's hold intact.
    Pad& pad = pads_[button.which];
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: pad.up = down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad.down = down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad.left = down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad.right = down; return true;
        default: return false;
    }
}

void SdlInput::addController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        engine::warnLine("input: cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The device index can change as pads come and go; the instance id stays with the pad while it
    // is connected, so it serves as the key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    Pad& pad = pads_[id];
    if (pad.controller) {
        // Opening an open pad again only raises SDL's count for the same controller. This close
        // gives back the extra one, and the first stays usable.
        SDL_GameControllerClose(controller);  // already open: SDL reports some pads twice
        return;
    }
    pad.controller = controller;
    pad.sensor = SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) == SDL_TRUE;
    if (pad.sensor && padTiltAims_) SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
    const char* name = SDL_GameControllerName(controller);
    engine::logLine("input: game controller connected: %s%s", name ? name : "(unnamed)", pad.sensor ? " (with a motion sensor)" : "");
    note(std::string("Pad connected: ") + (name ? name : "(unnamed)") + (pad.sensor && padTiltAims_ ? " (tilt it to aim)" : ""));
}

void SdlInput::removeController(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    // The pad's stick, d-pad and tilt go with its entry, so a direction held when it was unplugged
    // does not keep pulling the aim.
    pads_.erase(it);
    engine::logLine("input: game controller disconnected");
    note("Pad disconnected");
}

}  // namespace sdl
