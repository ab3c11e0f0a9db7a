/*
 * Builds autoreleased scenes sized to the director's window, and transitions that just carry an
 * incoming scene and a duration for the director to play.
 */
#include "Scene.h"

#include "Director.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    Node::init();
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::getInstance()->winSize());
    return true;
}

TransitionMoveInL* TransitionMoveInL::create(float durationSeconds, Scene* incoming) {
    auto* transition = new TransitionMoveInL();
    transition->init();
    transition->duration_ = durationSeconds > 0 ? durationSeconds : 0;
    // Retained here, so the incoming scene survives the pool's release.
    transition->incoming_ = Ref<Scene>(incoming);
    transition->autorelease();
    return transition;
}

}  // namespace engine
