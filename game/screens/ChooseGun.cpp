/*
 * Shows a column of gun pictures and turns touches into either a choice or a scroll step. A touch
 * that begins on a picture sets GunNo and FireDelay, then reads the stored level and opens the
 * matching hunt. A touch that begins elsewhere sets DragStart, and later moves are compared with
 * it to shift GunTopY by one step and animate the column. Touches are off during that animation,
 * so steps cannot overlap. The scales must be set before the pictures are placed, because the
 * position mapping uses them.
 */
#include "game/screens/ChooseGun.h"

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/Layout.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"
#include "game/bridge/InterfaceJNI.h"

using engine::Vec2;

namespace {

// The row carries what a choice needs: the picture to show and the delay that is copied into
// FireDelay when the gun is chosen.
struct Gun {
    const char* picture;
    float fireDelaySeconds;
};
// Gun k (1..4) is row k - 1.
constexpr Gun kGuns[] = {
    {"Shop_1_1-ipad.png", 1.2f},
    {"Shop_1_2-ipad.png", 0.8f},
    {"Shop_1_3-ipad.png", 0.6f},
    {"Shop_1_4-ipad.png", 0.3f},
};
// Must equal the number of rows in kGuns: LoadGun sizes its array by it and reads row k - 1 for
// each k up to it.
constexpr int kGunCount = 4;
// ScrollIndex starts here and never goes below it. With four guns the upper bound is 4, so there
// are two steps, and GunTopY runs 395, 650, 905.
constexpr int kFirstScrollIndex = 2;

// Seconds of the three moves of one scroll step (1.9 s in all) and the bounce in design units
// (times ScaleMin) past the target.
constexpr float kMoveSeconds = 0.7f;
constexpr float kBounceSeconds = 0.5f;
constexpr float kBounce = 30;

// Both touch handlers go through this conversion, so DragStart and DragPoint are in the same
// coordinates and can be compared. Height grows upward in GL coordinates, which is why a larger
// first value means an upward drag.
Vec2 GlLocation(const engine::Touch* touch) {
    return engine::Director::getInstance()->convertToGL(touch->locationInView());
}

}  // namespace

ChooseGun* ChooseGun::create() { return CreateScreen<ChooseGun>(); }

// WinSize has to be known before init, which divides it by the design size to get the scales.
ChooseGun::ChooseGun() : GunColumnX(512), GunTopY(395), GunStep(255) {
    WinSize = engine::Director::getInstance()->winSize();
}

// Gives back the reference taken in init. The pointer is still null if init failed before
// registering the handlers.
ChooseGun::~ChooseGun() {
    if (TouchListener) TouchListener->release();
}

bool ChooseGun::init() {
    if (!engine::Layer::init()) return false;

    ScaleX = WinSize.width / layout::kDesignWidth;
    ScaleY = WinSize.height / layout::kDesignHeight;
    ScrollIndex = kFirstScrollIndex;
    ScaleMin = layout::MinScale(ScaleX, ScaleY);

    TouchListener = registerTouchHandlers();
    // Held for the screen's life: the dispatcher lets go of it when the layer is cleaned up,
    // and TouchEnable must never meet a dangling member.
    TouchListener->retain();

    Background = engine::Sprite::create("BG_Shop_1_1-ipad.jpg");
    Background->setPosition(ScaleX * 512, ScaleY * 384);
    Background->setScaleX(ScaleX);
    Background->setScaleY(ScaleY);
    addChild(Background, -1);

    BackItem = engine::MenuItemImage::create("BT_Back_1_1-ipad.png", "BT_Back_1_1-ipad.png",
                                             [this](engine::MenuItemImage* sender) { OnBack(sender); });
    BackItem->setScale(static_cast<float>(ScaleMin * 0.8));
    BackItem->setPosition(ScaleX * 155, ScaleY * 700);
    ResetItem = engine::MenuItemImage::create("BT_Reset_1_1-ipad.png", "BT_Reset_1_1-ipad.png",
                                              [this](engine::MenuItemImage* sender) { OnReset(sender); });
    ResetItem->setScale(ScaleMin);
    ResetItem->setPosition(ScaleX * 869, ScaleY * 700);

    MenuBar = engine::Menu::create({BackItem, ResetItem});
    MenuBar->setPosition(0, 0);
    addChild(MenuBar, 20);

    // Comes after ScaleX and ScaleMin are set, since LoadGun places and sizes the pictures with
    // them.
    LoadGun();
    InterfaceJNI::BannerHide();
    return true;
}

