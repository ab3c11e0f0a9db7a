// Firing, hits and reloading in the levelled hunt, in-process.

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/hunt/Screen1.h"
#include "tests/game/HuntTestFixture.h"

using engine::Vec2;

namespace {

class HuntFiringTest : public hunt_test::HuntTest {
protected:
    void SetUp() override {
        HuntTest::SetUp();
        begin();
    }
    // Level 1 in a `width` x `height` window, running, with a full magazine.
    void begin(float width = 1024, float height = 768) {
        if (hunt) start(width, height);
        GunNo = 2;
        FireDelay = 0.3f;
        store->setInt("CCC_Bullet1", 15);
        hunt = open<Screen1>(1);
        stepSeconds(1.2);
        // Keep the water to the sharks a test puts there.
        hunt->unschedule("AddFishesLeft");
        hunt->unschedule("AddFishesRight");
        clearCaptured();
    }

    // Puts `fish` where its 5 x 5 test box sits in the middle of the hit zone. Set before a
    // touch is queued, it holds when the touch is handled (input comes before the actions).
    void putOnZone(engine::Sprite* fish, Vec2 offset = {}) {
        const Vec2 zone = hunt->HitBox->position();
        fish->setPosition(hunt->Background->convertToNodeSpace(Vec2(zone.x - 2.5f, zone.y - 2.5f) + offset));
    }
    void putAway(engine::Sprite* fish) { fish->setPosition(0, 100); }

    // A phase-two wave from the left: a kind-1 shark, then a kind-2 shark.
    void addTwoSharks() {
        const int saved = hunt->TimeLeft;
        hunt->TimeLeft = hunt->PhaseTwoTime - 1;
        hunt->AddFishesLeft();
        hunt->unschedule("AddFishesRight");
        hunt->TimeLeft = saved;
    }

    void fire() { tap(hunt->ShootButton->position()); }
    void waitOutLock() { stepSeconds(FireDelay + 0.05); }
    int bullets() { return engine::store().getInt("CCC_Bullet1"); }
    int childrenAtDepth4() const {
        int n = 0;
        for (const engine::Node* child : hunt->children())
            if (child->localZOrder() == 4) ++n;
        return n;
    }

    Screen1* hunt = nullptr;
};

}  // namespace

TEST_F(HuntFiringTest, TheLastBulletMissesAndTheEmptyGunClicks) {
    store->setInt("CCC_Bullet1", 1);
    putAway(hunt->Fishes[0]);
    fire();
    EXPECT_EQ(bullets(), 0);
    EXPECT_EQ(BulletVal, 0);
    EXPECT_TRUE(loggedLine("Bullet Value: 0"));
    EXPECT_EQ(effects(), (std::vector<std::string>{"snipershot.mp3", "Empty GUN.mp3"}));
    EXPECT_FALSE(loggedLine("Capture   !!!!"));
    EXPECT_EQ(childrenAtDepth4(), 0);
    EXPECT_FALSE(hunt->TouchListener->isEnabled());
    EXPECT_GT(hunt->ScopeSight->numberOfRunningActions(), 0u);
    for (const engine::Sprite* icon : hunt->BulletList) EXPECT_FALSE(icon->isVisible());
}

TEST_F(HuntFiringTest, TheLastBulletHitsAndTheGunStaysQuiet) {
    store->setInt("CCC_Bullet1", 1);
    engine::Sprite* fish = hunt->Fishes[0];
    putOnZone(fish);
    touchDown(hunt->ShootButton->position());
    step();
    EXPECT_EQ(effects(), std::vector<std::string>{"snipershot.mp3"});
    EXPECT_EQ(Hunt, 1);
    EXPECT_TRUE(loggedLine("Capture   !!!!"));
    EXPECT_EQ(bullets(), 0);
    // Blood and the falling bullet, both on the hit zone at depth 4.
    ASSERT_EQ(childrenAtDepth4(), 2);
    const Vec2 zone = hunt->HitBox->position();
    for (const engine::Node* child : hunt->children()) {
        if (child->localZOrder() == 4) {
            EXPECT_EQ(child->position(), zone);
        }
    }
    stepSeconds(0.15);
    EXPECT_EQ(childrenAtDepth4(), 1);  // the blood is gone after 0.1 s
    stepSeconds(0.9);
    EXPECT_EQ(childrenAtDepth4(), 0);  // the bullet after 1 s
}

