// The keys and pad buttons that press the running screen's controls: ControlKeys.h.

#include "host/desktop/ControlKeys.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "host/desktop/ShownControls.h"
#include "platform/sdl/SdlInput.h"

namespace host {

namespace {
using engine::ControlRole;

// Frames Esc waits for the resume button to let the round run before it presses back.
constexpr int kLeaveFrames = 30;
// A stick pushed this far scrolls the column once; it scrolls again after coming back.
constexpr float kStickScroll = 0.6f;
constexpr float kStickRest = 0.3f;
}  // namespace

void ControlKeys::beginFrame() {
    column_.beginFrame();
    stepLeave();
}

bool ControlKeys::press(ControlRole role) {
    const engine::ScreenControls screen = engine::runningScreenControls();
    const std::optional<engine::Vec2> at =
        role == ControlRole::Pause ? shownControl(screen, {ControlRole::Pause, ControlRole::Resume}) : shownControl(screen, {role});
    if (!at) return false;
    input_.tap(*at);
    return true;
}

// The button that moves the game on: play, next or restart, else the top choice in view.
bool ControlKeys::pressPrimary() {
    const std::optional<engine::Vec2> at = shownControl(engine::runningScreenControls(), {ControlRole::Primary, ControlRole::Choice});
    if (!at) return false;
    input_.tap(*at);
    return true;
}

bool ControlKeys::pressFocused() {
    const std::optional<engine::Vec2> at = ring_.centre();
    if (!at) return false;
    input_.tap(*at);
    return true;
}

std::optional<SDL_FRect> ControlKeys::focusBox() const {
    if (const engine::Node* choice = column_.focused()) return viewBox(choice);
    return ring_.box();
}

// The second half of Esc in a paused round: once the resume button has let the round run again
// (and so enabled the back button), press back.
void ControlKeys::stepLeave() {
    if (leaveFrames_ <= 0) return;
    if (--leaveFrames_ == 0 || engine::Director::getInstance()->runningScene() != leaveScene_) {
        leaveFrames_ = 0;
        return;
    }
    if (engine::Director::getInstance()->isPaused()) return;
    leaveFrames_ = 0;
    press(ControlRole::Back);
}

void ControlKeys::escape() {
    // A running round pauses first (as P does); Esc again leaves it.
    const engine::ScreenControls screen = engine::runningScreenControls();
    if (shownControl(screen, {ControlRole::Pause})) {
        press(ControlRole::Pause);
        return;
    }
    if (shownControl(screen, {ControlRole::Resume}) && engine::Director::getInstance()->isPaused()) {
        press(ControlRole::Pause);
        leaveFrames_ = kLeaveFrames;
        leaveScene_ = engine::Director::getInstance()->runningScene();
        return;
    }
    press(ControlRole::Back);
}

bool ControlKeys::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // In mouse aim the buttons are no touches (SdlInput): they fire and reload.
            if (e.button.which == SDL_TOUCH_MOUSEID || !input_.mouseAimActive()) return false;
            if (e.button.button == SDL_BUTTON_LEFT) return press(ControlRole::Fire), true;
            if (e.button.button == SDL_BUTTON_RIGHT) return press(ControlRole::Reload), true;
            return false;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            // The wheel turned towards the player (down) brings later choices into view.
            return y != 0 && column_.scroll(y < 0 ? 1 : -1);
        }
        case SDL_KEYDOWN: return handleKey(e.key);
        case SDL_CONTROLLERBUTTONDOWN: return handlePadButton(e.cbutton);
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
            const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (std::fabs(v) < kStickRest) stickScrolled_ = false;
            else if (std::fabs(v) > kStickScroll && !stickScrolled_)
                stickScrolled_ = column_.scroll(v > 0 ? 1 : -1);
            return stickScrolled_;
        }
        default: return false;
    }
}

bool ControlKeys::handleKey(const SDL_KeyboardEvent& key) {
    if (key.repeat) return false;
    switch (key.keysym.sym) {
        case SDLK_UP:
        case SDLK_PAGEUP: column_.scroll(-1); return true;
        case SDLK_DOWN:
        case SDLK_PAGEDOWN: column_.scroll(1); return true;
        case SDLK_SPACE:
            if (!press(ControlRole::Fire)) pressPrimary();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!pressFocused()) pressPrimary();
            return true;
        case SDLK_TAB: ring_.move((key.keysym.mod & KMOD_SHIFT) ? -1 : 1); return true;
        case SDLK_r: press(ControlRole::Reload); return true;
        case SDLK_p: press(ControlRole::Pause); return true;
        case SDLK_ESCAPE: escape(); return true;
        case SDLK_BACKSPACE: press(ControlRole::Back); return true;
        case SDLK_1:
        case SDLK_KP_1: column_.choose(1); return true;
        case SDLK_2:
        case SDLK_KP_2: column_.choose(2); return true;
        case SDLK_3:
        case SDLK_KP_3: column_.choose(3); return true;
        case SDLK_4:
        case SDLK_KP_4: column_.choose(4); return true;
        case SDLK_m: input_.setMouseAim(!input_.mouseAim()); return true;
        case SDLK_c: input_.recentre(); return true;
        default: return false;
    }
}

bool ControlKeys::handlePadButton(const SDL_ControllerButtonEvent& button) {
    switch (button.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: column_.scroll(-1); return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: column_.scroll(1); return true;
        case SDL_CONTROLLER_BUTTON_A:
            if (!press(ControlRole::Fire) && !pressFocused()) pressPrimary();
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: ring_.move(-1); return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: ring_.move(1); return true;
        case SDL_CONTROLLER_BUTTON_X: press(ControlRole::Reload); return true;
        case SDL_CONTROLLER_BUTTON_START: press(ControlRole::Pause); return true;
        case SDL_CONTROLLER_BUTTON_B: press(ControlRole::Back); return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: input_.recentre(); return true;
        default: return false;
    }
}

}  // namespace host