Vec2 ChooseGun::GetPositionMin(Vec2 design) {
    return layout::GetPositionMin(design, ScaleX, ScaleMin, layout::kShiftCentred, MinOffsetX);
}

// Gun k sits at GunTopY - (k - 1) * GunStep, so the column starts at design heights 395, 140, -115
// and -370. The order in GunList must stay that of kGuns, because a touch uses the list index to
// look up the row.
void ChooseGun::LoadGun() {
    engine::Sprite* pictures[kGunCount] = {};
    for (int k = 1; k <= kGunCount; ++k) {
        engine::Sprite* gun = engine::Sprite::create(kGuns[k - 1].picture);
        gun->setPosition(GetPositionMin(Vec2(static_cast<float>(GunColumnX), static_cast<float>(GunTopY - (k - 1) * GunStep))));
        gun->setScale(ScaleMin);
        addChild(gun);
        gun->setTag(k);
        pictures[k - 1] = gun;
    }
    for (engine::Sprite* gun : pictures) GunList.pushBack(gun);
}

void ChooseGun::TouchEnable(bool enabled) { TouchListener->setEnabled(enabled); }

void ChooseGun::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 location = GlLocation(touches.front());
    engine::logLine("X=%f ,Y=%f", static_cast<double>(location.x), static_cast<double>(location.y));
    // Height goes first so that the pair comparison is decided by vertical movement. Horizontal
    // position counts at exactly equal heights: from (300, 100) to (300, 101) is "greater" and
    // scrolls like an upward drag.
    DragStart = {location.y, location.x};

    // A touch that begins on a picture chooses that gun at once; scrolling needs a drag that
    // begins beside the column.
    for (std::size_t k = 0; k < GunList.size(); ++k) {
        if (!GunList[k]->boundingBox().containsPoint(location)) continue;
        GunNo = static_cast<std::int32_t>(k + 1);
        FireDelay = kGuns[k].fireDelaySeconds;
        // Called after GunNo and FireDelay are set, as it opens the hunt. The return then ends the
        // search, so where two pictures overlap the earlier gun wins.
        DetermineLevel();
        return;
    }
}

void ChooseGun::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 location = GlLocation(touches.front());
    engine::logLine("X=%f ,Y=%f", static_cast<double>(location.x), static_cast<double>(location.y));
    DragPoint = {location.y, location.x};

    const int gunCount = static_cast<int>(GunList.size());
    // At most one of the two branches runs per event, because the pair cannot be both above and
    // below DragStart. At ScrollIndex 4 an upward drag changes nothing, and at 2 a downward one
    // does the same.
    if (DragPoint > DragStart && ScrollIndex < gunCount) {
        // GunTopY must change before UpdatePosition, which takes the new targets from it.
        GunTopY += GunStep;
        UpdatePosition();
        ScrollIndex += 1;
    }
    if (DragPoint < DragStart && ScrollIndex > kFirstScrollIndex) {
        GunTopY -= GunStep;
        UpdatePosition();
        ScrollIndex -= 1;
    }
}

