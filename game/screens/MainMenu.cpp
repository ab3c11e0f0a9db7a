/*
 * Builds the main menu and keeps its music and sound button in line with the stored sound switch.
 * Construction reads the window size, init derives the scales from it, places the pictures and
 * buttons and starts their pulses, and SoundCheck finally applies the switch. From then on OnSound
 * flips the switch, saves it and pauses or resumes the music that SoundCheck left loaded. The
 * other button handlers play a click and pass control to the scene manager or the platform bridge.
 * Touches outside the buttons have no effect on the menu beyond a log line.
 */
#include "game/screens/MainMenu.h"

#include <cstdint>
#include <limits>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "game/app/GameValues.h"
#include "game/app/Layout.h"
#include "game/app/SavedProgress.h"
#include "game/app/SceneManager.h"
#include "game/bridge/InterfaceJNI.h"

using engine::Vec2;

namespace {

constexpr const char* kClick = "buttonclick12.mp3";
constexpr const char* kBackgroundMusic = "DapplewickBG_sound 896.mp3";
constexpr const char* kSoundOnImage = "BT_Sound_On_1_1-ipad.png";
constexpr const char* kSoundOffImage = "BT_Sound_Off_1_2-ipad.png";

// The pulse factor is a double: the float scale is widened, multiplied and rounded back.
constexpr double kPulse = 0.95;
float Pulsed(float scale) { return static_cast<float>(scale * kPulse); }

void Click() { engine::AudioEngine::instance().playEffect(kClick, false, 1.0f, 0.0f, 1.0f); }

}  // namespace

MainMenu* MainMenu::create() { return CreateScreen<MainMenu>(); }

// The size is taken here because init computes the scales from it and does not ask the director
// again.
MainMenu::MainMenu() { WinSize = engine::Director::getInstance()->winSize(); }

// Balances the retain in init. The pointer is null if the layer's own init failed, as registration
// comes after that test.
MainMenu::~MainMenu() {
    if (TouchListener) TouchListener->release();
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It holds both sound pictures, since either may be shown. The methods that create
// the sprites do not read it, so a picture renamed there has to be renamed here as well.
const std::vector<std::string>& MainMenu::Pictures() {
    static const std::vector<std::string> pictures = {
        "BG_Splash_1_1-ipad.jpg",
        "Tittle_1_1-ipad.png",
        "Shark_Fish_1_1-ipad.png",
        "BT_Play_1_1-ipad.png",
        "privacy_pol.png",
        kSoundOnImage,
        "BT_Game_Center_1_1-ipad.png",
        kSoundOffImage,
    };
    return pictures;
}

bool MainMenu::init() {
    if (!engine::Layer::init()) return false;

    TouchListener = registerTouchHandlers();
    // Held for the screen's life: the dispatcher lets go of it when the layer is cleaned up,
    // and the member must not dangle after that.
    TouchListener->retain();

    ScaleX = WinSize.width / layout::kDesignWidth;
    ScaleY = WinSize.height / layout::kDesignHeight;
    // The average sets the size at which the play button's pulse settles. With ScaleX 1.5 and
    // ScaleY 1.0 it is 1.25, and the settling size is 1.25 * 0.95 = 1.1875.
    ScaleAvg = (ScaleX + ScaleY) / 2;
    ScaleMin = layout::MinScale(ScaleX, ScaleY);

    // Has to come before SoundCheck, which reads the stored switch at the end of init.
    progress::SeedSoundSwitch();

    // The wide small-phone class has a background of its own, shown at its own size.
    if (deviceCheck == 5) {
        Background = engine::Sprite::create("i_BG_Splash_1_1-hd.jpg");
    } else {
        Background = engine::Sprite::create("BG_Splash_1_1-ipad.jpg");
        Background->setScaleX(ScaleX);
        Background->setScaleY(ScaleY);
    }
    // Both backgrounds are centred on the real window size, so this one needs no design
    // coordinates.
    Background->setPosition(WinSize.width / 2, WinSize.height / 2);
    addChild(Background, 0);

    TitlePicture = engine::Sprite::create("Tittle_1_1-ipad.png");
    TitlePicture->setPosition(GetPosition(Vec2(410, 605)));
    TitlePicture->setScale(ScaleMin);
    addChild(TitlePicture, 11);

    SharkPicture = engine::Sprite::create("Shark_Fish_1_1-ipad.png");
    SharkPicture->setPosition(GetPosition(Vec2(830, 300)));
    SharkPicture->setScale(ScaleMin);
    addChild(SharkPicture, 0);

    PlayItem = engine::MenuItemImage::create("BT_Play_1_1-ipad.png", "BT_Play_1_1-ipad.png",
                                             [this](engine::MenuItemImage* sender) { OnPlay(sender); });
    PrivacyItem = engine::MenuItemImage::create("privacy_pol.png", "privacy_pol.png",
                                                [this](engine::MenuItemImage* sender) { OnRestore(sender); });
    // The "on" picture is a starting value: SoundCheck sets both images from the stored switch
    // before init returns.
    SoundItem = engine::MenuItemImage::create(kSoundOnImage, kSoundOnImage,
                                              [this](engine::MenuItemImage* sender) { OnSound(sender); });
    LeaderboardItem = engine::MenuItemImage::create("BT_Game_Center_1_1-ipad.png", "BT_Game_Center_1_1-ipad.png",
                                                    [this](engine::MenuItemImage* sender) { OngameCenter(sender); });
    PlayItem->setScale(ScaleMin);
    PrivacyItem->setScale(ScaleMin);
    SoundItem->setScale(ScaleMin);
    LeaderboardItem->setScale(ScaleMin);
    PlayItem->setPosition(GetPosition(Vec2(578, 135)));
    PrivacyItem->setPosition(GetPosition(Vec2(50, 710)));
    SoundItem->setPosition(GetPosition(Vec2(940, 700)));
    LeaderboardItem->setPosition(GetPosition(Vec2(240, 100)));

    MenuBar = engine::Menu::create({PlayItem, SoundItem, LeaderboardItem, PrivacyItem});
    MenuBar->setPosition(0, 0);
    // The largest possible z-order keeps the buttons above the title picture at 11 and whatever
    // else is added to this layer.
    addChild(MenuBar, std::numeric_limits<std::int32_t>::max());

    // One cycle is 2.6 s: rest, squeeze across, squeeze down, settle a little below full size.
    PlayItem->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(0.5f),
        engine::ScaleTo::create(0.7f, Pulsed(ScaleMin), ScaleMin),
        engine::ScaleTo::create(0.7f, ScaleMin, Pulsed(ScaleMin)),
        engine::ScaleTo::create(0.7f, Pulsed(ScaleAvg)),
    })));

    InterfaceJNI::BannerShow_Footer();

    // This pulse has no rest and lasts 1 s against the play button's 2.6 s, so the two drift apart
    // and meet again every 13 s.
    LeaderboardItem->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(0.5f, Pulsed(ScaleMin)),
        engine::ScaleTo::create(0.5f, ScaleMin),
    })));

    // Runs last because it replaces the images of SoundItem, which must exist by then.
    SoundCheck();
    return true;
}

