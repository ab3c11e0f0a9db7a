// Desktop input mapping. The rules are in SdlInput.h.

#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace sdl {

// ---- Controls ---------------------------------------------------------------------------------

const std::vector<std::string>& controlPictures(Control control) {
    static const std::vector<std::string> fire{"BT_Shoting_1_1-ipad.png"};
    static const std::vector<std::string> reload{"Built_Box_1_1-ipad.png"};
    static const std::vector<std::string> pause{"BT_Pause_1_1-ipad.png", "BT_Play_Area_Play_1_1-ipad.png"};
    static const std::vector<std::string> back{"BT_Back_1_1-ipad.png"};
    // The button that moves the game on: PLAY, NEXT or RESTART, else the top gun in view.
    static const std::vector<std::string> primary{"BT_Play_1_1-ipad.png", "BT_Next_1_1-ipad.png", "BT_Restart_1_1-ipad.png",
                                                  "Shop_1_1-ipad.png", "Shop_1_2-ipad.png", "Shop_1_3-ipad.png", "Shop_1_4-ipad.png"};
    static const std::vector<std::string> guns[4] = {{"Shop_1_1-ipad.png"}, {"Shop_1_2-ipad.png"}, {"Shop_1_3-ipad.png"}, {"Shop_1_4-ipad.png"}};
    switch (control) {
        case Control::Fire: return fire;
        case Control::Reload: return reload;
        case Control::Pause: return pause;
        case Control::Back: return back;
        case Control::Primary: return primary;
        case Control::Gun1: return guns[0];
        case Control::Gun2: return guns[1];
        case Control::Gun3: return guns[2];
        case Control::Gun4: return guns[3];
    }
    return fire;
}

namespace {

struct Found {
    const engine::Sprite* sprite = nullptr;
    std::size_t rank = 0;
};

// Walks in draw order, so a later match is in front of an earlier one. With `inWindowOnly`,
// only sprites whose centre lies inside the window count.
void search(const engine::Node* node, const std::vector<std::string>& files, engine::Size window, bool inWindowOnly, Found& best) {
    if (!node->isVisible()) return;
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        const auto it = std::find(files.begin(), files.end(), sprite->file());
        if (it != files.end()) {
            const std::size_t rank = static_cast<std::size_t>(it - files.begin());
            const engine::Size size = sprite->contentSize();
            const engine::Vec2 centre = sprite->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
            const bool inWindow = centre.x >= 0 && centre.y >= 0 && centre.x <= window.width && centre.y <= window.height;
            if ((inWindow || !inWindowOnly) && (!best.sprite || rank <= best.rank)) best = Found{sprite, rank};
        }
    }
    for (const engine::Node* child : node->children()) search(child, files, window, inWindowOnly, best);
}

const engine::Sprite* findSprite(const std::vector<std::string>& files, bool inWindowOnly) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Scene* scene = director->runningScene();
    if (!scene) return nullptr;
    Found best;
    search(scene, files, director->winSize(), inWindowOnly, best);
    return best.sprite;
}

