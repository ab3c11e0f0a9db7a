// Menus: claiming a touch on an enabled item, the selected picture, activation on release,
// disabled items and menus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MessageBox.h"
#include "tests/support/EngineFixture.h"

using engine::TouchPhase;
using engine::Vec2;

// Puts a menu with one item in front of a screen-wide listener and records both outcomes of a
// touch: the items that were activated and the touches that got past the menu. A test usually
// checks the two together, since a touch that activates nothing may still have been claimed.
class MenuTest : public engine_test::EngineFixture {
protected:
    // The base SetUp goes first because the steps below already use the fixture's images, scene
    // and director.
    void SetUp() override {
        EngineFixture::SetUp();
        images->add("play.png", 40, 20);
        images->add("play_on.png", 40, 20);
        scene = runScene();
        // Behind the menu, a screen's listener that notes the touches it gets.
        engine::Node* screen = engine::Node::create();
        scene->addChild(screen);
        auto* l = engine::EventListenerTouchAllAtOnce::create();
        // Adds the number of touches rather than one per call. Began and ended both count and
        // moves do not, so an unclaimed tap adds 2.
        l->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event*) { screenGot += t.size(); };
        l->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event*) { screenGot += t.size(); };
        director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(l, screen);

        item = engine::MenuItemImage::create("play.png", "play_on.png", [this](engine::MenuItemImage* sender) {
            activated.push_back(sender);
        });
        item->setPosition(200, 100);  // covers (180, 90) to (220, 110)
        menu = engine::Menu::create({item});
        // The depth puts the menu in front of the screen node, so the menu gets the first chance
        // to claim a touch.
        scene->addChild(menu, 5);
    }
    // Touches are delivered while a frame runs, so a step follows each phase and the menu has
    // handled the press before the release arrives.
    void tap(Vec2 at) {
        touch(TouchPhase::Began, at);
        step();
        touch(TouchPhase::Ended, at);
        step();
    }
    engine::Scene* scene = nullptr;
    engine::MenuItemImage* item = nullptr;
    engine::Menu* menu = nullptr;
    // Holds the senders in the order of activation, so a test can check which item fired as well
    // as how often. The pointers are compared and not owned.
    std::vector<engine::MenuItemImage*> activated;
    std::size_t screenGot = 0;
};