TEST_F(HuntFiringTest, TheScopeKicksAndTheBulletFallsByTheWindowsScale) {
    struct Case {
        float w, h;
    };
    for (const Case c : {Case{1024, 768}, Case{1024, 1536}}) {
        begin(c.w, c.h);
        const float sx = hunt->ScaleX, sy = hunt->ScaleY;
        putOnZone(hunt->Fishes[0]);
        touchDown(hunt->ShootButton->position());
        step();
        const engine::Node* bullet = nullptr;
        for (const engine::Node* child : hunt->children())
            if (child->localZOrder() == 4 && static_cast<const engine::Sprite*>(child)->file() == "Built_1_1-ipad.png")
                bullet = child;
        ASSERT_NE(bullet, nullptr);
        step(6);  // the kick's peak after 0.1 s
        EXPECT_NEAR(hunt->ScopeSight->scaleX(), sx * 1.03, 1e-4) << c.h;
        EXPECT_NEAR(hunt->ScopeSight->scaleY(), sy * 1.03, 1e-4) << c.h;
        step(53);
        EXPECT_NEAR(bullet->position().y, c.h / 2 - sy * 250 * 59.0 / 60, 0.5) << c.h;
        EXPECT_EQ(bullet->position().x, c.w / 2) << c.h;
        EXPECT_NEAR(bullet->rotation(), 180 * 59.0 / 60, 0.5) << c.h;
        EXPECT_FLOAT_EQ(hunt->ScopeSight->scaleY(), sy) << c.h;
    }
}

TEST_F(HuntFiringTest, TheShotTestsAFiveByFiveScaledBoxAboveRightOfTheShark) {
    // A window twice as tall as wide a scale: ScaleX 1, ScaleY 2, so the box is 5 wide and
    // 10 tall, and Background maps its points to the window exactly.
    struct Case {
        const char* where;
        float dx, dy;  // from the zone's edge or middle, as `where` says
        bool hit;
    };
    const Case cases[] = {
        {"left of the zone", -5.0f, 0, true},  // the box's right edge touches the zone
        {"left of the zone", -5.25f, 0, false},
        {"right edge", 0, 0, true},  // the box's left edge touches the zone
        {"right edge", 0.25f, 0, false},
        {"below the zone", 0, -10.0f, true},  // the box's top touches the zone
        {"below the zone", 0, -10.5f, false},
        {"top edge", 0, 0, true},
        {"top edge", 0, 0.5f, false},
        {"lower-left corner", -5.0f, -10.0f, true},
        {"hidden, in the middle", 0, 0, true},  // a shark still waiting at its edge counts
    };
    for (const Case& c : cases) {
        begin(1024, 1536);
        ASSERT_FLOAT_EQ(hunt->ScaleY, 2.0f);
        const engine::Rect zone = hunt->HitBox->boundingBox();
        const std::string where = c.where;
        Vec2 at(zone.midX(), zone.midY());
        if (where == "left of the zone" || where == "lower-left corner") at.x = zone.minX();
        if (where == "right edge") at.x = zone.maxX();
        if (where == "below the zone" || where == "lower-left corner") at.y = zone.minY();
        if (where == "top edge") at.y = zone.maxY();
        at = at + Vec2(c.dx, c.dy);
        engine::Sprite* fish = hunt->Fishes[0];
        fish->setPosition(hunt->Background->convertToNodeSpace(at));
        ASSERT_EQ(hunt->Background->convertToWorldSpace(fish->position()), at) << where;
        fish->setVisible(where != "hidden, in the middle");
        touchDown(hunt->ShootButton->position());
        step();
        EXPECT_EQ(Hunt, c.hit ? 1 : 0) << where << " " << c.dx << "," << c.dy;
        EXPECT_EQ(loggedLine("Capture   !!!!"), c.hit) << where << " " << c.dx << "," << c.dy;
    }
}