engine::Vec2 worldCentre(const engine::Sprite* sprite) {
    const engine::Size size = sprite->contentSize();
    return sprite->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

const std::vector<std::string>& gunPictures() {
    static const std::vector<std::string> all{"Shop_1_1-ipad.png", "Shop_1_2-ipad.png", "Shop_1_3-ipad.png", "Shop_1_4-ipad.png"};
    return all;
}

struct Button {
    const engine::MenuItemImage* item;
    SDL_FRect box;  // view pixels
    engine::Vec2 centre;  // view pixels
};

// The running screen's buttons that a touch could press now, in reading order.
void collectButtons(const engine::Node* node, bool menuEnabled, engine::Size window, std::vector<Button>& out) {
    if (!node->isVisible()) return;
    if (const auto* menu = dynamic_cast<const engine::Menu*>(node)) menuEnabled = menu->isEnabled();
    if (const auto* item = dynamic_cast<const engine::MenuItemImage*>(node); item && item->isEnabled() && menuEnabled) {
        const engine::Size size = item->contentSize();
        engine::Director* director = engine::Director::getInstance();
        const engine::Vec2 a = director->convertToUI(item->convertToWorldSpace(engine::Vec2(0, 0)));
        const engine::Vec2 b = director->convertToUI(item->convertToWorldSpace(engine::Vec2(size.width, size.height)));
        const engine::Vec2 c = director->convertToUI(item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        if (c.x >= 0 && c.y >= 0 && c.x <= window.width && c.y <= window.height)
            out.push_back(Button{item, SDL_FRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, c});
    }
    for (const engine::Node* child : node->children()) collectButtons(child, menuEnabled, window, out);
}

std::vector<Button> screenButtons() {
    std::vector<Button> buttons;
    engine::Director* director = engine::Director::getInstance();
    if (const engine::Scene* scene = director->runningScene()) collectButtons(scene, true, director->winSize(), buttons);
    // Rows a twentieth of the window high, each from left to right.
    const float row = std::max(1.0f, director->winSize().height / 20);
    std::stable_sort(buttons.begin(), buttons.end(), [row](const Button& l, const Button& r) {
        const int lr = static_cast<int>(l.centre.y / row), rr = static_cast<int>(r.centre.y / row);
        return lr != rr ? lr < rr : l.centre.x < r.centre.x;
    });
    return buttons;
}

// Frames a chosen gun may take to come into view (two scroll steps take under 4 s, and up to
// kColumnQueue queued steps may go first).
constexpr int kGunChoiceFrames = 900;
// Frames after a drag before the column counts as at rest by its actions (it starts moving in
// the frame that takes the drag).
constexpr int kDragFrames = 6;
// The scroll positions the column has (ChooseGun's own count).
constexpr int kFirstColumnIndex = 2, kLastColumnIndex = 4;
// Frames Esc waits for the play button to let the hunt run before it presses back.
constexpr int kLeaveFrames = 30;
// A stick pushed this far scrolls the column once; it scrolls again after coming back.
constexpr float kStickScroll = 0.6f;
constexpr float kStickRest = 0.3f;

}  // namespace

std::optional<engine::Vec2> findControl(const std::vector<std::string>& files) {
    const engine::Sprite* sprite = findSprite(files, true);
    if (!sprite) return std::nullopt;
    return engine::Director::getInstance()->convertToUI(worldCentre(sprite));
}

// ---- Set-up -----------------------------------------------------------------------------------

SdlInput::SdlInput(PointMapper mapPoint, WindowSize windowSize) : mapPoint_(std::move(mapPoint)), windowSize_(std::move(windowSize)) {
    SDL_GameControllerEventState(SDL_ENABLE);
}

SdlInput::~SdlInput() {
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
    if (want && mouseDown_) releaseAll();  // a held click is not carried into aiming
    mouseDx_ = mouseDy_ = 0;
    SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
    relativeMode_ = want;
}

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
        if (!pad.reading) continue;
        x -= pad.ax - pad.neutralX;
        y += pad.az - pad.neutralZ;
    }
    auto dead = [](float v) {
        v = std::clamp(v, -1.0f, 1.0f);
        return std::fabs(v) < kPadTiltDeadZone ? 0.0f : v;
    };
    return engine::Vec2(dead(x), dead(y));
}

std::size_t SdlInput::activeTouches() const { return fingers_.size() + (mouseDown_ ? 1 : 0); }

// ---- Frames -----------------------------------------------------------------------------------

void SdlInput::beginFrame() {
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    for (const PendingEnd& end : tapEnds_) events->queueTouches(engine::TouchPhase::Ended, {{end.id, end.view}});
    tapEnds_.clear();
    mouseDx_ = mouseDy_ = 0;
    if (dragCooldown_ > 0) --dragCooldown_;
    stepColumnQueue();
    stepGunChoice();
    stepLeave();
}