TEST_F(MenuTest, ATouchOnAnEnabledItemIsClaimedShowsTheSelectedPictureAndActivatesOnRelease) {
    // The point lies one unit inside the lower-right corner of the item, which spans x 180 to 220
    // and y 90 to 110.
    touch(TouchPhase::Began, {219, 91});
    step();
    EXPECT_TRUE(item->selectedImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    EXPECT_TRUE(activated.empty()) << "not before the touch ends";
    touch(TouchPhase::Ended, {219, 91});
    step();
    EXPECT_EQ(activated, std::vector<engine::MenuItemImage*>{item});
    EXPECT_TRUE(item->normalImage()->isVisible());
    EXPECT_FALSE(item->selectedImage()->isVisible());
    EXPECT_EQ(screenGot, 0u) << "a claimed touch reaches no other listener";
}

TEST_F(MenuTest, TheItemsEdgesCountAndScaleWidensThem) {
    struct Case {
        Vec2 at;
        float scale;
        bool hits;
        const char* why;
    };
    const Case cases[] = {{{180, 90}, 1, true, "lower-left corner"}, {{220, 110}, 1, true, "upper-right corner"}, {{221, 100}, 1, false, "just right"}, {{235, 100}, 1, false, "outside"}, {{235, 100}, 2, true, "inside when doubled"}};
    for (const Case& c : cases) {
        activated.clear();
        // The rows share one item, so scale and record are set anew for each. The item grows about
        // its centre (200, 100): doubled it spans x 160 to 240 and y 80 to 120, which turns (235,
        // 100) from a miss into a hit.
        item->setScale(c.scale);
        tap(c.at);
        EXPECT_EQ(activated.size(), c.hits ? 1u : 0u) << c.why;
    }
}

TEST_F(MenuTest, ATouchThatEndsOffTheItemDoesNotActivateIt) {
    touch(TouchPhase::Began, {200, 100});
    step();
    // Leaving the item ends its selected look but not the claim: the menu owns the touch until its
    // end, so the release must not reach the screen either.
    touch(TouchPhase::Moved, {400, 400});
    step();
    EXPECT_FALSE(item->selectedImage()->isVisible()) << "moved off: back to normal";
    touch(TouchPhase::Ended, {400, 400});
    step();
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(screenGot, 0u) << "still claimed by the menu";
}

TEST_F(MenuTest, DisabledItemsAndMenusLeaveTheTouchToOthers) {
    item->setEnabled(false);
    tap({200, 100});
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(screenGot, 2u) << "began and ended reached the screen";

    // The item is enabled again before the menu is disabled, so one cause at a time explains the
    // missing activation. screenGot is a running total that grows by 2 per tap: 2, 4, 6.
    item->setEnabled(true);
    menu->setEnabled(false);
    tap({200, 100});
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(screenGot, 4u);

    menu->setEnabled(true);
    item->setVisible(false);
    tap({200, 100});
    EXPECT_TRUE(activated.empty()) << "an invisible item is not touchable";
    EXPECT_EQ(screenGot, 6u);
}

TEST_F(MenuTest, AMenuThatLeavesAndComesBackListensAgain) {
    // Removal gives up the scene's reference, so the test holds its own while the menu has no
    // parent. The release at the end balances it.
    menu->retain();
    menu->removeFromParent();
    // The menu's listener goes when the menu leaves the scene, so coming back has to register it
    // again. The tap below fails if it does not.
    EXPECT_EQ(director()->eventDispatcher()->listenerCount(), 1u) << "only the screen's";
    scene->addChild(menu);
    tap({200, 100});
    EXPECT_EQ(activated.size(), 1u);
    menu->release();
}

// The game may take a button away while a finger is still on it (a screen swaps its menu
// items); the rest of that touch must neither reach the gone item nor activate anything.
TEST_F(MenuTest, AnItemRemovedWhileItsTouchIsHeldIsLetGo) {
    touch(TouchPhase::Began, {200, 100});
    step();
    item->removeFromParent();
    // Draining removes the pool's reference too, so the item is destroyed before the next touch
    // phase arrives. The fixture's item pointer must not be used from here on.
    engine::AutoreleasePool::drain();  // the menu held the only reference
    touch(TouchPhase::Moved, {201, 101});
    step();
    touch(TouchPhase::Ended, {201, 101});
    step();
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(screenGot, 0u) << "the touch stays the menu's";

    engine::MenuItemImage* next = engine::MenuItemImage::create("play.png", "", [this](engine::MenuItemImage* sender) {
        activated.push_back(sender);
    });
    next->setPosition(200, 100);
    menu->addItem(next);
    // A full tap on a new item shows that the held touch was closed properly; a menu still busy
    // with the old touch would not take this one.
    tap({200, 100});
    EXPECT_EQ(activated, std::vector<engine::MenuItemImage*>{next}) << "the menu tracks touches again";
}

// A touch that ends while a message box holds the touches never reports its end; the menu
// must not wait for it for ever.
TEST_F(MenuTest, ATouchThatEndsUnderAMessageBoxDoesNotJamTheMenu) {
    touch(TouchPhase::Began, {200, 100}, 1);
    step();
    engine::showMessageBox("text", "title");
    touch(TouchPhase::Ended, {200, 100}, 1);
    step();
    // The box has to go before the second touch, as it takes the touches while it is showing. The
    // end of touch 1 is lost by then.
    engine::dismissMessageBox();
    EXPECT_TRUE(activated.empty()) << "the box took the end of the touch";
    // The second press carries 2 where the first carried 1, so it cannot pass for a continuation
    // of the lost touch. The menu must drop the stale one to accept it.
    touch(TouchPhase::Began, {200, 100}, 2);
    step();
    touch(TouchPhase::Ended, {200, 100}, 2);
    step();
    EXPECT_EQ(activated, std::vector<engine::MenuItemImage*>{item});
}
