/*
 * Looks up controls by role, taking the first match in list order, and asks the running scene's
 * screen to fill a fresh list on each call.
 */
#include "ScreenControls.h"

#include "Director.h"
#include "Layer.h"
#include "Scene.h"

namespace engine {

const Node* ScreenControls::find(ControlRole role, int choice) const {
    // The choice number counts for Choice alone: find(Back, 3) still gives the first Back control.
    for (const ScreenControl& control : controls)
        if (control.role == role && (role != ControlRole::Choice || control.choice == choice)) return control.node;
    return nullptr;
}

ScreenControls runningScreenControls() {
    ScreenControls out;
    const Scene* scene = Director::getInstance()->runningScene();
    if (!scene) return out;
    if (const auto* screen = dynamic_cast<const Layer*>(scene->screen())) screen->describeControls(out);
    return out;
}

}  // namespace engine