engine::Vec2 SdlInput::rawStick() const {
    float x = 0, y = 0;
    for (const auto& [id, pad] : pads_) {
        x += pad.x;
        y += pad.y;
    }
    return engine::Vec2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
}

engine::Vec2 SdlInput::stick() const {
    const engine::Vec2 raw = rawStick();
    const float x = raw.x - neutral_.x;
    const float y = raw.y - neutral_.y;
    auto dead = [](float v) {
        const float a = std::fabs(v);
        if (a < kStickDeadZone) return 0.0f;
        return std::copysign((a - kStickDeadZone) / (1 - kStickDeadZone), v);
    };
    return engine::Vec2(dead(x), dead(y));
}

engine::Vec2 SdlInput::tilt() const {
    float kx = 0, ky = 0;
    bool up = keyUp_, down = keyDown_, left = keyLeft_, right = keyRight_;
    for (const auto& [id, pad] : pads_) {
        up = up || pad.up;
        down = down || pad.down;
        left = left || pad.left;
        right = right || pad.right;
    }
    kx = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    ky = (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
    const engine::Vec2 s = stickAims_ ? stick() : engine::Vec2(0, 0);
    // Stick y grows downwards; tilt y grows upwards like the game's.
    float x = std::clamp(kx + s.x, -1.0f, 1.0f) * kFullTilt * sensitivityX_;
    float y = std::clamp(ky - s.y, -1.0f, 1.0f) * kFullTilt * sensitivityY_;
    const engine::Vec2 pad = padTilt();
    x += pad.x * sensitivityX_;
    y += pad.y * sensitivityY_;
    if (mouseAimActive() && (mouseDx_ != 0 || mouseDy_ != 0)) {
        // The game moves the aim by reading × 30 × (window / design size) pixels a frame.
        const engine::Size win = engine::Director::getInstance()->winSize();
        const float perX = 30.0f * (win.width > 0 ? win.width / 1024.0f : 1.0f);
        const float perY = 30.0f * (win.height > 0 ? win.height / 768.0f : 1.0f);
        x += mouseDx_ * sensitivityX_ / perX;
        y -= mouseDy_ * sensitivityY_ / perY;
    }
    return engine::Vec2(invertX_ ? -x : x, invertY_ ? -y : y);
}

void SdlInput::endFrame() {
    if (!engine::Device::isAccelerometerEnabled()) return;
    const engine::Vec2 t = tilt();
    if (t.x == 0 && t.y == 0) return;
    engine::Director::getInstance()->eventDispatcher()->queueAcceleration(
        engine::Acceleration{t.x, t.y, 0, static_cast<double>(SDL_GetTicks64()) / 1000.0});
}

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

void SdlInput::tap(engine::Vec2 view) {
    const int id = nextKeyId_;
    nextKeyId_ = nextKeyId_ >= kKeyIds + 999 ? kKeyIds : nextKeyId_ + 1;
    engine::Director::getInstance()->eventDispatcher()->queueTouches(engine::TouchPhase::Began, {{id, view}});
    tapEnds_.push_back({id, view});
}

bool SdlInput::press(Control control) {
    const std::optional<engine::Vec2> at = findControl(controlPictures(control));
    if (!at) return false;
    tap(*at);
    return true;
}

// ---- Focus ------------------------------------------------------------------------------------

void SdlInput::moveFocus(int step) {
    const std::vector<Button> buttons = screenButtons();
    const void* scene = engine::Director::getInstance()->runningScene();
    if (buttons.empty()) {
        focused_ = nullptr;
        return;
    }
    int at = -1;
    if (scene == focusScene_)
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].item == focused_) at = static_cast<int>(i);
    const int n = static_cast<int>(buttons.size());
    at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    focused_ = buttons[static_cast<std::size_t>(at)].item;
    focusScene_ = scene;
}

