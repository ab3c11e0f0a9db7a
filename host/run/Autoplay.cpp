#include "host/run/Autoplay.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MessageBox.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/app/GameValues.h"
#include "game/hunt/HuntScreen.h"

namespace host {

namespace {

// A real device reports about ±1 g at most; one reading then moves the aim 30 scaled pixels.
constexpr double kMaxTilt = 1.0;
constexpr int kBoxReadingFrames = 30;  // how long the player looks at a box before OK

bool IsShown(const engine::Sprite* fish) { return fish->isVisible() && fish->opacity() > 9; }

// A point of `box` that lies on none of the hunt's menu items (a touch there would go to
// the menu instead of the hunt); the box's centre when it is free.
engine::Vec2 FreePointIn(const engine::Rect& box, const HuntScreen& hunt) {
    const auto onMenu = [&hunt](engine::Vec2 p) {
        for (const engine::MenuItemImage* item : {hunt.BackItem, hunt.PauseItem})
            if (item && item->boundingBox().containsPoint(p)) return true;
        return false;
    };
    for (float fy : {0.5f, 0.25f, 0.75f})
        for (float fx : {0.5f, 0.75f, 0.25f}) {
            const engine::Vec2 p(box.minX() + box.size.width * fx, box.minY() + box.size.height * fy);
            if (!onMenu(p)) return p;
        }
    return {box.midX(), box.midY()};
}

}  // namespace

void Autoplay::tap(engine::Vec2 glPoint) {
    engine::Director* director = engine::Director::getInstance();
    fingerView_ = director->convertToUI(glPoint);
    touchId_ = touchId_ == 1 ? 2 : 1;
    director->eventDispatcher()->queueTouches(engine::TouchPhase::Began, {{touchId_, fingerView_}});
    fingerDown_ = true;
}

void Autoplay::liftFinger() {
    if (!fingerDown_) return;
    engine::Director::getInstance()->eventDispatcher()->queueTouches(engine::TouchPhase::Ended,
                                                                     {{touchId_, fingerView_}});
    fingerDown_ = false;
}

void Autoplay::beforeFrame() {
    engine::Director* director = engine::Director::getInstance();
    drivingTilt_ = false;
    engine::Scene* scene = director->runningScene();
    HuntScreen* hunt = scene && !director->isInTransition() ? dynamic_cast<HuntScreen*>(scene->screen()) : nullptr;
    if (!hunt || !hunt->isRunning() || !hunt->Background || !hunt->HitBox) {
        liftFinger();
        trackedFish_ = nullptr;
        return;
    }

    // ---- Tilt -------------------------------------------------------------------------------
    if (engine::Device::isAccelerometerEnabled()) {
        drivingTilt_ = true;
        const engine::Sprite* target = nullptr;
        for (const engine::Sprite* fish : hunt->Fishes)
            if (IsShown(fish)) {
                target = fish;
                break;
            }
        if (!target && !hunt->Fishes.empty()) target = hunt->Fishes[0];

        const engine::Vec2 cursor = hunt->ScopeMask ? hunt->ScopeMask->position() : hunt->ScopePoint;
        engine::Vec2 wanted(hunt->CentreX, hunt->CentreY);  // nothing to follow: back to rest
        if (target) {
            // The shark swims on during the frame before the aim is applied; lead it by one
            // frame of its last motion.
            engine::Vec2 at = target->position();
            engine::Vec2 lead;
            if (trackedFish_ == target) lead = at - trackedLast_;
            trackedFish_ = target;
            trackedLast_ = at;
            at = at + lead;
            const engine::Vec2 window = hunt->Background->convertToWorldSpace(at);
            // Put the shark's 5 x 5 test box in the middle of the hit zone; the sea moves
            // against the aim, so the aim moves by the shark's offset from there.
            const engine::Vec2 zone = hunt->HitBox->position();
            const engine::Vec2 centred(zone.x - hunt->ScaleX * 2.5f, zone.y - hunt->ScaleY * 2.5f);
            wanted = cursor + (window - centred);
        } else {
            trackedFish_ = nullptr;
        }
        engine::Acceleration reading;
        const double stepX = hunt->ScaleX * 30;
        const double stepY = hunt->ScaleY * 30;
        if (stepX > 0 && stepY > 0) {
            reading.x = std::clamp((wanted.x - cursor.x) / stepX, -kMaxTilt, kMaxTilt);
            reading.y = std::clamp((wanted.y - cursor.y) / stepY, -kMaxTilt, kMaxTilt);
        }
        director->eventDispatcher()->queueAcceleration(reading);
    }

    // ---- Message boxes -------------------------------------------------------------------
    if (engine::isMessageBoxShowing()) {
        if (++boxFrames_ >= kBoxReadingFrames) {
            engine::dismissMessageBox();
            boxFrames_ = 0;
        }
    } else {
        boxFrames_ = 0;
    }

    // ---- Taps ------------------------------------------------------------------------------
    if (fingerDown_) {
        liftFinger();
        return;
    }
    const bool takesTouches = hunt->TouchListener && hunt->TouchListener->isEnabled() && !director->isPaused() &&
                              !engine::isMessageBoxShowing();
    if (!takesTouches || !hunt->ShootButton || !hunt->BulletBox) return;
    if (BulletVal <= 5) {
        tap(FreePointIn(hunt->BulletBox->boundingBox(), *hunt));
        return;
    }
    for (const engine::Sprite* fish : hunt->Fishes)
        if (IsShown(fish) && hunt->IsOnHitZone(fish->position())) {
            tap(FreePointIn(hunt->ShootButton->boundingBox(), *hunt));
            return;
        }
}

}  // namespace host
