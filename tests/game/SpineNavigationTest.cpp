// SceneManager and the application hooks in-process: what the director is asked to do.

#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/app/GameApplication.h"
#include "game/app/GameValues.h"
#include "game/app/SceneManager.h"
#include "game/screens/ChooseGun.h"
#include "game/screens/MainMenu.h"
#include "tests/game/SpineFixture.h"

namespace {

using spine::SpineTest;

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
    EXPECT_FALSE(director->isInTransition());
}

TEST_F(SpineNavigation, TheResultScreenSlidesInFromTheLeftOverHalfASecond) {
    engine::Director* director = engine::Director::getInstance();
    SceneManager::OnChooseGun();
    step();
    SceneManager::OnRingAlert();
    step();
    ASSERT_TRUE(director->isInTransition());
    ASSERT_NE(runningScreen(), nullptr);
    EXPECT_EQ(std::string(runningScreen()->typeName()), "RingAlert");
    // The incoming scene starts one window width to the left and arrives after 30 frames.
    engine::Scene* incoming = director->runningScene();
    EXPECT_EQ(incoming->position(), engine::Vec2(-1024, 0));
    step(15);
    EXPECT_GT(incoming->position().x, -1024);
    EXPECT_LT(incoming->position().x, 0);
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
    EXPECT_FALSE(director->hasPendingScene());
    step();
    EXPECT_EQ(director->runningScene(), menuScene);
}

TEST_F(SpineNavigation, LaunchSetsUpTheDirectorAndOpensTheMainMenu) {
    engine::Director* director = engine::Director::getInstance();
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
    director->setOpenGLView(nullptr);
    engine::GLView::setDefaultFrameSize(engine::Size(960, 640));
    GameApplication app;
    app.applicationDidFinishLaunching();
    ASSERT_NE(director->openGLView(), nullptr);
    EXPECT_EQ(director->openGLView()->name(), "My Game");
    EXPECT_EQ(deviceCheck, 4);
}

}  // namespace
