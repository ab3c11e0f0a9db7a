// The running screen's controls as the window shows them: ShownControls.h.

#include "host/desktop/ShownControls.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace host {

// Works out which nodes of the running scene can be seen and where they lie, in GL or view
// coordinates. This walk up the parents fails on a hidden ancestor, on a null node and on a tree
// whose top is not the running scene. shownControl combines it with worldCentre and inWindow to
// choose a control to touch.
bool isShown(const engine::Node* node) {
    const engine::Node* root = nullptr;
    for (const engine::Node* n = node; n; n = n->parent()) {
        if (!n->isVisible()) return false;
        root = n;
    }
    return root && root == engine::Director::getInstance()->runningScene();
}

engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size size = node->contentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

bool inWindow(engine::Vec2 gl) {
    const engine::Size window = engine::Director::getInstance()->winSize();
    return gl.x >= 0 && gl.y >= 0 && gl.x <= window.width && gl.y <= window.height;
}

SDL_FRect viewBox(const engine::Node* node) {
    const engine::Size size = node->contentSize();
    engine::Director* director = engine::Director::getInstance();
    // Opposite corners are converted separately. Turning the y axis over swaps top and bottom, so
    // the minimum and absolute difference below rebuild a box with positive size.
    const engine::Vec2 a = director->convertToUI(node->convertToWorldSpace(engine::Vec2(0, 0)));
    const engine::Vec2 b = director->convertToUI(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
    return SDL_FRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

std::optional<engine::Vec2> shownControl(const engine::ScreenControls& screen, std::initializer_list<engine::ControlRole> roles) {
    // Roles form the outer loop, so an earlier role wins even when its control comes later in the
    // list.
    for (const engine::ControlRole role : roles)
        for (const engine::ScreenControl& control : screen.controls) {
            if (control.role != role || !control.node || !isShown(control.node)) continue;
            const engine::Vec2 centre = worldCentre(control.node);
            if (inWindow(centre)) return engine::Director::getInstance()->convertToUI(centre);
        }
    return std::nullopt;
}

}  // namespace host
