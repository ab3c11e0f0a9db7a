/*
 * Builds the result screen once, in init, from values the hunt left behind: ResultStatus picks the
 * badge and the next button, Hunt gives the number shown, and deviceCheck picks the background.
 * Design coordinates go through GetPosition or GetPositionMin, which depend on the scales init
 * works out first from WinSize. The last step of building adds up the stored bests and submits
 * them. After that the screen only reacts: buttons call their handlers, and touches are logged.
 */
#include "game/screens/RingAlert.h"

#include <cstdint>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/Layout.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"
#include "game/bridge/InterfaceJNI.h"

using engine::Vec2;

// WinSize has to be known before init runs, because every scale is a quotient of it.
RingAlert::RingAlert() { WinSize = engine::Director::getInstance()->winSize(); }

RingAlert* RingAlert::create() { return CreateScreen<RingAlert>(); }

// If the layer cannot be created, the scene is still returned, without a child, so the caller gets
// a scene object either way.
engine::Scene* RingAlert::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (RingAlert* layer = RingAlert::create()) scene->addChild(layer);
    return scene;
}

bool RingAlert::init() {
    if (!engine::Layer::init()) return false;

    TouchListener = registerTouchHandlers();

    // With a 1024 x 768 design, a 1280 x 720 window gives ScaleX 1.25 and ScaleY 0.9375. These
    // must be set before the first GetPosition or GetPositionMin call below.
    ScaleX = WinSize.width / layout::kDesignWidth;
    ScaleY = WinSize.height / layout::kDesignHeight;
    ScaleMin = layout::MinScale(ScaleX, ScaleY);

    // The picture for device class 5 is shown at its own size; the other one is stretched on each
    // axis separately, so it follows the window's shape.
    if (deviceCheck == 5) {
        Background = engine::Sprite::create("i_BG_Game_Over-hd.jpg");
    } else {
        Background = engine::Sprite::create("BG_Game_Over.jpg");
        Background->setScaleX(ScaleX);
        Background->setScaleY(ScaleY);
    }
    Background->setPosition(WinSize.width / 2, WinSize.height / 2);
    addChild(Background);

    OutcomeBadge = engine::Sprite::create(ResultStatus ? "BT_Level_Completed_1_1-ipad.png" : "BT_Game_Over_1_1-ipad.png");
    OutcomeBadge->setPosition(GetPositionMin(Vec2(512, 695)));
    OutcomeBadge->setScale(ScaleMin);
    addChild(OutcomeBadge);

    FishPicture = engine::Sprite::create("Fish_1_1_GameOver_-ipad.png");
    FishPicture->setPosition(GetPositionMin(Vec2(455, 285)));
    // 1.25 is a double, so the product is computed as one and cast back to the float setScale is
    // given here.
    FishPicture->setScale(static_cast<float>(ScaleMin * 1.25));
    addChild(FishPicture);

    ClockPicture = engine::Sprite::create("Clock_1_1-ipad.png");
    ClockPicture->setPosition(GetPositionMin(Vec2(512, 525)));
    ClockPicture->setScale(ScaleMin);
    addChild(ClockPicture);
    // One full turn in 1.5 s and a rest of 1 s, so the clock repeats every 2.5 s for as long as
    // the action runs.
    ClockPicture->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::RotateBy::create(1.5f, 360), engine::DelayTime::create(1.0f)})));

    // Makes one button with the same picture for both of its image arguments. The callback keeps a
    // plain pointer to this layer, so an item must not fire after the layer is gone.
    const auto item = [this](const char* file, void (RingAlert::*handler)(engine::MenuItemImage*)) {
        engine::MenuItemImage* made = engine::MenuItemImage::create(
            file, file, [this, handler](engine::MenuItemImage* sender) { (this->*handler)(sender); });
        made->setScale(ScaleMin);
        return made;
    };
    ResetItem = item("BT_Reset_1_1-ipad.png", &RingAlert::OnReset);
    BackItem = item("BT_Back_1_1-ipad.png", &RingAlert::OnBack);
    LeaderboardItem = item("BT_Game_Center_2_1-ipad.png", &RingAlert::OngameCenter);
    // Only the picture depends on the outcome; the handler is OnRestart in both cases.
    NextItem = item(ResultStatus ? "BT_Next_1_1-ipad.png" : "BT_Restart_1_1-ipad.png", &RingAlert::OnRestart);
    ResetItem->setPosition(GetPosition(Vec2(135, 210)));
    BackItem->setPosition(GetPosition(Vec2(135, 100)));
    LeaderboardItem->setPosition(GetPosition(Vec2(885, 210)));
    NextItem->setPosition(GetPosition(Vec2(885, 100)));

    MenuBar = engine::Menu::create({BackItem, NextItem, ResetItem, LeaderboardItem});
    // With the menu at the origin, the item positions set above count from the layer's own origin.
    MenuBar->setPosition(0, 0);
    addChild(MenuBar);

    ScoreLabel = engine::Label::createWithTTF(std::to_string(Hunt), "fonts/Britannic Bold.ttf", 46 * ScaleMin);
    ScoreLabel->setTextColor(engine::Color4B{255, 255, 255, 255});
    ScoreLabel->setPosition(GetPositionMin(Vec2(550, 322)));
    addChild(ScoreLabel);

    InterfaceJNI::BannerShow_Footer();
    // Reads the store right here, so a best from the hunt just played has to be saved before this
    // screen is built, or the submitted total lacks it.
    AddItems();
    return true;
}

