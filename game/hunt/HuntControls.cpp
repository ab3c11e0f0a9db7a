// What a hunt tells a host that presses its controls (engine/ScreenControls.h).

#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "game/hunt/HuntScreen.h"

namespace {
// The picture OnPausePlay gives the pause button while the hunt stands still.
constexpr const char* kResumePicture = "BT_Play_Area_Play_1_1-ipad.png";
}  // namespace

void HuntScreen::describeControls(engine::ScreenControls& out) const {
    out.round = true;
    out.backdrop = Background;
    out.controls.push_back({engine::ControlRole::Fire, ShootButton});
    out.controls.push_back({engine::ControlRole::Reload, BulletBox});
    if (PauseItem) {
        const bool resumes = PauseItem->normalImage() && PauseItem->normalImage()->file() == kResumePicture;
        out.controls.push_back({resumes ? engine::ControlRole::Resume : engine::ControlRole::Pause, PauseItem});
    }
    out.controls.push_back({engine::ControlRole::Back, BackItem});
}
