// The gun selection in-process: what the trace does not show (creation order, tags, depths,
// item scales) and the exact path of the column during a scroll step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "game/app/SceneManager.h"
#include "game/screens/ChooseGun.h"
#include "tests/game/SpineFixture.h"

namespace {

class ChooseGunLayout : public spine::SpineTest {
protected:
    ChooseGun* open(float width, float height) {
        start(width, height);
        recordImages();
        SceneManager::OnChooseGun();
        step();
        return running<ChooseGun>();
    }

    // A touch event at window point (x, y), origin bottom left.
    void touch(void (ChooseGun::*handler)(const std::vector<engine::Touch*>&, engine::Event*), ChooseGun* screen,
               float x, float y) {
        auto* t = new engine::Touch(0, engine::Vec2(x, screen->WinSize.height - y));
        (screen->*handler)({t}, nullptr);
        t->release();
    }
};

TEST_F(ChooseGunLayout, BuiltInOrderWithItsTagsDepthsAndScales) {
    ChooseGun* screen = open(1280, 800);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(images->decoded,
              (std::vector<std::string>{"BG_Shop_1_1-ipad.jpg", "BT_Back_1_1-ipad.png", "BT_Reset_1_1-ipad.png",
                                        "Shop_1_1-ipad.png", "Shop_1_2-ipad.png", "Shop_1_3-ipad.png",
                                        "Shop_1_4-ipad.png"}));
    const float scaleX = 1280.0f / 1024, scaleY = 800.0f / 768, scaleMin = scaleX < scaleY ? scaleX : scaleY;
    EXPECT_EQ(screen->Background->localZOrder(), -1);
    EXPECT_EQ(screen->MenuBar->localZOrder(), 20);
    EXPECT_EQ(screen->MenuBar->position(), engine::Vec2(0, 0));
    EXPECT_EQ(screen->MenuBar->children(), (std::vector<engine::Node*>{screen->BackItem, screen->ResetItem}));
    EXPECT_FLOAT_EQ(screen->BackItem->scaleX(), scaleMin * 0.8f);
    EXPECT_EQ(screen->BackItem->scaleX(), screen->BackItem->scaleY());
    EXPECT_EQ(screen->BackItem->position(), engine::Vec2(scaleX * 155, scaleY * 700));
    EXPECT_EQ(screen->ResetItem->scaleX(), scaleMin);
    EXPECT_EQ(screen->ResetItem->scaleY(), scaleMin);
    EXPECT_EQ(screen->ResetItem->position(), engine::Vec2(scaleX * 869, scaleY * 700));
    ASSERT_EQ(screen->GunList.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(screen->GunList[k]->tag(), k + 1);
        EXPECT_EQ(screen->GunList[k]->localZOrder(), 0);
        EXPECT_EQ(screen->GunList[k]->parent(), screen);
    }
}

// The middle point of a step is 30 · ScaleMin design units past the target, mapped like the
// target itself: on a 2048 x 1536 window (ScaleMin 2) that is 120 pixels.
TEST_F(ChooseGunLayout, AStepOvershootsByThirtyTimesScaleMinDesignUnits) {
    ChooseGun* screen = open(2048, 1536);
    ASSERT_NE(screen, nullptr);
    struct Leg {
        float fromY, toY;             // the drag, beside the column
        std::vector<float> extremes;  // each gun's lowest (up) or highest (down) height, in pixels
        std::vector<float> targets;
    };
    const Leg legs[] = {
        {400, 500, {(650 - 60) * 2, (395 - 60) * 2, (140 - 60) * 2, (-115 - 60) * 2}, {1300, 790, 280, -230}},
        {500, 400, {(395 + 60) * 2, (140 + 60) * 2, (-115 + 60) * 2, (-370 + 60) * 2}, {790, 280, -230, -740}},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.toY > leg.fromY ? "up" : "down");
        touch(&ChooseGun::onTouchesBegan, screen, 1900, leg.fromY);
        touch(&ChooseGun::onTouchesMoved, screen, 1900, leg.toY);
        ASSERT_FALSE(screen->TouchListener->isEnabled());
        // The first 0.7 s bring each picture to its target; the extreme comes after that.
        step(41);
        std::vector<float> extremes;
        for (const engine::Sprite* gun : screen->GunList) extremes.push_back(gun->position().y);
        for (int frame = 41; frame < 120; ++frame) {
            step();
            for (std::size_t k = 0; k < 4; ++k) {
                const float y = screen->GunList[k]->position().y;
                extremes[k] = leg.toY > leg.fromY ? std::min(extremes[k], y) : std::max(extremes[k], y);
                EXPECT_EQ(screen->GunList[k]->position().x, 1024);
            }
        }
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(extremes[k], leg.extremes[k], 0.5) << "gun " << k + 1;
            EXPECT_EQ(screen->GunList[k]->position().y, leg.targets[k]) << "gun " << k + 1;
        }
        EXPECT_TRUE(screen->TouchListener->isEnabled());
    }
}

}  // namespace
