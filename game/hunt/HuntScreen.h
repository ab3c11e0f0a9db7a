#pragma once
// The hunt through the sniper scope, shared by the levelled hunt (Screen1) and the infinite
// hunt (Screen22). Every rule that both hunts follow lives here once: set-up, HUD, shark
// waves, aiming, firing and reloading, the fire lock, the compass step, pause and the back
// button. A subclass supplies only what differs: its clock members and clock step, how the
// spawning phase is decided, the win test, the opening of StartGame and two label texts.
//
// Units: positions in window pixels (shark positions in Background's own pixels), times in
// seconds, angles in degrees. All of it runs on the render thread.
//
// Members are public so that the host's autoplayer and tests can read the screen's state;
// nothing outside the screen writes them.

#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Ref.h"

namespace engine {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
class StateWriter;
}  // namespace engine

class HuntScreen : public engine::Layer {
public:
    ~HuntScreen() override;

    // Builds the whole screen; false only when the engine layer's own initialisation fails.
    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event) override;

    // ---- Layout (design space 1024 x 768) ----------------------------------------------------
    engine::Vec2 GetPosition(engine::Vec2 design) const;  // per axis
    engine::Vec2 GetPositionMin(engine::Vec2 design);     // uniform, updates MinOffsetX

    // ---- The hunt's steps ---------------------------------------------------------------------
    virtual void StartGame();          // once, 1.0 s after set-up
    void AllIcons();                   // the HUD, built once by the set-up
    void AddFishesLeft();              // one wave from the left; schedules AddFishesRight
    void AddFishesRight();             // one wave from the right; schedules AddFishesLeft
    void RemoveFishes();               // every frame: drop faded sharks, refresh label and icons
    void TouchOnSprite();              // the reload check of a touch that began
    void TouchEnable(bool enabled);    // switches TouchListener on or off
    virtual void UpdateTimer() = 0;    // every 1.0 s
    virtual void SniperUpdateCheck();  // every frame from StartGame on: the aiming step
    void OnBack(engine::MenuItemImage* sender);
    void OnPausePlay(engine::MenuItemImage* sender);

    // ---- Members, in the order the hunt names them ----------------------------------------
    engine::Size WinSize;
    float ScaleX = 0;
    float ScaleY = 0;
    float ScaleMin = 0;
    engine::Vec2 TouchPoint;
    float MinOffsetX = 0;
    int FishMaxY = 0;
    int FishMinY = 0;
    int FishMinDelay = 0;
    int FishMaxDelay = 0;
    int CompassAngle = 0;
    // (the clock members of each hunt follow here in the state dump)
    engine::Vec2 ScopePoint;
    engine::Menu* MenuBar = nullptr;
    engine::MenuItemImage* BackItem = nullptr;
    engine::MenuItemImage* PauseItem = nullptr;
    engine::Sprite* SeaStrip = nullptr;
    engine::Sprite* Background = nullptr;
    engine::Sprite* CompassDial = nullptr;
    engine::Sprite* CompassNeedle = nullptr;
    engine::Sprite* ScopeMask = nullptr;
    engine::Sprite* HitBox = nullptr;
    engine::Sprite* ScopeSight = nullptr;
    engine::Sprite* TargetPlate = nullptr;
    engine::Sprite* TimePlate = nullptr;
    engine::Sprite* LevelPlate = nullptr;
    engine::Sprite* BulletBox = nullptr;
    engine::Sprite* ShootButton = nullptr;
    engine::Sprite* BulletIcons[15] = {};
    engine::Label* TargetLabel = nullptr;
    engine::Label* TimeLabel = nullptr;
    engine::Label* LevelLabel = nullptr;
    engine::RefVector<engine::Sprite> Fishes;
    engine::RefVector<engine::Sprite> BulletList;
    float CentreX = 0;
    float CentreY = 0;
    engine::EventListenerTouchAllAtOnce* TouchListener = nullptr;

    // Sharks already dropped from Fishes whose sprites still play their last actions; each
    // is removed from Background once only its endless swim animation is left.
    engine::RefVector<engine::Sprite> DroppedFishes;

    // Whether the shark test box at `fishInBackground` (a shark's position in Background
    // space) lies on the hit zone: the 5 x 5 scaled box with its lower-left corner at the
    // shark's window position against HitBox's bounding box, touching edges included.
    bool IsOnHitZone(engine::Vec2 fishInBackground) const;

    void writeState(engine::StateWriter& out) const override;
    // A round: fire (ShootButton), reload (BulletBox), pause or resume (PauseItem, by the
    // picture it shows), back (BackItem); the sea (Background) as the backdrop.
    void describeControls(engine::ScreenControls& out) const override;

protected:
    HuntScreen();

    // What each hunt decides for itself.
    virtual void SetUpClock() = 0;       // set-up step 5: clock and level members
    virtual void AfterListeners() {}     // right after the two listeners exist
    virtual int SpawnPhase() const = 0;  // 1, 2 or 3
    virtual std::string InitialTargetText() const = 0;
    virtual std::string InitialTimeText() const = 0;
    virtual std::string TargetText() const = 0;  // the per-frame kill label
    virtual void WriteClockMembers(engine::StateWriter& out) const = 0;

    // Plays a sound effect once: no loop, pitch 1.0, pan 0, gain 1.0.
    static void PlayOnce(const char* file);
    // The compass step both clocks start with.
    void TurnCompass();
    // The per-frame aiming step: clamp ScopePoint, pan Background, move ScopeMask.
    void AimStep();
    // Stops the two spawn timers.
    void StopSpawning();

private:
    void SpawnWave(bool fromLeft);
    void SwimEnded(engine::Sprite* fish);  // moves a shark still in Fishes to DroppedFishes
    void ReleaseFinishedFishes();
};