std::optional<SDL_FRect> SdlInput::focusBox() const {
    if (columnFocusGun_ > 0) {
        if (const engine::Sprite* gun = findSprite({gunPictures()[static_cast<std::size_t>(columnFocusGun_ - 1)]}, false)) {
            const engine::Size size = gun->contentSize();
            engine::Director* director = engine::Director::getInstance();
            const engine::Vec2 a = director->convertToUI(gun->convertToWorldSpace(engine::Vec2(0, 0)));
            const engine::Vec2 b = director->convertToUI(gun->convertToWorldSpace(engine::Vec2(size.width, size.height)));
            return SDL_FRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        }
    }
    if (!focused_ || engine::Director::getInstance()->runningScene() != focusScene_) return std::nullopt;
    for (const Button& b : screenButtons())
        if (b.item == focused_) return b.box;
    return std::nullopt;
}

bool SdlInput::pressFocused() {
    if (!focused_ || engine::Director::getInstance()->runningScene() != focusScene_) return false;
    for (const Button& b : screenButtons()) {
        if (b.item != focused_) continue;
        tap(b.centre);
        return true;
    }
    return false;
}

// ---- The gun column ---------------------------------------------------------------------------

// The column takes a drag only at rest (each step locks it for 1.9 s): a step asked for while
// it moves waits in a short queue and goes when it rests, so two quick notches are two steps.
bool SdlInput::scrollGunColumn(int direction) {
    if (direction == 0 || !findSprite(gunPictures(), true)) return false;
    direction = direction > 0 ? 1 : -1;
    const bool atRest = !columnMoving() && columnQueue_.empty();
    if (atRest) columnAim_ = columnIndex();
    const int next = std::clamp(columnAim_ + direction, kFirstColumnIndex, kLastColumnIndex);
    // The gun the step brings into view: the lower of the two for later guns, the upper one for
    // earlier guns.
    const int gun = next == columnAim_ ? 0 : direction > 0 ? next : next - 1;
    if (atRest) {
        dragColumn(direction);
        dragCooldown_ = kDragFrames;
        if (gun) columnFocusGun_ = gun;
    } else if (gun && columnQueue_.size() < kColumnQueue) {
        columnQueue_.push_back({direction, gun});
    } else {
        return true;  // past the column's end, or the queue is full: nothing more to do
    }
    columnAim_ = next;
    return true;
}

bool SdlInput::columnMoving() const {
    if (dragCooldown_ > 0) return true;
    for (const std::string& picture : gunPictures())
        if (const engine::Sprite* s = findSprite({picture}, false); s && s->numberOfRunningActions() > 0) return true;
    return false;
}

// How far the column is scrolled, as the screen counts it: 2 with gun 1 at the top, one more for
// each gun that has come up from below the window.
int SdlInput::columnIndex() const {
    int below = 0;
    for (const std::string& picture : gunPictures())
        if (const engine::Sprite* s = findSprite({picture}, false); s && worldCentre(s).y < 0) ++below;
    return std::clamp(kLastColumnIndex - below, kFirstColumnIndex, kLastColumnIndex);
}

void SdlInput::stepColumnQueue() {
    if (!findSprite(gunPictures(), false)) {  // the screen changed
        columnQueue_.clear();
        columnFocusGun_ = 0;
        return;
    }
    if (columnMoving()) return;
    if (columnQueue_.empty()) {
        if (pendingGun_ == 0) columnFocusGun_ = 0;
        return;
    }
    dragColumn(columnQueue_.front().first);
    columnFocusGun_ = columnQueue_.front().second;
    columnQueue_.pop_front();
    dragCooldown_ = kDragFrames;
}

