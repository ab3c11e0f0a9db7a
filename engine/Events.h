#pragma once
// Touch and accelerometer input.
//
// The platform queues input with `EventDispatcher::queueTouches` / `queueAcceleration`; the
// director delivers the queue at the start of the next frame. Listeners are tied to a node
// and work only while it is in the running scene, front-most node first (the reverse of draw
// order); each can be switched on and off. Menus' one-by-one listeners see a touch that begins
// before any all-at-once listener, and a touch one of them claims reaches no other listener.
// Nothing is delivered while input is off (a scene transition runs) or a message box is up.

#include <cstdint>
#include <functional>
#include <vector>

#include "Geometry.h"
#include "Ref.h"

namespace engine {

class Node;

// One finger. Locations: `locationInView` has its origin at the window's top left (as the
// platform reports it), `location` is the same point in GL coordinates (origin bottom left).
class Touch : public RefCounted {
public:
    Touch(int id, Vec2 viewLocation);
    int id() const { return id_; }
    Vec2 locationInView() const { return view_; }
    Vec2 previousLocationInView() const { return previousView_; }
    Vec2 startLocationInView() const { return startView_; }
    Vec2 location() const;  // GL coordinates
    void moveTo(Vec2 viewLocation);

private:
    int id_;
    Vec2 view_, previousView_, startView_;
};

class Event {
public:
    virtual ~Event() = default;
};

struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;  // seconds
};

class EventListener : public RefCounted {
public:
    enum class Kind {
        TouchAllAtOnce,
        TouchOneByOne,
        Acceleration,
    };
    Kind kind() const { return kind_; }  // which of the three it is, without a cast
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* node() const { return node_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}
    friend class EventDispatcher;
    const Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;  // not retained; the dispatcher drops the listener with its node
};

// Gets every touch of an event at once.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();  // autoreleased
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

// Sees touches one at a time; returning true from `onTouchBegan` claims the touch, whose
// later phases then come to this listener only.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();  // autoreleased
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved, onTouchEnded, onTouchCancelled;
};

class EventListenerAcceleration : public EventListener {
public:
    using Callback = std::function<void(Acceleration*, Event*)>;
    static EventListenerAcceleration* create(Callback callback);  // autoreleased
    EventListenerAcceleration() : EventListener(Kind::Acceleration) {}
    Callback onAcceleration;
};

enum class TouchPhase {
    Began,
    Moved,
    Ended,
    Cancelled,
};

struct TouchInput {
    int id = 0;
    Vec2 viewLocation;  // window pixels, origin top left
};

class EventDispatcher {
public:
    // Registers `listener` (retained) for `node`, ordered by the node's place in the scene.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    std::size_t listenerCount() const { return listeners_.size(); }

    // Input is off while false (the director turns it off during transitions).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Queued by the platform; delivered by `deliverQueued` at the start of the next frame.
    void queueTouches(TouchPhase phase, const std::vector<TouchInput>& touches);
    void queueAcceleration(const Acceleration& reading);
    void deliverQueued();
    void clear();  // forgets listeners, queue and touches (tests, shutdown)

    // True from the touch's `began` until its end or cancel was dispatched, whether or not a
    // listener heard it (an end that comes while a message box is up reaches no one).
    bool isTouchActive(const Touch* touch) const;

private:
    struct Queued {
        bool isTouch;
        TouchPhase phase;
        std::vector<TouchInput> touches;
        Acceleration reading;
    };
    void dispatchTouches(TouchPhase phase, const std::vector<TouchInput>& touches);
    void dispatchAcceleration(const Acceleration& reading);
    // Front-most first, running nodes only; `wanted` (when given) keeps one kind of listener.
    std::vector<EventListener*> sortedLive(bool (*wanted)(const EventListener*) = nullptr) const;

    std::vector<Ref<EventListener>> listeners_;
    std::vector<Queued> queue_;
    std::vector<Ref<Touch>> active_;                          // touches between began and ended
    std::vector<std::pair<int, Ref<EventListener>>> claims_;  // touch id -> claiming listener
    bool enabled_ = true;
};

// The device's accelerometer. While it is off no readings are delivered.
class Device {
public:
    static void setAccelerometerEnabled(bool enabled);
    static bool isAccelerometerEnabled();
};

}  // namespace engine