Vec2 RingAlert::GetPosition(Vec2 design) const { return layout::GetPosition(design, ScaleX, ScaleY); }

Vec2 RingAlert::GetPositionMin(Vec2 design) {
    return layout::GetPositionMin(design, ScaleX, ScaleMin, layout::kShiftLeft, MinOffsetX);
}

// Bests of 100 and 250 with the rest at 0 give 350. A stored total of 300 is raised to 350; a
// stored 400 stays, yet 350 is still what gets submitted.
void RingAlert::AddItems() {
    // 32-bit wrap-around, done unsigned so that an overflowing sum is defined behaviour.
    std::uint32_t sum = 0;
    for (int level = 1; level <= progress::kLevelCount; ++level)
        sum += static_cast<std::uint32_t>(engine::store().getInt(progress::ScoreKey(level)));
    const auto total = static_cast<std::int32_t>(sum);
    if (total > engine::store().getInt(progress::kTotalScore)) engine::store().raiseInt(progress::kTotalScore, total);
    // The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 16 bytes
    // hold any total.
    char text[16];
    std::snprintf(text, sizeof text, "%d", total);
    InterfaceJNI::submitscore(text);
}

void RingAlert::OnReset(engine::MenuItemImage*) { progress::ResetProgress(); }

void RingAlert::OnBack(engine::MenuItemImage*) {
    InterfaceJNI::IntertialCall();
    // Effects are stopped before the click is played; the other way round the click would be cut
    // off too.
    engine::AudioEngine::instance().stopAllEffects();
    engine::AudioEngine::instance().playEffect("buttonclick12.mp3", false, 1.0f, 0.0f, 1.0f);
    SceneManager::OnChooseGun();
}

// Next and restart take the same path as back, to the gun selection, where a new hunt can be
// chosen.
void RingAlert::OnRestart(engine::MenuItemImage* sender) { OnBack(sender); }

void RingAlert::OngameCenter(engine::MenuItemImage*) { InterfaceJNI::showLeaderboards(); }

void RingAlert::TouchOnSprite() {}

void RingAlert::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // front() on an empty vector is undefined, so an empty batch is dropped first.
    if (touches.empty()) return;
    const Vec2 gl = engine::Director::getInstance()->convertToGL(touches.front()->locationInView());
    engine::logLine("X=%f ,Y=%f", static_cast<double>(gl.x), static_cast<double>(gl.y));
    // The log line above has the GL location, while TouchPoint keeps the layer's own coordinates.
    // It is set before TouchOnSprite, so that call can use it.
    TouchPoint = convertToNodeSpace(gl);
    TouchOnSprite();
}

// Unlike onTouchesBegan, this logs the layer's own coordinates and leaves TouchPoint as it was at
// the start of the touch.
void RingAlert::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 gl = engine::Director::getInstance()->convertToGL(touches.front()->locationInView());
    const Vec2 local = convertToNodeSpace(gl);
    engine::logLine("X=%f ,Y=%f", static_cast<double>(local.x), static_cast<double>(local.y));
}

void RingAlert::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void RingAlert::writeState(engine::StateWriter& out) const {
    out.beginObject();
    out.field("WinSize", WinSize);
    out.field("ScaleX", ScaleX);
    out.field("ScaleY", ScaleY);
    out.field("ScaleMin", ScaleMin);
    out.field("MinOffsetX", MinOffsetX);
    out.field("TouchPoint", TouchPoint);
    out.listener("TouchListener", TouchListener);
    out.node("Background", Background);
    out.node("OutcomeBadge", OutcomeBadge);
    out.node("FishPicture", FishPicture);
    out.node("ClockPicture", ClockPicture);
    out.node("ResetItem", ResetItem);
    out.node("BackItem", BackItem);
    out.node("LeaderboardItem", LeaderboardItem);
    out.node("NextItem", NextItem);
    out.node("MenuBar", MenuBar);
    out.key("ScoreLabel");
    // The label is written as its text instead of as a node, and as null before init has made it.
    if (ScoreLabel)
        out.value(ScoreLabel->string());
    else
        out.null();
    out.endObject();
}

// Both pointers are null until init has run, so this is meant for a built screen.
void RingAlert::describeControls(engine::ScreenControls& out) const {
    out.controls.push_back({engine::ControlRole::Back, BackItem});
    out.controls.push_back({engine::ControlRole::Primary, NextItem});
}