// Beside the pictures (a touch on one would choose it), at the height of the window's middle;
// up (+1) or down by a short stroke, ended in the next frame like a tap.
void SdlInput::dragColumn(int direction) {
    const engine::Size win = engine::Director::getInstance()->winSize();
    const float x = win.width * 60.0f / 1024.0f;
    const float y = win.height / 2;
    const float stroke = 40.0f * win.height / 768.0f * (direction > 0 ? 1.0f : -1.0f);
    const engine::Vec2 from(x, win.height - y), to(x, win.height - (y + stroke));
    const int id = nextKeyId_;
    nextKeyId_ = nextKeyId_ >= kKeyIds + 999 ? kKeyIds : nextKeyId_ + 1;
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    events->queueTouches(engine::TouchPhase::Began, {{id, from}});
    events->queueTouches(engine::TouchPhase::Moved, {{id, to}});
    tapEnds_.push_back({id, to});
}

void SdlInput::chooseGun(int gun) {
    if (gun < 1 || gun > 4) return;
    pendingGun_ = gun;
    pendingFrames_ = 0;
    if (findSprite(gunPictures(), false)) columnFocusGun_ = gun;
    stepGunChoice();
}

void SdlInput::stepGunChoice() {
    if (pendingGun_ == 0) return;
    if (++pendingFrames_ > kGunChoiceFrames) {
        pendingGun_ = 0;
        return;
    }
    const std::vector<std::string>& all = gunPictures();
    const engine::Sprite* gun = findSprite({all[static_cast<std::size_t>(pendingGun_ - 1)]}, false);
    if (!gun) {  // not on this screen (or the screen changed)
        pendingGun_ = 0;
        return;
    }
    // The column takes touches only at rest, and queued steps go first.
    if (columnMoving() || !columnQueue_.empty()) return;
    const engine::Vec2 centre = worldCentre(gun);
    const engine::Size win = engine::Director::getInstance()->winSize();
    if (centre.x >= 0 && centre.y >= 0 && centre.x <= win.width && centre.y <= win.height) {
        tap(engine::Director::getInstance()->convertToUI(centre));
        pendingGun_ = 0;
        return;
    }
    dragColumn(centre.y < 0 ? 1 : -1);
    dragCooldown_ = kDragFrames;
}

// The second half of Esc in a paused hunt: once the play button has let the hunt run again
// (and so enabled the back button), press back.
void SdlInput::stepLeave() {
    if (leaveFrames_ <= 0) return;
    if (--leaveFrames_ == 0 || engine::Director::getInstance()->runningScene() != leaveScene_) {
        leaveFrames_ = 0;
        return;
    }
    if (engine::Director::getInstance()->isPaused()) return;
    leaveFrames_ = 0;
    press(Control::Back);
}

void SdlInput::escape() {
    // A running hunt pauses first (as P does); Esc again leaves it.
    if (findControl({controlPictures(Control::Pause)[0]})) {
        press(Control::Pause);
        return;
    }
    if (findControl({controlPictures(Control::Pause)[1]}) && engine::Director::getInstance()->isPaused()) {
        press(Control::Pause);
        leaveFrames_ = kLeaveFrames;
        leaveScene_ = engine::Director::getInstance()->runningScene();
        return;
    }
    press(Control::Back);
}