TEST_F(HuntFiringTest, AnEmptyMagazineOnlyClicksAndOnlyOnTheFireButton) {
    for (int magazine : {0, -2}) {
        store->setInt("CCC_Bullet1", magazine);
        step();
        clearCaptured();
        fire();
        EXPECT_EQ(effects(), std::vector<std::string>{"Empty GUN.mp3"}) << magazine;
        EXPECT_EQ(storeWrites(), 0u) << magazine;
        EXPECT_TRUE(hunt->TouchListener->isEnabled()) << magazine;
        EXPECT_EQ(hunt->ScopeSight->numberOfRunningActions(), 0u) << magazine;
        clearCaptured();
        tap(Vec2(512, 500));  // the water
        EXPECT_TRUE(effects().empty()) << magazine;
    }
}

TEST_F(HuntFiringTest, GunOneHasItsOwnSound) {
    GunNo = 1;
    fire();
    EXPECT_EQ(effects(), std::vector<std::string>{"GunSound.mp3"});
}

TEST_F(HuntFiringTest, OfTwoSharksUnderTheZoneTheOlderIsHit) {
    addTwoSharks();
    ASSERT_EQ(hunt->Fishes.size(), 3u);
    engine::Sprite* older = hunt->Fishes[1];
    engine::Sprite* newer = hunt->Fishes[2];
    putAway(hunt->Fishes[0]);
    putOnZone(older);
    putOnZone(newer, Vec2(3, 3));
    touchDown(hunt->ShootButton->position());
    step();
    EXPECT_EQ(Hunt, 1);
    EXPECT_EQ(newer->tag(), 2);
    EXPECT_EQ(newer->numberOfRunningActions(), 2u);  // its animation and its swim only
    EXPECT_EQ(childrenAtDepth4(), 2);
}

TEST_F(HuntFiringTest, AKindTwoSharkNeedsTwoShots) {
    addTwoSharks();
    engine::Sprite* big = hunt->Fishes[2];
    ASSERT_EQ(big->tag(), 2);
    putAway(hunt->Fishes[0]);
    putAway(hunt->Fishes[1]);
    putOnZone(big);
    fire();
    EXPECT_EQ(big->tag(), 3);
    EXPECT_EQ(Hunt, 0);
    EXPECT_TRUE(loggedLine("Capture   !!!!"));
    waitOutLock();
    // Shot again while it still blinks.
    ASSERT_GT(big->numberOfRunningActions(), 2u);
    putOnZone(big);
    fire();
    EXPECT_EQ(Hunt, 1);
}

TEST_F(HuntFiringTest, AKilledSharkLeavesFishesButFlickersToTheEnd) {
    engine::Ref<engine::Sprite> fish(hunt->Fishes[0]);
    putOnZone(fish.get());
    fire();
    stepSeconds(0.32);
    EXPECT_TRUE(hunt->Fishes.empty());
    EXPECT_EQ(fish->parent(), hunt->Background);
    stepSeconds(0.28);
    EXPECT_GT(fish->opacity(), 140);  // back up to 155 once
    EXPECT_EQ(fish->parent(), hunt->Background);
    // A dropped shark cannot be hit again.
    waitOutLock();
    putOnZone(fish.get());
    fire();
    EXPECT_EQ(Hunt, 1);
}

TEST_F(HuntFiringTest, TheBulletBoxReloadsOnlyAtFiveOrFewer) {
    struct Case {
        int bullets;
        int after;
        bool sound;
    };
    const Case cases[] = {{6, 6, false}, {15, 15, false}, {5, 15, true}, {1, 15, true}, {0, 15, true}};
    for (const Case& c : cases) {
        store->setInt("CCC_Bullet1", c.bullets);
        step();  // the frame's refresh reads the magazine
        clearCaptured();
        tap(hunt->BulletBox->position());
        EXPECT_EQ(bullets(), c.after) << c.bullets;
        EXPECT_EQ(played("Reload Gun.mp3"), c.sound) << c.bullets;
        EXPECT_TRUE(hunt->TouchListener->isEnabled()) << "a reload does not lock";
    }
}

