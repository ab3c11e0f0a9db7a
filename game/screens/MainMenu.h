#pragma once
// The title screen: background, title, a shark and four buttons (play, privacy policy, sound
// on/off, leaderboard). Building it seeds the sound switch on the first visit ever, asks for
// the footer banner and brings the background music in line with "SoundOn". Laid out with
// the per-axis mapping (GetPosition) of the 1024 x 768 design space.

#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class Menu;
class MenuItemImage;
class Sprite;
class StateWriter;
}  // namespace engine

class MainMenu : public engine::Layer {
public:
    static MainMenu* create();  // autoreleased; nullptr if the layer cannot initialise
    const char* typeName() const override { return "MainMenu"; }

    MainMenu();  // WinSize from the director; everything else zero or null until init
    ~MainMenu() override;

    bool init() override;
    // Every picture building the screen may load (the default device class), for a host that
    // decodes them ahead while it starts.
    static const std::vector<std::string>& Pictures();
    // Logs the first touch's GL location as "X=%f ,Y=%f"; the menu handles the buttons itself.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // Design point -> window point: (x · ScaleX, y · ScaleY).
    engine::Vec2 GetPosition(engine::Vec2 design) const;

    // Last step of building: the sound button's images and the music, from "SoundOn".
    void SoundCheck();

    void OnPlay(engine::MenuItemImage* sender);        // click, then the gun selection
    void OnSound(engine::MenuItemImage* sender);       // click, flips "SoundOn" (flushed), images, music
    void OngameCenter(engine::MenuItemImage* sender);  // click, then the leaderboards
    void OnRestore(engine::MenuItemImage* sender);     // click, then the privacy policy

    void writeState(engine::StateWriter& out) const override;
    // The home screen; play is its primary control.
    void describeControls(engine::ScreenControls& out) const override;

    engine::Size WinSize;
    float ScaleX = 0;
    float ScaleY = 0;
    float ScaleMin = 0;
    float ScaleAvg = 0;
    engine::Sprite* Background = nullptr;
    engine::Sprite* TitlePicture = nullptr;
    engine::Sprite* SharkPicture = nullptr;
    engine::Menu* MenuBar = nullptr;
    engine::MenuItemImage* PlayItem = nullptr;
    engine::MenuItemImage* SoundItem = nullptr;
    engine::MenuItemImage* LeaderboardItem = nullptr;
    engine::MenuItemImage* PrivacyItem = nullptr;
    engine::EventListenerTouchAllAtOnce* TouchListener = nullptr;  // one reference held

private:
    void SetSoundImages(const char* file);
};
