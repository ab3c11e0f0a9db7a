#pragma once
// The result screen after a levelled hunt: the outcome badge, the hunted count and four
// buttons (reset, back, leaderboard, next or restart). Building it shows the footer banner
// and submits the total of the 22 per-level bests.

#include <vector>

#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class Label;
class Menu;
class MenuItemImage;
class Scene;
class Sprite;
class StateWriter;
}  // namespace engine

class RingAlert : public engine::Layer {
public:
    static RingAlert* create();     // autoreleased; nullptr if the layer cannot initialise
    static engine::Scene* scene();  // an empty scene with a new RingAlert as its only child
    const char* typeName() const override { return "RingAlert"; }

    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    engine::Vec2 GetPosition(engine::Vec2 design) const;
    engine::Vec2 GetPositionMin(engine::Vec2 design);

    void OnReset(engine::MenuItemImage* sender);
    void OnBack(engine::MenuItemImage* sender);
    void OnRestart(engine::MenuItemImage* sender);
    void OngameCenter(engine::MenuItemImage* sender);
    void AddItems();       // sums the 22 bests, raises "CCC_TotalScore", submits the sum
    void TouchOnSprite();  // nothing on this screen

    engine::Size WinSize;
    float ScaleX = 0;
    float ScaleY = 0;
    float ScaleMin = 0;
    float MinOffsetX = 0;
    engine::Vec2 TouchPoint;
    engine::EventListenerTouchAllAtOnce* TouchListener = nullptr;
    engine::Sprite* Background = nullptr;
    engine::Sprite* OutcomeBadge = nullptr;
    engine::Sprite* FishPicture = nullptr;
    engine::Sprite* ClockPicture = nullptr;
    engine::MenuItemImage* ResetItem = nullptr;
    engine::MenuItemImage* BackItem = nullptr;
    engine::MenuItemImage* LeaderboardItem = nullptr;
    engine::MenuItemImage* NextItem = nullptr;
    engine::Menu* MenuBar = nullptr;
    engine::Label* ScoreLabel = nullptr;

    void writeState(engine::StateWriter& out) const override;
    // Back; next or restart (NextItem) as the primary control.
    void describeControls(engine::ScreenControls& out) const override;

    RingAlert();
};
