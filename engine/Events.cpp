#include "Events.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <utility>

#include "Director.h"
#include "InputObserver.h"
#include "MessageBox.h"
#include "Node.h"
#include "Scene.h"

namespace engine {

// ---- Touch -------------------------------------------------------------------------------

Touch::Touch(int id, Vec2 viewLocation) : id_(id), view_(viewLocation), previousView_(viewLocation), startView_(viewLocation) {}

Vec2 Touch::location() const { return Director::getInstance()->convertToGL(view_); }

void Touch::moveTo(Vec2 viewLocation) {
    previousView_ = view_;
    view_ = viewLocation;
}

// ---- Listeners ---------------------------------------------------------------------------

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerAcceleration* EventListenerAcceleration::create(Callback callback) {
    auto* listener = new EventListenerAcceleration();
    listener->onAcceleration = std::move(callback);
    listener->autorelease();
    return listener;
}

// ---- EventDispatcher ---------------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "addEventListenerWithSceneGraphPriority needs a listener and its node");
    assert((!listener || !listener->registered_) && "the listener is registered already; create one per node");
    if (!listener || !node || listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = node;
    listeners_.emplace_back(listener);
}

// A listener's callbacks may hold references whose release reaches back in here, so the
// list is settled before anything is released.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->get() != listener) continue;
        const Ref<EventListener> dying = std::move(*it);
        listeners_.erase(it);
        dying->registered_ = false;
        dying->node_ = nullptr;
        return;
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<Ref<EventListener>> dying;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if ((*it)->node_ == node) {
            (*it)->registered_ = false;
            (*it)->node_ = nullptr;
            dying.push_back(std::move(*it));
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::queueTouches(TouchPhase phase, const std::vector<TouchInput>& touches) {
    for (const TouchInput& touch : touches) {
        InputEvent seen;
        seen.kind = InputEvent::Kind::Touch;
        seen.phase = phase;
        seen.id = touch.id;
        seen.view = touch.viewLocation;
        notifyInput(seen);
    }
    Queued q;
    q.isTouch = true;
    q.phase = phase;
    q.touches = touches;
    queue_.push_back(std::move(q));
}

void EventDispatcher::queueAcceleration(const Acceleration& reading) {
    InputEvent seen;
    seen.kind = InputEvent::Kind::Acceleration;
    seen.x = reading.x;
    seen.y = reading.y;
    seen.z = reading.z;
    notifyInput(seen);
    Queued q;
    q.isTouch = false;
    q.phase = TouchPhase::Began;
    q.reading = reading;
    queue_.push_back(std::move(q));
}

// Whatever a handler queues while this runs waits for the next frame.
void EventDispatcher::deliverQueued() {
    std::vector<Queued> queue;
    queue.swap(queue_);
    for (const Queued& q : queue) {
        if (q.isTouch) dispatchTouches(q.phase, q.touches);
        else
            dispatchAcceleration(q.reading);
    }
    // The buffer serves the next frame's input (a tilt reading every frame), unless a handler
    // has queued some already.
    if (queue_.empty()) {
        queue.clear();
        queue_.swap(queue);
    }
}

void EventDispatcher::clear() {
    std::vector<Ref<EventListener>> dying;
    dying.swap(listeners_);
    for (const auto& l : dying) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    queue_.clear();
    active_.clear();
    claims_.clear();
}

bool EventDispatcher::isTouchActive(const Touch* touch) const {
    return std::any_of(active_.begin(), active_.end(), [&](const Ref<Touch>& t) { return t.get() == touch; });
}

namespace {
EventListenerTouchOneByOne* asOneByOne(EventListener* l) {
    return l->kind() == EventListener::Kind::TouchOneByOne ? static_cast<EventListenerTouchOneByOne*>(l) : nullptr;
}
EventListenerTouchAllAtOnce* asAllAtOnce(EventListener* l) {
    return l->kind() == EventListener::Kind::TouchAllAtOnce ? static_cast<EventListenerTouchAllAtOnce*>(l) : nullptr;
}

bool isLive(const EventListener* l) { return l->isEnabled() && l->node() && l->node()->isRunning(); }

// Draw order over the running scene: children below zero, the node, the other children.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, long>& order, long& next) {
    const auto& children = node->children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) numberInDrawOrder(children[i], order, next);
    const auto found = order.find(node);
    if (found != order.end()) found->second = next;
    ++next;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}
}  // namespace