bool SdlInput::handle(const SDL_Event& e) {
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // made from a finger
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (mouseAimActive()) {
                if (down && e.button.button == SDL_BUTTON_LEFT) press(Control::Fire);
                if (down && e.button.button == SDL_BUTTON_RIGHT) press(Control::Reload);
                return true;
            }
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            const engine::Vec2 view = mapPoint_(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (!down && mouseTapped_) {
                mouseTapped_ = false;
                return true;
            }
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
                const engine::Vec2 p = mapPoint_(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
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
            const engine::Vec2 view = mapPoint_(e.tfinger.x * size.x, e.tfinger.y * size.y);
            auto it = fingers_.find(e.tfinger.fingerId);
            const auto tapped = std::find(tappedFingers_.begin(), tappedFingers_.end(), e.tfinger.fingerId);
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
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            // The wheel turned towards the player (down) brings later guns into view.
            return y != 0 && scrollGunColumn(y < 0 ? 1 : -1);
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: return handleKey(e.key, e.type == SDL_KEYDOWN);
        case SDL_CONTROLLERDEVICEADDED: addController(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: removeController(e.cdevice.which); return true;
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = pads_[e.caxis.which];
            const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad.x = v;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                pad.y = v;
                if (std::fabs(v) < kStickRest) stickScrolled_ = false;
                else if (std::fabs(v) > kStickScroll && !stickScrolled_) stickScrolled_ = scrollGunColumn(v > 0 ? 1 : -1);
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
            pad.ax = e.csensor.data[0] / SDL_STANDARD_GRAVITY;
            pad.az = e.csensor.data[2] / SDL_STANDARD_GRAVITY;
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

bool SdlInput::handleKey(const SDL_KeyboardEvent& key, bool down) {
    const bool pressed = down && !key.repeat;
    switch (key.keysym.sym) {
        case SDLK_UP: case SDLK_w:
            keyUp_ = down;
            if (pressed && key.keysym.sym == SDLK_UP) scrollGunColumn(-1);
            return true;
        case SDLK_DOWN: case SDLK_s:
            keyDown_ = down;
            if (pressed && key.keysym.sym == SDLK_DOWN) scrollGunColumn(1);
            return true;
        case SDLK_PAGEUP:
            if (pressed) scrollGunColumn(-1);
            return pressed;
        case SDLK_PAGEDOWN:
            if (pressed) scrollGunColumn(1);
            return pressed;
        case SDLK_LEFT: case SDLK_a: keyLeft_ = down; return true;
        case SDLK_RIGHT: case SDLK_d: keyRight_ = down; return true;
        default: break;
    }
    if (!down || key.repeat) return false;
    switch (key.keysym.sym) {
        case SDLK_SPACE:
            if (!press(Control::Fire)) press(Control::Primary);
            return true;
        case SDLK_RETURN: case SDLK_KP_ENTER:
            if (!pressFocused()) press(Control::Primary);
            return true;
        case SDLK_TAB: moveFocus((key.keysym.mod & KMOD_SHIFT) ? -1 : 1); return true;
        case SDLK_r: press(Control::Reload); return true;
        case SDLK_p: press(Control::Pause); return true;
        case SDLK_ESCAPE: escape(); return true;
        case SDLK_BACKSPACE: press(Control::Back); return true;
        case SDLK_1: case SDLK_KP_1: chooseGun(1); return true;
        case SDLK_2: case SDLK_KP_2: chooseGun(2); return true;
        case SDLK_3: case SDLK_KP_3: chooseGun(3); return true;
        case SDLK_4: case SDLK_KP_4: chooseGun(4); return true;
        case SDLK_m: setMouseAim(!mouseAim_); return true;
        case SDLK_c: recentre(); return true;
        default: return false;
    }
}

bool SdlInput::handlePadButton(const SDL_ControllerButtonEvent& button, bool down) {
    Pad& pad = pads_[button.which];
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            pad.up = down;
            if (down) scrollGunColumn(-1);
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            pad.down = down;
            if (down) scrollGunColumn(1);
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad.left = down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad.right = down; return true;
        default: break;
    }
    if (!down) return false;
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_A:
            if (!press(Control::Fire) && !pressFocused()) press(Control::Primary);
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: moveFocus(-1); return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: moveFocus(1); return true;
        case SDL_CONTROLLER_BUTTON_X: press(Control::Reload); return true;
        case SDL_CONTROLLER_BUTTON_START: press(Control::Pause); return true;
        case SDL_CONTROLLER_BUTTON_B: press(Control::Back); return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: recentre(); return true;
        default: return false;
    }
}

void SdlInput::addController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        engine::warnLine("input: cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    Pad& pad = pads_[id];
    if (pad.controller) {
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
    pads_.erase(it);
    engine::logLine("input: game controller disconnected");
    note("Pad disconnected");
}

}  // namespace sdl
