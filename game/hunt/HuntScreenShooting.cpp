// The hunt's aiming and shooting: the tilt moves the scope, a touch on the fire button fires
// (a hit wounds or kills the shark on the hit zone), a touch on the bullet box reloads. The rest
// of the hunt: HuntScreen.cpp.

#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/SavedProgress.h"
#include "game/hunt/HuntScreen.h"

using engine::Vec2;

// =============================================================================================
// Aiming
// =============================================================================================

void HuntScreen::onAcceleration(engine::Acceleration* acceleration, engine::Event*) {
    // Based on the cursor, not on the last aim point: readings between two frames replace
    // each other, so the aim moves by at most one reading a frame.
    const Vec2 cursor = ScopeMask->position();
    // A reading of 1 moves the aim by 30 design pixels, so 0.5 at a ScaleX of 1 gives 15. The
    // result may lie outside the window until AimStep clamps it.
    const float stepX = ScaleX * 30;
    const float stepY = ScaleY * 30;
    ScopePoint = Vec2(static_cast<float>(cursor.x + acceleration->x * stepX),
                      static_cast<float>(cursor.y + acceleration->y * stepY));
}

// Pans the sea against the aim, so that the point aimed at comes to the screen centre, where
// HitBox sits. Clamping comes first because the clamped point becomes the cursor for the next tilt
// reading; otherwise the aim could run on past an edge.
void HuntScreen::AimStep() {
    const float w = WinSize.width;
    const float h = WinSize.height;
    if (ScopePoint.x < 0) ScopePoint.x = 0;
    if (ScopePoint.y < 0) ScopePoint.y = 0;
    if (ScopePoint.x > w) ScopePoint.x = w;
    if (ScopePoint.y > h) ScopePoint.y = h;
    const float x = ScopePoint.x;
    const float y = ScopePoint.y;
    // Each of these lines sets one axis and keeps the other, and both halves agree in the middle.
    // In a window 1024 wide, an aim at x = 200 puts Background at 512 + 312 = 824, and one at x =
    // 800 puts it at 512 - 288 = 224.
    if (0 <= x && x <= w / 2) Background->setPosition(CentreX + (w / 2 - x), Background->position().y);
    if (w / 2 <= x && x <= w) Background->setPosition(CentreX - (x - w / 2), Background->position().y);
    if (h / 2 <= y && y <= h) Background->setPosition(Background->position().x, CentreY - (y - h / 2));
    if (0 <= y && y <= h / 2) Background->setPosition(Background->position().x, CentreY + (h / 2 - y));
    ScopeMask->setPosition(ScopePoint);
}

void HuntScreen::SniperUpdateCheck() { AimStep(); }

// =============================================================================================
// Touches: firing and reloading
// =============================================================================================

void HuntScreen::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    TouchPoint = engine::Director::getInstance()->convertToGL(touches.front()->locationInView());
    engine::logLine("X=%f ,Y=%f", static_cast<double>(TouchPoint.x), static_cast<double>(TouchPoint.y));

    // Needs TouchPoint from above. A reload writes only the store, so BulletVal has to be read
    // after this call.
    TouchOnSprite();
    BulletVal = engine::store().getInt(progress::kBullets);
    const bool onFireButton = ShootButton->boundingBox().containsPoint(TouchPoint);

    if (BulletVal > 0 && onFireButton) {
        BulletVal = BulletVal - 1;
        engine::store().setInt(progress::kBullets, BulletVal);
        engine::logLine("Bullet Value: %d", BulletVal);

        // The fire lock: the whole listener is off for FireDelay seconds, so reloading waits too,
        // until the layer's own action switches it on again.
        TouchEnable(false);
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(FireDelay), engine::CallFunc::create([this] { TouchEnable(true); })}));
        ScopeSight->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.1f, static_cast<float>(ScaleX * 1.03), static_cast<float>(ScaleY * 1.03)),
             engine::ScaleTo::create(0.1f, ScaleX, ScaleY)}));
        PlayOnce(GunNo == 1 ? "GunSound.mp3" : "snipershot.mp3");

        for (engine::Sprite* fish : Fishes) {
            // One bullet hits at most one shark: the first in list order on the zone takes it, and
            // the return below ends the search.
            if (!IsOnHitZone(fish->position())) continue;
            const Vec2 zone = HitBox->position();
            engine::Sprite* blood = engine::Sprite::create("D_Blood.png");
            // Placed on the layer and not on Background, so the mark stays at the centre while the
            // sea pans.
            blood->setPosition(zone);
            addChild(blood, 4);
            blood->runAction(engine::Sequence::create({engine::DelayTime::create(0.1f), engine::RemoveSelf::create()}));

            // The blink stays between 200 and 255, far above the opacity at which RemoveFishes
            // drops a shark, so the wounded one can still be hit. Tag 3 sends that next hit to the
            // kill branch.
            if (fish->tag() == 2) {
                fish->setTag(3);
                fish->runAction(engine::Sequence::create(
                    {engine::FadeTo::create(0.3f, 200), engine::FadeTo::create(0.3f, 255),
                     engine::FadeTo::create(0.3f, 200), engine::FadeTo::create(0.3f, 255)}));
            } else {
                // The kill counts at once, while the flicker still has 0.9 s to play. Its dip to 0
                // lets RemoveFishes take the shark out of Fishes.
                Hunt = Hunt + 1;
                fish->runAction(engine::Sequence::create({engine::FadeTo::create(0.3f, 0),
                                                          engine::FadeTo::create(0.3f, 155),
                                                          engine::FadeTo::create(0.3f, 0)}));
            }

            engine::Sprite* bullet = engine::Sprite::create("Built_1_1-ipad.png");
            bullet->setPosition(zone);
            addChild(bullet, 4);
            bullet->runAction(engine::Sequence::create(
                {engine::Spawn::create({engine::MoveTo::create(1.0f, Vec2(zone.x, zone.y - ScaleY * 250)),
                                        engine::RotateBy::create(1.0f, 180)}),
                 engine::RemoveSelf::create()}));
            engine::logLine("Capture   !!!!");
            return;
        }
    }

    if (BulletVal <= 0 && onFireButton) PlayOnce("Empty GUN.mp3");
}

void HuntScreen::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = engine::Director::getInstance()->convertToGL(touches.front()->locationInView());
    engine::logLine("X=%f ,Y=%f", static_cast<double>(p.x), static_cast<double>(p.y));
}

void HuntScreen::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

bool HuntScreen::IsOnHitZone(Vec2 fishInBackground) const {
    // The conversion takes in Background's pan and scale. HitBox's box is in the layer's space, so
    // the comparison relies on the layer standing unscaled at the window origin.
    const Vec2 s = Background->convertToWorldSpace(fishInBackground);
    const engine::Rect test(s.x, s.y, ScaleX * 5, ScaleY * 5);
    return test.intersectsRect(HitBox->boundingBox());
}

void HuntScreen::TouchOnSprite() {
    // BulletVal is the count as last read from the store. With 6 bullets or more a touch on the
    // box does nothing.
    if (BulletBox->boundingBox().containsPoint(TouchPoint) && BulletVal <= 5) {
        PlayOnce("Reload Gun.mp3");
        engine::store().setInt(progress::kBullets, progress::kMagazine);
    }
}

// Acts on the hunt's own touch listener alone. The menu has to stay usable, since OnPausePlay
// turns this off and PauseItem must still be able to resume.
void HuntScreen::TouchEnable(bool enabled) { TouchListener->setEnabled(enabled); }
