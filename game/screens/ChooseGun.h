#pragma once
// The gun selection: four gun pictures in a column the player scrolls by dragging, a back and
// a reset button. A touch that begins on a gun picture chooses it (GunNo, FireDelay) and opens
// the hunt for the saved level. Guns are laid out with the uniform mapping (GetPositionMin,
// shift constant 512: the design band is centred); the fixed elements with x · ScaleX, y · ScaleY.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace engine {
class Menu;
class MenuItemImage;
class StateWriter;
}  // namespace engine

class ChooseGun : public engine::Layer {
public:
    static ChooseGun* create();  // autoreleased; nullptr if the layer cannot initialise
    const char* typeName() const override { return "ChooseGun"; }

    ChooseGun();  // WinSize from the director; the column's start values
    ~ChooseGun() override;

    bool init() override;
    // First touch only: logs "X=%f ,Y=%f", stores DragStart and chooses the gun it lands on.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // First touch only: logs, stores DragPoint and scrolls one step up or down within 2..4.
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    void OnBack(engine::MenuItemImage* sender);   // interstitial, click, the main menu
    void OnReset(engine::MenuItemImage* sender);  // the progress reset; the screen stays

    void LoadGun();         // the four gun pictures, tags 1..4, into GunList
    void UpdatePosition();  // 1.9 s move of the column to GunTopY, touches off meanwhile
    void TouchEnable(bool enabled);
    void DetermineLevel();  // "CCC_Level" -> LevelNo, then the levelled or the infinite hunt

    // Design point -> window point with the uniform scale; sets MinOffsetX.
    engine::Vec2 GetPositionMin(engine::Vec2 design);

    void writeState(engine::StateWriter& out) const override;
    // Back, and the guns as the choices 1–4 of a column scrolled from 2 to 4 (ScrollIndex).
    void describeControls(engine::ScreenControls& out) const override;

    // A touch location stored height first: (y, x) in GL coordinates. Pairs compare by height,
    // then (at exactly equal heights) by horizontal position.
    using HeightFirst = std::pair<float, float>;

    engine::EventListenerTouchAllAtOnce* TouchListener = nullptr;  // one reference held
    std::int32_t GunColumnX = 0;
    std::int32_t GunTopY = 0;
    std::int32_t GunStep = 0;
    std::int32_t ScrollIndex = 0;  // 2 (first gun at the top) .. 4 (scrolled up two steps)
    engine::Size WinSize;
    float ScaleX = 0;
    float ScaleY = 0;
    float ScaleMin = 0;
    float MinOffsetX = 0;
    HeightFirst DragStart{0.0f, 0.0f};
    HeightFirst DragPoint{0.0f, 0.0f};
    engine::RefVector<engine::Sprite> GunList;
    engine::Sprite* Background = nullptr;
    engine::MenuItemImage* BackItem = nullptr;
    engine::MenuItemImage* ResetItem = nullptr;
    engine::Menu* MenuBar = nullptr;
};