// Needs DragPoint to differ from DragStart, which both calls in onTouchesMoved guarantee. With
// equal points no sequence would start, and nothing would switch the touches back on.
void ChooseGun::UpdatePosition() {
    TouchEnable(false);
    const bool up = DragPoint > DragStart;
    const bool down = DragPoint < DragStart;
    for (std::size_t k = 0; k < GunList.size(); ++k) {
        // The index is made signed because targets can be negative: after one upward step GunTopY
        // is 650, and the last picture goes to 650 - 3 * 255 = -115. Unsigned arithmetic would
        // wrap to a huge height.
        const float target = static_cast<float>(GunTopY - static_cast<std::int32_t>(k) * GunStep);
        const float x = static_cast<float>(GunColumnX);
        float bounce;
        if (up)
            bounce = target - kBounce * ScaleMin;
        else if (down)
            bounce = target + kBounce * ScaleMin;
        else
            continue;
        // Each picture's sequence switches touches back on at its end; they all end together.
        GunList[k]->runAction(engine::Sequence::create({
            engine::MoveTo::create(kMoveSeconds, GetPositionMin(Vec2(x, target))),
            engine::MoveTo::create(kBounceSeconds, GetPositionMin(Vec2(x, bounce))),
            engine::MoveTo::create(kMoveSeconds, GetPositionMin(Vec2(x, target))),
            engine::CallFunc::create([this] { TouchEnable(true); }),
        }));
    }
}

// Reads the level at the moment of choice, not when the screen opens. Winning level 21 stores 22,
// which leads to the infinite hunt. A stored 0 or 23 goes to Screen1, whose table lookup then
// plays row 1 or row 21.
void ChooseGun::DetermineLevel() {
    LevelNo = engine::store().getInt(progress::kLevel);
    engine::logLine(" Level Number = %d", LevelNo);
    // A stored level outside 1..22 is not rejected: it opens the levelled hunt as it is.
    if (LevelNo <= 21)
        SceneManager::OnScreen1();
    else if (LevelNo == 22)
        SceneManager::OnScreen22();
    else
        SceneManager::OnScreen1();
}

void ChooseGun::OnBack(engine::MenuItemImage*) {
    InterfaceJNI::IntertialCall();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Stopping the effects comes before the click; the other way round it would cut the click off.
    audio.stopAllEffects();
    audio.playEffect("buttonclick12.mp3", false, 1.0f, 0.0f, 1.0f);
    SceneManager::OnMainMenu();
}

void ChooseGun::OnReset(engine::MenuItemImage*) { progress::ResetProgress(); }

void ChooseGun::writeState(engine::StateWriter& out) const {
    const auto heightFirst = [&out](std::string_view name, const HeightFirst& pair) {
        out.key(name);
        // The pair is written unswapped, so the x of this value in the dump is the touch's height
        // and its y the horizontal position.
        out.value(Vec2(pair.first, pair.second));
    };
    out.beginObject();
    out.listener("TouchListener", TouchListener);
    out.field("GunColumnX", GunColumnX);
    out.field("GunTopY", GunTopY);
    out.field("GunStep", GunStep);
    out.field("ScrollIndex", ScrollIndex);
    out.field("WinSize", WinSize);
    out.field("ScaleX", ScaleX);
    out.field("ScaleY", ScaleY);
    out.field("ScaleMin", ScaleMin);
    out.field("MinOffsetX", MinOffsetX);
    heightFirst("DragStart", DragStart);
    heightFirst("DragPoint", DragPoint);
    out.key("GunList");
    out.beginArray();
    for (const engine::Sprite* gun : GunList) out.value(gun);
    out.endArray();
    out.node("Background", Background);
    out.node("BackItem", BackItem);
    out.node("ResetItem", ResetItem);
    out.node("MenuBar", MenuBar);
    out.endObject();
}

void ChooseGun::describeControls(engine::ScreenControls& out) const {
    out.controls.push_back({engine::ControlRole::Back, BackItem});
    // Choice numbers start at 1 and match the GunNo that a touch on the same picture sets.
    for (std::size_t k = 0; k < GunList.size(); ++k)
        out.controls.push_back({engine::ControlRole::Choice, GunList[k], static_cast<int>(k + 1)});
    out.firstScroll = kFirstScrollIndex;
    out.lastScroll = static_cast<int>(GunList.size());
}
