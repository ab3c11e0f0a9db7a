// The focus over the running screen's buttons: FocusRing.h.

#include "host/desktop/FocusRing.h"

#include <algorithm>
#include <vector>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Scene.h"
#include "host/desktop/ShownControls.h"

namespace host {

namespace {

// Gathered afresh for each question, so boxes and centres are those of the moment and are not kept
// between calls.
struct Button {
    const engine::MenuItemImage* item;
    SDL_FRect box;        // view pixels
    engine::Vec2 centre;  // view pixels
};

// The running screen's buttons that a touch could press now, in draw order.
void collectButtons(const engine::Node* node, bool menuEnabled, std::vector<Button>& out) {
    // A hidden node hides its whole subtree, whatever its children say of themselves.
    if (!node->isVisible()) return;
    // The nearest menu above an item decides, replacing what an outer menu said. The flag is
    // passed by value, so siblings are not affected.
    if (const auto* menu = dynamic_cast<const engine::Menu*>(node)) menuEnabled = menu->isEnabled();
    if (const auto* item = dynamic_cast<const engine::MenuItemImage*>(node); item && item->isEnabled() && menuEnabled) {
        const engine::Vec2 centre = worldCentre(item);
        if (inWindow(centre)) out.push_back(Button{item, viewBox(item), engine::Director::getInstance()->convertToUI(centre)});
    }
    for (const engine::Node* child : node->children()) collectButtons(child, menuEnabled, out);
}

std::vector<Button> screenButtons() {
    std::vector<Button> buttons;
    engine::Director* director = engine::Director::getInstance();
    if (const engine::Scene* scene = director->runningScene()) collectButtons(scene, true, buttons);
    // Rows a twentieth of the window high, each from left to right.
    const float row = std::max(1.0f, director->winSize().height / 20);
    // Fixed bands keep the order consistent, which a test for "nearly the same height" would not.
    // In a window 768 high a row is 38.4: centres at 100 and 110 share row 2, while 116 falls in
    // row 3. Equal places keep draw order.
    std::stable_sort(buttons.begin(), buttons.end(), [row](const Button& l, const Button& r) {
        const int lr = static_cast<int>(l.centre.y / row), rr = static_cast<int>(r.centre.y / row);
        return lr != rr ? lr < rr : l.centre.x < r.centre.x;
    });
    return buttons;
}

}  // namespace

void FocusRing::move(int step) {
    const std::vector<Button> buttons = screenButtons();
    const void* scene = engine::Director::getInstance()->runningScene();
    if (buttons.empty()) {
        focused_ = nullptr;
        return;
    }
    int at = -1;
    // The pointer counts only within the scene it was taken in, as another scene's button could
    // have the same address.
    if (scene == focusScene_)
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].item == focused_) at = static_cast<int>(i);
    const int n = static_cast<int>(buttons.size());
    // Without a focus, a forward step starts at the first button and a backward one at the last.
    // Otherwise it wraps: from 0 of 4, step -1 gives (-1 + 4) % 4 = 3. Adding n is needed because
    // % keeps the minus sign.
    at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    focused_ = buttons[static_cast<std::size_t>(at)].item;
    focusScene_ = scene;
}

std::optional<SDL_FRect> FocusRing::box() const {
    if (!focused_ || engine::Director::getInstance()->runningScene() != focusScene_) return std::nullopt;
    // Looked up again so the box follows a moving button. One that is hidden or disabled gives
    // none but keeps the focus, and shows again when it returns.
    for (const Button& b : screenButtons())
        if (b.item == focused_) return b.box;
    return std::nullopt;
}

// Found by the same rules as the box, so ControlKeys taps a button only while it could be pressed.
std::optional<engine::Vec2> FocusRing::centre() const {
    if (!focused_ || engine::Director::getInstance()->runningScene() != focusScene_) return std::nullopt;
    for (const Button& b : screenButtons())
        if (b.item == focused_) return b.centre;
    return std::nullopt;
}

}  // namespace host
