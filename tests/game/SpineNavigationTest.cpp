// SceneManager and the application hooks in-process: what the director is asked to do.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "game/app/GameApplication.h"
#include "game/app/GameValues.h"
#include "game/app/SceneManager.h"
#include "game/screens/ChooseGun.h"
#include "game/screens/MainMenu.h"
#include "tests/game/SpineFixture.h"

namespace {

using spine::RecordingImages;
using spine::SpineTest;

// The tests call `SceneManager` and `GameApplication` directly and look at what the fixture's
// director and texture cache hold afterwards. A scene change is only queued by the call and takes
// effect in the next `step()`, so checks placed before and after a step see different screens.
// Tests about textures call `recordImages()` first, so that real pictures enter the cache and a
// purge can be seen by what is gone from it. The fixture resets the engine, store and shared
// values before each test.
class SpineNavigation : public SpineTest {};

TEST_F(SpineNavigation, TheFirstSceneRunsAndLaterOnesReplaceItAtTheNextFrame) {
    engine::Director* director = engine::Director::getInstance();
    SceneManager::OnMainMenu();
    step();
    ASSERT_NE(running<MainMenu>(), nullptr);
    EXPECT_EQ(director->runningScene()->childCount(), 1u) << "the screen is the scene's only child";

    SceneManager::OnChooseGun();
    EXPECT_NE(running<MainMenu>(), nullptr) << "code after the call still runs on the old screen";
    step();
    EXPECT_NE(running<ChooseGun>(), nullptr);
    // This switch is a plain replacement, done within one frame, unlike the one to `RingAlert`
    // below.
    EXPECT_FALSE(director->isInTransition());
}

TEST_F(SpineNavigation, TheResultScreenSlidesInFromTheLeftOverHalfASecond) {
    engine::Director* director = engine::Director::getInstance();
    SceneManager::OnChooseGun();
    step();
    SceneManager::OnRingAlert();
    step();
    ASSERT_TRUE(director->isInTransition());
    // `runningScreen()` looks through a `TransitionMoveInL` to its incoming scene, so it names the
    // new screen both during the slide and after it.
    ASSERT_NE(runningScreen(), nullptr);
    EXPECT_EQ(std::string(runningScreen()->typeName()), "RingAlert");
    // The incoming scene starts one window width to the left and arrives after 30 frames.
    engine::Scene* incoming = director->runningScene();
    EXPECT_EQ(incoming->position(), engine::Vec2(-1024, 0));
    step(15);
    // Midway only the bounds are checked, which leaves the exact course of the movement open.
    EXPECT_GT(incoming->position().x, -1024);
    EXPECT_LT(incoming->position().x, 0);
    // 15 + 14 = 29 frames leave the slide running and the 30th ends it: 30 / 60 s = 0.5 s. The
    // step that started the transition does not count, as the scene still stood at -1024 after it.
    step(14);
    EXPECT_TRUE(director->isInTransition());
    step();
    EXPECT_FALSE(director->isInTransition());
    EXPECT_EQ(incoming->position(), engine::Vec2(0, 0));
    EXPECT_EQ(std::string(runningScreen()->typeName()), "RingAlert");
}

TEST_F(SpineNavigation, OperationsWithoutAScreenLeaveTheRunningSceneAlone) {
    engine::Director* director = engine::Director::getInstance();
    SceneManager::OnMainMenu();
    step();
    engine::Scene* menuScene = director->runningScene();
    SceneManager::go(nullptr);
    SceneManager::OnScreen2();
    SceneManager::OnScreen3();
    SceneManager::OnScreen12();
    SceneManager::OnScreen21();
    // Checked before the step, because a queued scene would be taken up by it. The pointer
    // comparison after the step then shows that the same scene object is running, not a rebuilt
    // main menu.
    EXPECT_FALSE(director->hasPendingScene());
    step();
    EXPECT_EQ(director->runningScene(), menuScene);
}

// A purge drops every texture nothing uses; a texture the new screen needs is decoded again
// only when a purge came before the screen was built.
TEST_F(SpineNavigation, SwitchesPurgeAfterBuildingTheNewScreenAndSomeAlsoBefore) {
    struct Case {
        const char* name;
        void (*from)();    // the running screen
        const char* kept;  // a picture of the running screen
        void (*open)();
        const char* used;   // a picture the new screen loads and the running one does not
        bool decodedAgain;  // `used` was preloaded: decoded again only if a purge came before the build
    };
    const char* menuPicture = "Tittle_1_1-ipad.png";
    const char* gunPicture = "BG_Shop_1_1-ipad.jpg";
    // `OnScreen1` and `OnScreen22` start from the same screen and are checked with the same
    // picture, yet only the second decodes it again. The difference is therefore the purge before
    // the build, not what the screens load.
    const Case cases[] = {
        {"OnMainMenu", SceneManager::OnChooseGun, gunPicture, SceneManager::OnMainMenu, menuPicture, false},
        {"OnChooseGun", SceneManager::OnMainMenu, menuPicture, SceneManager::OnChooseGun, gunPicture, false},
        {"OnScreen1", SceneManager::OnChooseGun, gunPicture, SceneManager::OnScreen1, "BG_Play_Are_1_1-ipad.jpg", false},
        {"OnScreen22", SceneManager::OnChooseGun, gunPicture, SceneManager::OnScreen22, "BG_Play_Are_1_1-ipad.jpg", true},
        {"OnRingAlert", SceneManager::OnChooseGun, gunPicture, SceneManager::OnRingAlert, "Clock_1_1-ipad.png", true},
    };
    const char* stale = "i_BG_Splash_1_1-hd.jpg";  // no screen on this window loads it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1024, 768);
        // Installed after `start()`, which resets the engine to its null backends. The reference
        // is good for this case only, since the next `recordImages()` replaces `images`.
        RecordingImages& decoded = recordImages();
        // Set after `start()`, whose `ResetSharedValues()` would undo it.
        LevelNo = 1;
        c.from();
        step();
        engine::TextureCache* cache = engine::Director::getInstance()->textureCache();
        // Nothing but the cache uses these two textures yet, so a purge at this point would drop
        // both.
        ASSERT_NE(cache->addImage(c.used), nullptr);
        ASSERT_NE(cache->addImage(stale), nullptr);
        // Forgets the decodes of the first screen and the preloading, so that `count` sees only
        // what `open` causes.
        decoded.decoded.clear();

        c.open();
        // A purge before the build drops the preloaded picture and the new screen decodes it once
        // more, giving 1. Without it the build finds the picture in the cache, giving 0, and the
        // later purge spares it because the new screen now uses it. The missing `stale` shows that
        // a purge did run in either case.
        EXPECT_EQ(decoded.count(c.used), c.decodedAgain ? 1 : 0);
        EXPECT_TRUE(cache->contains(c.used));
        EXPECT_FALSE(cache->contains(stale));
        // No frame has run since `open`, so the old screen is still alive and holds its pictures
        // through the purge.
        EXPECT_TRUE(cache->contains(c.kept)) << "the running screen keeps its own";
        step();
    }
}