// Front-most first; listeners of one node keep the order they were added in. A running node
// outside the shown scene (not reachable from it) comes last. `wanted` keeps only the listeners
// of one kind (sorting then keeping gives the same list). Listeners all on one node need no
// walk of the tree: the hunt's accelerometer reading, every frame, is the common case.
std::vector<EventListener*> EventDispatcher::sortedLive(bool (*wanted)(const EventListener*)) const {
    std::vector<EventListener*> live;
    bool oneNode = true;
    for (const auto& l : listeners_) {
        if (!l->registered_ || !l->node_ || !l->node_->isRunning()) continue;
        if (wanted && !wanted(l.get())) continue;
        if (!live.empty() && live.front()->node_ != l->node_) oneNode = false;
        live.push_back(l.get());
    }
    if (oneNode) return live;
    std::unordered_map<const Node*, long> order;
    for (const EventListener* l : live) order.emplace(l->node_, -1);
    if (Scene* scene = Director::getInstance()->runningScene()) {
        long next = 0;
        numberInDrawOrder(scene, order, next);
    }
    std::stable_sort(live.begin(), live.end(),
                     [&](const EventListener* a, const EventListener* b) { return order[a->node_] > order[b->node_]; });
    return live;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchInput>& inputs) {
    std::vector<Ref<Touch>> touches;
    for (const TouchInput& in : inputs) {
        const auto active = std::find_if(active_.begin(), active_.end(), [&](const Ref<Touch>& t) { return t->id() == in.id; });
        if (phase == TouchPhase::Began) {
            // A finger the platform reports again without an end starts afresh.
            if (active != active_.end()) active_.erase(active);
            std::erase_if(claims_, [&](const auto& claim) { return claim.first == in.id; });
            Ref<Touch> touch = Ref<Touch>::adopt(new Touch(in.id, in.viewLocation));
            if (enabled_ && !isMessageBoxShowing()) active_.push_back(touch);
            else
                continue;  // a touch that begins while input is off is not followed at all
            touches.push_back(std::move(touch));
        } else {
            if (active == active_.end()) continue;  // it began while input was off
            (*active)->moveTo(in.viewLocation);
            touches.push_back(*active);
        }
    }
    if (touches.empty()) return;

    // A box that is up is modal, as the platform's own boxes are: the game hears nothing. A
    // touch held from before it still follows the finger, so once the box is gone its next
    // phase arrives where the finger really is.
    if (enabled_ && !isMessageBoxShowing()) {
        Event event;
        std::vector<Ref<EventListener>> listeners;
        for (EventListener* l : sortedLive()) listeners.emplace_back(l);
        const auto stillLive = [](const Ref<EventListener>& l) { return l->registered_ && isLive(l.get()); };

        std::vector<Touch*> unclaimed;
        for (const Ref<Touch>& touch : touches) {
            if (phase == TouchPhase::Began) {
                bool claimed = false;
                for (const Ref<EventListener>& l : listeners) {
                    auto* one = asOneByOne(l.get());
                    if (!one || !one->onTouchBegan || !stillLive(l)) continue;
                    const Ref<Node> keepAlive(one->node_);
                    if (one->onTouchBegan(touch.get(), &event)) {
                        claims_.emplace_back(touch->id(), l);
                        claimed = true;
                        break;
                    }
                }
                if (!claimed) unclaimed.push_back(touch.get());
                continue;
            }
            const auto claim =
                std::find_if(claims_.begin(), claims_.end(), [&](const auto& c) { return c.first == touch->id(); });
            if (claim == claims_.end()) {
                unclaimed.push_back(touch.get());
                continue;
            }
            // A claimed touch goes to its claimer only; nowhere while that one is off or gone.
            const Ref<EventListener> owner = claim->second;
            auto* one = asOneByOne(owner.get());
            if (!one || !stillLive(owner)) continue;
            const Ref<Node> keepAlive(one->node_);
            if (phase == TouchPhase::Moved && one->onTouchMoved) one->onTouchMoved(touch.get(), &event);
            if (phase == TouchPhase::Ended && one->onTouchEnded) one->onTouchEnded(touch.get(), &event);
            if (phase == TouchPhase::Cancelled && one->onTouchCancelled) one->onTouchCancelled(touch.get(), &event);
        }

        if (!unclaimed.empty()) {
            for (const Ref<EventListener>& l : listeners) {
                auto* all = asAllAtOnce(l.get());
                if (!all || !stillLive(l)) continue;
                const EventListenerTouchAllAtOnce::Callback* callback = nullptr;
                switch (phase) {
                    case TouchPhase::Began: callback = &all->onTouchesBegan; break;
                    case TouchPhase::Moved: callback = &all->onTouchesMoved; break;
                    case TouchPhase::Ended: callback = &all->onTouchesEnded; break;
                    case TouchPhase::Cancelled: callback = &all->onTouchesCancelled; break;
                }
                if (!callback || !*callback) continue;
                const Ref<Node> keepAlive(all->node_);
                (*callback)(unclaimed, &event);
            }
        }
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const Ref<Touch>& touch : touches) {
            std::erase_if(active_, [&](const Ref<Touch>& t) { return t.get() == touch.get(); });
            std::erase_if(claims_, [&](const auto& claim) { return claim.first == touch->id(); });
        }
    }
}

void EventDispatcher::dispatchAcceleration(const Acceleration& reading) {
    if (!enabled_ || !Device::isAccelerometerEnabled()) return;
    Event event;
    std::vector<Ref<EventListener>> listeners;
    const auto isAcceleration = [](const EventListener* l) { return l->kind() == EventListener::Kind::Acceleration; };
    for (EventListener* l : sortedLive(isAcceleration)) listeners.emplace_back(l);
    for (const Ref<EventListener>& l : listeners) {
        auto* accel = static_cast<EventListenerAcceleration*>(l.get());  // sorted by kind above
        if (!accel->onAcceleration || !accel->registered_ || !isLive(accel)) continue;
        const Ref<Node> keepAlive(accel->node_);
        Acceleration copy = reading;
        accel->onAcceleration(&copy, &event);
    }
}

// ---- Device ------------------------------------------------------------------------------

namespace {
bool g_accelerometerOn = false;
}  // namespace

void Device::setAccelerometerEnabled(bool enabled) { g_accelerometerOn = enabled; }
bool Device::isAccelerometerEnabled() { return g_accelerometerOn; }

}  // namespace engine
