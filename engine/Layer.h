#pragma once
// A full-window node for a screen: anchored at the origin, content size the window's. It
// offers overridable touch and accelerometer handlers; a screen binds its listeners to them.

#include <vector>

#include "Events.h"
#include "Node.h"
#include "ScreenControls.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();  // autoreleased
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    // What this screen's controls are and what kind of screen it is (ScreenControls.h), for a
    // host that presses them for the player. Adds to `out`; a layer that says nothing leaves it.
    virtual void describeControls(ScreenControls& out) const { (void)out; }

    // Creates an all-at-once touch listener whose began, moved, ended and cancelled callbacks
    // call this layer's handlers, and registers it at scene-graph priority for this layer. The
    // dispatcher holds it; retain it to keep using the pointer after the layer is cleaned up.
    EventListenerTouchAllAtOnce* registerTouchHandlers();

    // Turns the layer's own accelerometer subscription on (a listener bound to
    // `onAcceleration`, registered at scene-graph priority) or off. Independent of any
    // listener the screen registers itself.
    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return accelListener_ != nullptr; }

    void cleanup() override;  // also drops the accelerometer subscription

protected:
    Layer() = default;

private:
    EventListenerAcceleration* accelListener_ = nullptr;
};

}  // namespace engine
