// The hunt both hunts share: set-up, HUD, shark waves, the compass and the buttons. Elsewhere:
// aiming, firing and reloading (HuntScreenShooting.cpp), the state dump (HuntScreenState.cpp).

#include "game/hunt/HuntScreen.h"

#include <cstdarg>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/Layout.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"
#include "game/bridge/InterfaceJNI.h"

using engine::Vec2;

namespace {

constexpr const char* kFont = "fonts/Britannic Bold.ttf";
constexpr const char* kClick = "buttonclick12.mp3";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text that does not fit is cut: vsnprintf writes at most 127 characters and the terminator into
// the buffer, so a longer text loses its tail.
std::string Format(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The window scale goes into the font size, not into the node's scale: at a scaleMin of 0.5 the
// font size is 18.
engine::Label* MakeLabel(const std::string& text, float scaleMin) {
    engine::Label* label = engine::Label::createWithTTF(text, kFont, scaleMin * 36);
    label->setTextColor(engine::Color4B{255, 255, 255, 255});
    return label;
}

// One shark of a wave, in creation order.
enum class FishKind {
    Ordinary1,
    Ordinary2,
    Faint,
};

}  // namespace

// =============================================================================================
// Construction and set-up
// =============================================================================================

HuntScreen::HuntScreen() { WinSize = engine::Director::getInstance()->winSize(); }

// Gives back the reference init took with retain. TouchListener is still null when init stopped
// early, hence the test.
HuntScreen::~HuntScreen() {
    if (TouchListener) TouchListener->release();
}

// The order matters. SetUpClock comes before the first wave and the HUD, because the subclass
// decides the phase and the first label texts; the scales come before anything is placed;
// Background exists before AddFishesLeft hangs sharks on it.
bool HuntScreen::init() {
    if (!engine::Layer::init()) return false;
    engine::EventDispatcher* events = engine::Director::getInstance()->eventDispatcher();

    TouchListener = registerTouchHandlers();
    // The screen's own reference: TouchEnable uses this pointer for as long as the screen lives,
    // and the destructor releases it.
    TouchListener->retain();
    events->addEventListenerWithSceneGraphPriority(
        engine::EventListenerAcceleration::create(
            [this](engine::Acceleration* a, engine::Event* e) { onAcceleration(a, e); }),
        this);
    // The scales are not computed yet and no sprite or label exists, so an override can build on
    // WinSize and the listeners but not on the layout.
    AfterListeners();

    CompassAngle = 0;
    Hunt = 0;
    SetUpClock();

    ScaleX = WinSize.width / layout::kDesignWidth;
    ScaleY = WinSize.height / layout::kDesignHeight;
    ScaleMin = layout::MinScale(ScaleX, ScaleY);
    const Vec2 centre(WinSize.width / 2, WinSize.height / 2);

    Background = engine::Sprite::create("BG_Play_Are_1_1-ipad.jpg");
    Background->setScale(ScaleX, ScaleY);
    Background->setPosition(centre);
    addChild(Background, 0);

    SeaStrip = engine::Sprite::create("BG_Stable_PlayArea_1_1.png");
    // In Background's own pixels, since the strip is its child: it pans and scales with the sea.
    SeaStrip->setPosition(512, 384);
    Background->addChild(SeaStrip, 10);

    CentreX = WinSize.width / 2;
    CentreY = WinSize.height / 2;
    // An aim in the middle makes AimStep leave Background centred, so the sea does not jump when
    // aiming starts.
    ScopePoint = Vec2(CentreX, CentreY);

    scheduleOnce(
        "StartGame", [this](float) { StartGame(); }, 1.0f);
    // Interval 0 means each frame. The callback uses the label and icons that AllIcons builds
    // further down, which works because it runs from the scheduler and not inside this call.
    schedule(
        "RemoveFishes", [this](float) { RemoveFishes(); }, 0);
    AddFishesLeft();
    schedule(
        "UpdateTimer", [this](float) { UpdateTimer(); }, 1.0f);

    HitBox = engine::Sprite::create("100_100.png");
    HitBox->setScale(static_cast<float>(ScaleX * 0.65), static_cast<float>(ScaleY * 0.65));
    HitBox->setPosition(centre);
    addChild(HitBox, 0);
    // Hidden but in use: IsOnHitZone tests sharks against its bounding box, which stays at the
    // centre while AimStep pans the sea.
    HitBox->setVisible(false);

    ScopeSight = engine::Sprite::create("Scope_1_2-ipad.png");
    ScopeSight->setScale(ScaleX, ScaleY);
    ScopeSight->setPosition(centre);
    addChild(ScopeSight, 0);

    ScopeMask = engine::Sprite::create("BG_Play_Area_Scope-ipad.png");
    ScopeMask->setScale(ScaleMin);
    ScopeMask->setPosition(centre);
    addChild(ScopeMask, 5);
    // Also hidden, it serves as the aim cursor: AimStep writes its position and onAcceleration
    // starts the next reading from it.
    ScopeMask->setVisible(false);

    AllIcons();

    BackItem = engine::MenuItemImage::create("BT_Back_1_1-ipad.png", "BT_Back_1_1-ipad.png",
                                             [this](engine::MenuItemImage* sender) { OnBack(sender); });
    BackItem->setScale(static_cast<float>(ScaleMin * 0.7));
    BackItem->setPosition(GetPosition(Vec2(110, 160)));

    PauseItem = engine::MenuItemImage::create("BT_Pause_1_1-ipad.png", "BT_Pause_1_1-ipad.png",
                                              [this](engine::MenuItemImage* sender) { OnPausePlay(sender); });
    PauseItem->setScale(ScaleMin);
    PauseItem->setPosition(GetPosition(Vec2(70, 575)));

    MenuBar = engine::Menu::create({BackItem, PauseItem});
    // With the menu at the origin, the item positions set above are window positions.
    MenuBar->setPosition(0, 0);
    addChild(MenuBar, 10);

    InterfaceJNI::BannerHide();
    return true;
}

void HuntScreen::PlayOnce(const char* file) {
    engine::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

Vec2 HuntScreen::GetPosition(Vec2 design) const { return layout::GetPosition(design, ScaleX, ScaleY); }

Vec2 HuntScreen::GetPositionMin(Vec2 design) {
    return layout::GetPositionMin(design, ScaleX, ScaleMin, layout::kShiftLeft, MinOffsetX);
}

void HuntScreen::StartGame() {
    engine::Device::setAccelerometerEnabled(true);
    setAccelerometerEnabled(true);
    // The lambda calls a virtual method, so a subclass that overrides the aiming step gets its own
    // version run here.
    schedule(
        "SniperUpdateCheck", [this](float) { SniperUpdateCheck(); }, 0);
}

// =============================================================================================
// HUD
// =============================================================================================

void HuntScreen::AllIcons() {
    // `member` is the address of a field of the screen, so one loop can create each sprite and
    // store it where it belongs.
    struct Picture {
        engine::Sprite** member;
        const char* file;
        Vec2 design;
        bool uniformMapping;
        int z;
    };
    // BulletBox alone takes the uniform mapping, the same as the bullet icons below. The two must
    // agree, or the icons would shift against the box wherever ScaleX and ScaleY differ.
    const Picture pictures[] = {
        {&CompassDial, "BT_Campass_1_1-ipad.png", {935, 555}, false, 5},
        {&CompassNeedle, "BT_Campass_1_2-ipad.png", {935, 555}, false, 5},
        {&TargetPlate, "Target_1_1-ipad.png", {165, 695}, false, 0},
        {&TimePlate, "Time_Remaing_1_1-ipad.png", {512, 695}, false, 0},
        {&LevelPlate, "BT_Level_1_1-ipad.png", {860, 695}, false, 0},
        {&ShootButton, "BT_Shoting_1_1-ipad.png", {925, 75}, false, 0},
        {&BulletBox, "Built_Box_1_1-ipad.png", {202, 68}, true, 0},
    };
    for (const Picture& p : pictures) {
        engine::Sprite* sprite = engine::Sprite::create(p.file);
        *p.member = sprite;
        sprite->setPosition(p.uniformMapping ? GetPositionMin(p.design) : GetPosition(p.design));
        sprite->setScale(ScaleMin);
        addChild(sprite, p.z);
    }

    for (int k = 1; k <= 15; ++k) {
        engine::Sprite* icon = engine::Sprite::create("Built_1_1-ipad.png");
        BulletIcons[k - 1] = icon;
        // The design x runs from 50 for k = 1 to 260 for k = 15.
        icon->setPosition(GetPositionMin(Vec2(static_cast<float>(50 + 15 * (k - 1)), 69)));
        icon->setScale(ScaleMin);
        addChild(icon, 0);
    }
    // The tag is the icon's bullet number, counted from 1. RemoveFishes compares it with
    // BulletVal: with 4 bullets, tags 1 to 4 show and 5 to 15 hide.
    for (int k = 1; k <= 15; ++k) BulletIcons[k - 1]->setTag(k);
    for (engine::Sprite* icon : BulletIcons) BulletList.pushBack(icon);

    struct Text {
        engine::Label** member;
        std::string text;
        Vec2 design;
    };
    const Text texts[] = {
        {&TargetLabel, InitialTargetText(), {165, 685}},
        {&TimeLabel, InitialTimeText(), {512, 685}},
        {&LevelLabel, Format("%d", LevelNo), {860, 685}},
    };
    for (const Text& t : texts) {
        engine::Label* label = MakeLabel(t.text, ScaleMin);
        *t.member = label;
        label->setPosition(GetPosition(t.design));
        addChild(label, 0);
    }
}

// =============================================================================================
// Sharks
// =============================================================================================

void HuntScreen::AddFishesLeft() { SpawnWave(true); }

void HuntScreen::AddFishesRight() { SpawnWave(false); }

// Picks the kinds of the wave, draws a height, a delay and a swim time for each shark, and
// schedules the opposite side after the slowest one. So the waves alternate until StopSpawning
// breaks the chain.
void HuntScreen::SpawnWave(bool fromLeft) {
    // The upper bounds are exclusive in the draws below: heights run from 75 to 699, delays are 1
    // or 2 seconds.
    FishMaxY = 700;
    FishMinY = 75;
    FishMinDelay = 1;
    FishMaxDelay = 3;
    // The sharks of a wave share one animation per kind; a cycle lasts 0.7 s for kind 1 and 0.4 s
    // for kind 2.
    engine::Animation* swim1 = engine::Animation::create();
    for (int k = 1; k <= 7; ++k) swim1->addSpriteFrameWithFile(Format("Fish_1_%d-ipad.png", k));
    swim1->setDelayPerUnit(0.1f);
    engine::Animation* swim2 = engine::Animation::create();
    for (int k = 1; k <= 4; ++k) swim2->addSpriteFrameWithFile(Format("Fish_2_%d-ipad.png", k));
    swim2->setDelayPerUnit(0.1f);

    // Read once, so that the kinds and the swim times of a wave follow the same phase.
    const int phase = SpawnPhase();
    std::vector<FishKind> wave;
    if (phase == 1) {
        wave = {FishKind::Ordinary1};
    } else {
        // One chance in two, from the right only and not in phase 1. Pushed first, the faint shark
        // also stands before its companions in Fishes, so a shot tests it before them.
        if (!fromLeft && (engine::random32() & 1u) == 0) wave.push_back(FishKind::Faint);
        wave.push_back(FishKind::Ordinary1);
        wave.push_back(FishKind::Ordinary2);
    }

    // Unsigned remainders and masks of fresh 32-bit draws, as the ranges below say.
    const auto height = [this] {
        return FishMinY + static_cast<int>(engine::random32() % static_cast<std::uint32_t>(FishMaxY - FishMinY));
    };
    // Whole seconds for the crossing: 3 to 6 in phase 1, 4 to 7 in phase 2, 3 to 5 in phase 3. A
    // draw of 7 gives 6, 7 and 4.
    const auto swimSeconds = [phase] {
        const std::uint32_t r = engine::random32();
        if (phase == 1) return static_cast<int>(r & 3u) + 3;
        if (phase == 2) return static_cast<int>(r & 3u) + 4;
        return static_cast<int>(r % 3u) + 3;
    };
    // The edges are those of Background's own space, not of the window, so the swim stays right
    // while the aim pans the sea.
    const float startX = fromLeft ? 0.0f : 1024.0f;
    const float endX = fromLeft ? 1024.0f : 0.0f;

    int longest = 0;
    std::vector<engine::Sprite*> created;
    for (FishKind kind : wave) {
        const bool kindTwo = kind == FishKind::Ordinary2;
        engine::Sprite* fish = engine::Sprite::create(kindTwo ? "Fish_2_1-ipad.png" : "Fish_1_1-ipad.png");
        fish->setPosition(startX, static_cast<float>(height()));
        fish->setScale(kind == FishKind::Faint ? static_cast<float>(ScaleMin * 0.7) : ScaleMin);
        // The tag tells the shooting code how a hit counts: 1 dies at once, 2 is only wounded and
        // becomes 3, and 3 dies at the next hit.
        fish->setTag(kindTwo ? 2 : 1);
        // The kind-1 art faces left and the kind-2 art right; the faint shark only ever
        // comes from the right and keeps its art as it is.
        const bool flipped = kind == FishKind::Ordinary1 ? fromLeft : (kindTwo ? !fromLeft : false);
        fish->setFlippedX(flipped);
        Background->addChild(fish);
        fish->runAction(engine::RepeatForever::create(engine::Animate::create(kindTwo ? swim2 : swim1)));
        // Hidden through visibility and not opacity, because RemoveFishes would drop a shark with
        // an opacity of 9 or less before it had swum. Show reveals it after the delay.
        fish->setVisible(false);

        const int d = swimSeconds();
        const int y1 = height();
        const int w = FishMinDelay +
                      static_cast<int>(engine::random32() % static_cast<std::uint32_t>(FishMaxDelay - FishMinDelay));
        const Vec2 end(endX, static_cast<float>(y1));
        engine::CallFunc* swimOver = engine::CallFunc::create([this, fish] { SwimEnded(fish); });
        // The fade to 180 runs while the shark is still hidden, so it appears already faint, and
        // its swim starts 0.4 s after the delay.
        if (kind == FishKind::Faint) {
            fish->runAction(engine::Sequence::create(
                {engine::DelayTime::create(static_cast<float>(w)), engine::FadeTo::create(0.4f, 180),
                 engine::Show::create(), engine::MoveTo::create(static_cast<float>(d), end),
                 engine::FadeTo::create(0.4f, 0), swimOver}));
        } else {
            fish->runAction(engine::Sequence::create(
                {engine::DelayTime::create(static_cast<float>(w)), engine::Show::create(),
                 engine::MoveTo::create(static_cast<float>(d), end), engine::FadeTo::create(0.4f, 0), swimOver}));
        }
        // Delay and crossing count, the 0.4 s fades do not. Two sharks with sums of 5 and 9 bring
        // the next wave after 9 seconds.
        if (d + w > longest) longest = d + w;
        created.push_back(fish);
    }
    for (engine::Sprite* fish : created) Fishes.pushBack(fish);

    // StopSpawning cancels these timers by name, so the names must match there.
    if (fromLeft)
        scheduleOnce(
            "AddFishesRight", [this](float) { AddFishesRight(); }, static_cast<float>(longest));
    else
        scheduleOnce(
            "AddFishesLeft", [this](float) { AddFishesLeft(); }, static_cast<float>(longest));
}

// Either side may be the pending one, so both names are cancelled. Sharks already created finish
// their swim.
void HuntScreen::StopSpawning() {
    unschedule("AddFishesLeft");
    unschedule("AddFishesRight");
}

void HuntScreen::RemoveFishes() {
    // Walking backwards keeps the indexes still to be visited valid after an erase.
    for (std::size_t i = Fishes.size(); i-- > 0;) {
        engine::Sprite* fish = Fishes[i];
        // The limit lies above 0 because a kill flicker touches 0 and rises again to 155; a frame
        // need not fall exactly on the lowest point.
        if (fish->opacity() <= 9) {
            DroppedFishes.pushBack(fish);
            Fishes.erase(i);
        }
    }
    // After the loop, so a shark dropped just now can go in the same pass if its other actions are
    // over.
    ReleaseFinishedFishes();

    // The store holds the count that matters: firing and reloading write it there, and this read
    // brings BulletVal and the icons into line.
    BulletVal = engine::store().getInt(progress::kBullets);
    TargetLabel->setString(TargetText());
    // For a count outside 0 to 15 the icons stay as they were last shown.
    if (BulletVal >= 0 && BulletVal <= 15)
        for (engine::Sprite* icon : BulletList) icon->setVisible(icon->tag() <= BulletVal);
}

// Normally a shark has faded to 0 when its swim ends and the per-frame pass drops it in the
// same frame anyway. But a wound blink started in the last 1.2 s of the swim outlasts the
// swim's fade-out and ends at opacity 255: the shark would then stay at the far edge for good,
// drawn, hittable and never dropped. So the end of the swim drops it whatever its opacity;
// its sprite goes once the blink is over.
void HuntScreen::SwimEnded(engine::Sprite* fish) {
    // A shark the opacity pass has already moved is not found here, so it cannot enter
    // DroppedFishes twice.
    for (std::size_t i = 0; i < Fishes.size(); ++i) {
        if (Fishes[i] != fish) continue;
        DroppedFishes.pushBack(fish);
        Fishes.erase(i);
        return;
    }
}

// A dropped shark can no longer be hit, but its swim and any kill flicker still play out;
// once only the endless frame animation is left it has nothing more to show.
void HuntScreen::ReleaseFinishedFishes() {
    for (std::size_t i = DroppedFishes.size(); i-- > 0;) {
        engine::Sprite* fish = DroppedFishes[i];
        if (fish->numberOfRunningActions() <= 1) {
            // The sprite leaves its parent while DroppedFishes still holds it, and the list entry
            // goes last.
            fish->removeFromParent();
            DroppedFishes.erase(i);
        }
    }
}

// =============================================================================================
// Clock, buttons
// =============================================================================================

void HuntScreen::TurnCompass() {
    // The reset looks only above 90: with the aim on the right, 90 becomes 100, and the next step
    // starts again from 0 and gives 10. An aim exactly in the middle counts as left.
    if (CompassAngle > 90) CompassAngle = 0;
    if (ScopePoint.x > ScaleX * 512)
        CompassAngle += 10;
    else
        CompassAngle -= 10;
    // A turn takes 5 s but the clock steps each second, so the unfinished turn is dropped and the
    // needle heads for the newest angle.
    CompassNeedle->stopAllActions();
    CompassNeedle->runAction(engine::RotateTo::create(5.0f, static_cast<float>(CompassAngle)));
}

void HuntScreen::OnBack(engine::MenuItemImage*) {
    InterfaceJNI::IntertialCall();
    // Before the click, which would otherwise be silenced as well.
    engine::AudioEngine::instance().stopAllEffects();
    PlayOnce(kClick);
    SceneManager::OnChooseGun();
}

void HuntScreen::OnPausePlay(engine::MenuItemImage*) {
    engine::AudioEngine::instance().stopAllEffects();
    PlayOnce(kClick);
    engine::Director* director = engine::Director::getInstance();
    // The director's own state decides, so no separate flag has to be kept in step with it.
    if (director->isPaused()) {
        BackItem->setEnabled(true);
        TouchEnable(true);
        director->resume();
        PauseItem->setNormalImage(engine::Sprite::create("BT_Pause_1_1-ipad.png"));
        PauseItem->setSelectedImage(engine::Sprite::create("BT_Pause_1_1-ipad.png"));
    } else {
        // While the hunt is paused, neither the back button nor a touch to fire or reload may act;
        // PauseItem stays enabled as the way to resume.
        BackItem->setEnabled(false);
        TouchEnable(false);
        director->pause();
        // describeControls recognises a paused hunt by this file name, so a new picture must be
        // changed there too.
        PauseItem->setNormalImage(engine::Sprite::create("BT_Play_Area_Play_1_1-ipad.png"));
        PauseItem->setSelectedImage(engine::Sprite::create("BT_Play_Area_Play_1_1-ipad.png"));
    }
}
