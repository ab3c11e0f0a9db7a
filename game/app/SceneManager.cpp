#include "game/app/SceneManager.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/hunt/Screen1.h"
#include "game/hunt/Screen22.h"
#include "game/screens/ChooseGun.h"
#include "game/screens/MainMenu.h"
#include "game/screens/RingAlert.h"

namespace {

// Drops every cached texture that no live object uses. The running scene still holds its
// own, so a purge right before a switch frees only what earlier screens left behind.
void PurgeUnusedTextures() { engine::Director::getInstance()->textureCache()->removeUnusedTextures(); }

}  // namespace

void SceneManager::go(engine::Layer* screen) {
    PurgeUnusedTextures();
    // A screen that could not be built leaves the running scene as it is: no caller has a
    // failure path, and an empty scene would leave the player with nothing to press.
    if (!screen) return;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director* director = engine::Director::getInstance();
    if (director->runningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

void SceneManager::OnMainMenu() { go(MainMenu::create()); }
void SceneManager::OnChooseGun() { go(ChooseGun::create()); }
void SceneManager::OnScreen1() { go(Screen1::create()); }
void SceneManager::OnScreen2() {}
void SceneManager::OnScreen3() { PurgeUnusedTextures(); }
void SceneManager::OnScreen4() { PurgeUnusedTextures(); }
void SceneManager::OnScreen5() { PurgeUnusedTextures(); }
void SceneManager::OnScreen6() { PurgeUnusedTextures(); }
void SceneManager::OnScreen7() { PurgeUnusedTextures(); }
void SceneManager::OnScreen8() { PurgeUnusedTextures(); }
void SceneManager::OnScreen9() { PurgeUnusedTextures(); }
void SceneManager::OnScreen10() { PurgeUnusedTextures(); }
void SceneManager::OnScreen11() { PurgeUnusedTextures(); }
void SceneManager::OnScreen12() { PurgeUnusedTextures(); }
void SceneManager::OnScreen13() { PurgeUnusedTextures(); }
void SceneManager::OnScreen14() { PurgeUnusedTextures(); }
void SceneManager::OnScreen15() { PurgeUnusedTextures(); }
void SceneManager::OnScreen16() { PurgeUnusedTextures(); }
void SceneManager::OnScreen17() { PurgeUnusedTextures(); }
void SceneManager::OnScreen18() { PurgeUnusedTextures(); }
void SceneManager::OnScreen19() { PurgeUnusedTextures(); }
void SceneManager::OnScreen20() { PurgeUnusedTextures(); }
void SceneManager::OnScreen21() { PurgeUnusedTextures(); }

void SceneManager::OnScreen22() {
    PurgeUnusedTextures();
    go(Screen22::create());
}

void SceneManager::OnRingAlert() {
    PurgeUnusedTextures();
    engine::Scene* scene = RingAlert::scene();
    // The scene builder returns an empty scene when the result screen cannot be built.
    if (!scene || !scene->screen()) return;
    engine::Director::getInstance()->replaceScene(engine::TransitionMoveInL::create(0.5f, scene));
}