TEST_F(SpineNavigation, OnScreen3ToOnScreen21OnlyPurgeAndOnScreen2DoesNothing) {
    // The decoder is needed for its effect on the cache: without one there is no picture for
    // `addImage` to keep.
    recordImages();
    SceneManager::OnMainMenu();
    step();
    engine::Director* director = engine::Director::getInstance();
    engine::TextureCache* cache = director->textureCache();
    const char* stale = "i_BG_Splash_1_1-hd.jpg";
    ASSERT_NE(cache->addImage(stale), nullptr);
    SceneManager::OnScreen2();
    EXPECT_TRUE(cache->contains(stale));
    void (*const purgeOnly[])() = {
        SceneManager::OnScreen3,
        SceneManager::OnScreen4,
        SceneManager::OnScreen5,
        SceneManager::OnScreen6,
        SceneManager::OnScreen7,
        SceneManager::OnScreen8,
        SceneManager::OnScreen9,
        SceneManager::OnScreen10,
        SceneManager::OnScreen11,
        SceneManager::OnScreen12,
        SceneManager::OnScreen13,
        SceneManager::OnScreen14,
        SceneManager::OnScreen15,
        SceneManager::OnScreen16,
        SceneManager::OnScreen17,
        SceneManager::OnScreen18,
        SceneManager::OnScreen19,
        SceneManager::OnScreen20,
        SceneManager::OnScreen21,
    };
    for (std::size_t i = 0; i < std::size(purgeOnly); ++i) {
        // The array starts at `OnScreen3`, so index 0 is reported as 3 and index 18 as 21. The
        // entries have to stay in order for the names to be right.
        SCOPED_TRACE("OnScreen" + std::to_string(i + 3));
        // Loaded again on every turn, because the previous purge dropped it. Otherwise the check
        // below would pass without any purge.
        ASSERT_NE(cache->addImage(stale), nullptr);
        purgeOnly[i]();
        EXPECT_FALSE(cache->contains(stale));
        EXPECT_TRUE(cache->contains("BG_Splash_1_1-ipad.jpg"));
        EXPECT_FALSE(director->hasPendingScene());
    }
}

TEST_F(SpineNavigation, LaunchSetsUpTheDirectorAndOpensTheMainMenu) {
    engine::Director* director = engine::Director::getInstance();
    // Both settings are first given values the launch must change, so the checks below cannot pass
    // on defaults.
    director->setDisplayStats(true);
    director->setAnimationInterval(0.5);
    GameApplication app;
    ASSERT_EQ(engine::Application::getInstance(), &app);
    app.initGLContextAttrs();
    const engine::GLContextAttrs attrs = engine::Application::glContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);

    engine::GLView* view = director->openGLView();
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(director->openGLView(), view) << "an existing view is used as it is";
    EXPECT_FALSE(director->isDisplayStats());
    // This is the double nearest to 1/60 and the comparison is exact, so an interval computed in
    // `float` and then widened would fail.
    EXPECT_EQ(director->animationInterval(), 0.016666666666666666);
    step();
    EXPECT_NE(running<MainMenu>(), nullptr);

    // Background stops the frames; foreground starts them again.
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
}

TEST_F(SpineNavigation, LaunchWithoutAViewCreatesOneNamedMyGame) {
    engine::Director* director = engine::Director::getInstance();
    // `SetUp` has already installed a view, so it is removed to make the launch create its own,
    // which takes the default frame size set next.
    director->setOpenGLView(nullptr);
    engine::GLView::setDefaultFrameSize(engine::Size(960, 640));
    GameApplication app;
    app.applicationDidFinishLaunching();
    ASSERT_NE(director->openGLView(), nullptr);
    EXPECT_EQ(director->openGLView()->name(), "My Game");
    // The new view is 960x640, the one size that gives class 4 in the launch tests' table, so the
    // default frame size did reach the device check.
    EXPECT_EQ(deviceCheck, 4);
}

}  // namespace