// Uses the scale of each axis, so it gives right positions once init has set them. Sizes use
// ScaleMin on both axes instead, which keeps the pictures' proportions.
Vec2 MainMenu::GetPosition(Vec2 design) const { return layout::GetPosition(design, ScaleX, ScaleY); }

// Two sprites are created from the same file because a node can have just one parent, and each
// state of the button holds its own. With equal pictures, pressing the button does not change its
// look.
void MainMenu::SetSoundImages(const char* file) {
    SoundItem->setSelectedImage(engine::Sprite::create(file));
    SoundItem->setNormalImage(engine::Sprite::create(file));
}

// Runs each time the screen is built. With the switch on, it starts the looping music unless it is
// already playing; with it off, it starts the music and pauses it at once.
void MainMenu::SoundCheck() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (engine::store().getBool(progress::kSoundOn)) {
        // Music already playing (coming back from the gun selection) goes on undisturbed.
        if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(kBackgroundMusic, true);
        SetSoundImages(kSoundOnImage);
    } else {
        SetSoundImages(kSoundOffImage);
        // Loaded but silent, so switching the sound on can resume it.
        audio.playBackgroundMusic(kBackgroundMusic, true);
        // Must directly follow the start of the music: the pause silences it but leaves it ready
        // for the resume in OnSound.
        audio.pauseBackgroundMusic();
    }
}

void MainMenu::OnPlay(engine::MenuItemImage*) {
    Click();
    SceneManager::OnChooseGun();
}

void MainMenu::OnSound(engine::MenuItemImage*) {
    // Effects never consult the switch, so the click sounds either way.
    Click();
    engine::Store& store = engine::store();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (store.getBool(progress::kSoundOn)) {
        store.setBool(progress::kSoundOn, false);
        // Flushed at once, so the choice does not wait for some later save. The same holds for the
        // other branch.
        store.flush();
        SetSoundImages(kSoundOffImage);
        audio.pauseBackgroundMusic();
    } else {
        store.setBool(progress::kSoundOn, true);
        store.flush();
        // Resumes rather than plays, so the music continues from where it was paused. This relies
        // on SoundCheck having loaded it, even when the screen opened with the sound off.
        if (!audio.isBackgroundMusicPlaying()) audio.resumeBackgroundMusic();
        SetSoundImages(kSoundOnImage);
    }
}

void MainMenu::OngameCenter(engine::MenuItemImage*) {
    Click();
    InterfaceJNI::showLeaderboards();
}

// Despite its name this is the callback of PrivacyItem, and it hands over to the bridge's InApp
// call. Nothing is restored in this method.
void MainMenu::OnRestore(engine::MenuItemImage*) {
    Click();
    InterfaceJNI::InApp();
}

// Logs the first touch in GL coordinates and changes no state; the buttons work through their own
// callbacks.
void MainMenu::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 location = engine::Director::getInstance()->convertToGL(touches.front()->locationInView());
    engine::logLine("X=%f ,Y=%f", static_cast<double>(location.x), static_cast<double>(location.y));
}

void MainMenu::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void MainMenu::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

// The sound switch is kept in the store, not in a member, so it does not appear in the dump as a
// field of its own.
void MainMenu::writeState(engine::StateWriter& out) const {
    out.beginObject();
    out.field("WinSize", WinSize);
    out.field("ScaleX", ScaleX);
    out.field("ScaleY", ScaleY);
    out.field("ScaleMin", ScaleMin);
    out.field("ScaleAvg", ScaleAvg);
    out.node("Background", Background);
    out.node("TitlePicture", TitlePicture);
    out.node("SharkPicture", SharkPicture);
    out.node("MenuBar", MenuBar);
    out.node("PlayItem", PlayItem);
    out.node("SoundItem", SoundItem);
    out.node("LeaderboardItem", LeaderboardItem);
    out.node("PrivacyItem", PrivacyItem);
    out.listener("TouchListener", TouchListener);
    out.endObject();
}

// Marks this screen as the home screen and reports the play button as its primary control. The
// sound, leaderboard and privacy buttons are not reported.
void MainMenu::describeControls(engine::ScreenControls& out) const {
    out.home = true;
    out.controls.push_back({engine::ControlRole::Primary, PlayItem});
}
