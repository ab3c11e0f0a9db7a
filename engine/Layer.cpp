/*
 * Gives a node the window's size and forwards touch and accelerometer events to its handler
 * methods, which do nothing here. Input arrives only after registerTouchHandlers or
 * setAccelerometerEnabled has registered a listener with the director's dispatcher.
 */
#include "Layer.h"

#include "Director.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    Node::init();
    setAnchorPoint(Vec2(0, 0));
    // Read once, so a later change of the window size is not followed here.
    setContentSize(Director::getInstance()->winSize());
    return true;
}

void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}

// Each call registers a new listener that the layer does not remember; the caller needs the
// returned pointer to disable or remove it. The callbacks hold a plain this, so the listener must
// not be called after the layer is gone.
EventListenerTouchAllAtOnce* Layer::registerTouchHandlers() {
    EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesBegan(touches, event);
    };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesMoved(touches, event);
    };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesEnded(touches, event);
    };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesCancelled(touches, event);
    };
    Director::getInstance()->eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return listener;
}

void Layer::setAccelerometerEnabled(bool enabled) {
    // Without this check a second enable would register another listener and lose track of the
    // first.
    if (enabled == isAccelerometerEnabled()) return;
    EventDispatcher* events = Director::getInstance()->eventDispatcher();
    if (!enabled) {
        EventListenerAcceleration* listener = accelListener_;
        // Forgotten before removal, so the member does not name a listener the dispatcher has
        // released.
        accelListener_ = nullptr;
        events->removeEventListener(listener);
        return;
    }
    accelListener_ = EventListenerAcceleration::create(
        [this](Acceleration* reading, Event* event) { onAcceleration(reading, event); });
    events->addEventListenerWithSceneGraphPriority(accelListener_, this);
}

void Layer::cleanup() {
    Node::cleanup();  // the dispatcher has dropped the subscription with the node's listeners
    accelListener_ = nullptr;
}

}  // namespace engine