TEST_F(HuntFiringTest, ATouchOnBothAreasWithFiveBulletsReloadsThenFires) {
    hunt->BulletBox->setPosition(hunt->ShootButton->position());
    store->setInt("CCC_Bullet1", 5);
    step();
    clearCaptured();
    touchDown(hunt->ShootButton->position());
    step();
    EXPECT_EQ(bullets(), 14);
    // Log the touch, reload, read the refilled magazine, then fire from it.
    EXPECT_EQ(capture.timeline, (std::vector<std::string>{"log:X=925.000000 ,Y=75.000000", "effect:Reload Gun.mp3",
                                                          "store:CCC_Bullet1", "store:CCC_Bullet1",
                                                          "log:Bullet Value: 14", "effect:snipershot.mp3"}));
}

TEST_F(HuntFiringTest, TouchesDuringTheFireLockAreNotDelivered) {
    FireDelay = 0.8f;
    store->setInt("CCC_Bullet1", 3);
    fire();
    EXPECT_EQ(bullets(), 2);
    clearCaptured();
    stepSeconds(0.5);
    tap(hunt->BulletBox->position());
    tap(hunt->ShootButton->position());
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(bullets(), 2);
    stepSeconds(0.3);
    tap(hunt->BulletBox->position());
    EXPECT_EQ(bullets(), 15);
}

TEST_F(HuntFiringTest, AMissStillCostsKicksAndLocks) {
    putAway(hunt->Fishes[0]);
    fire();
    EXPECT_EQ(bullets(), 14);
    EXPECT_EQ(childrenAtDepth4(), 0);
    EXPECT_FALSE(hunt->TouchListener->isEnabled());
    stepSeconds(0.05);
    EXPECT_GT(hunt->ScopeSight->scaleX(), 1.0f);
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(hunt->ScopeSight->scaleX(), 1.0f);
    EXPECT_TRUE(hunt->TouchListener->isEnabled());
}

TEST_F(HuntFiringTest, TheDisplayFollowsTheMagazineAndTheCount) {
    store->setInt("CCC_Bullet1", 7);
    Hunt = 3;
    step();
    for (const engine::Sprite* icon : hunt->BulletList) EXPECT_EQ(icon->isVisible(), icon->tag() <= 7) << icon->tag();
    EXPECT_EQ(hunt->TargetLabel->string(), "3/6");
    // A value outside the magazine leaves the icons as they are.
    store->setInt("CCC_Bullet1", 40);
    step();
    for (const engine::Sprite* icon : hunt->BulletList) EXPECT_EQ(icon->isVisible(), icon->tag() <= 7);
}

TEST_F(HuntFiringTest, ASharkWoundedAsItFadesOutStillLeavesWhenItsSwimEnds) {
    addTwoSharks();
    engine::Ref<engine::Sprite> big(hunt->Fishes[2]);
    putAway(hunt->Fishes[0]);
    putAway(hunt->Fishes[1]);
    int frames = 0;
    while (!(big->isVisible() && big->opacity() < 255) && frames < 12 * 60) {
        step();
        ++frames;
    }
    ASSERT_LT(big->opacity(), 255) << "the swim's fade-out has begun";
    putOnZone(big.get());
    touchDown(hunt->ShootButton->position());
    step();
    ASSERT_EQ(big->tag(), 3);
    // The blink outlasts the 0.4 s fade-out and would leave the shark at full opacity.
    stepSeconds(0.5);
    EXPECT_GT(big->opacity(), 9);
    for (const engine::Sprite* fish : hunt->Fishes) EXPECT_NE(fish, big.get()) << "gone from Fishes";
    EXPECT_EQ(big->parent(), hunt->Background) << "still blinking";
    stepSeconds(0.8);
    EXPECT_EQ(big->parent(), nullptr);
    EXPECT_TRUE(hunt->DroppedFishes.empty());
}
