// Touch and accelerometer delivery: all-at-once and one-by-one listeners, front-most order,
// claims, switching listeners and input off, message boxes and the device switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Layer.h"
#include "engine/MessageBox.h"
#include "engine/Node.h"
#include "tests/support/EngineFixture.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {

// Writes "<name> <phase> <id>@<x>,<y>" for every touch it gets.
struct Recorder {
    std::vector<std::string> lines;
    // One line per touch, even when several arrive in one event. The casts cut the coordinates to
    // whole numbers, so expected lines hold no decimals.
    void note(const std::string& name, const char* phase, const std::vector<engine::Touch*>& touches) {
        for (engine::Touch* t : touches)
            lines.push_back(name + " " + phase + " " + std::to_string(t->id()) + "@" +
                            std::to_string(static_cast<int>(t->location().x)) + "," +
                            std::to_string(static_cast<int>(t->location().y)));
    }
    // The handlers copy the name but keep a raw pointer to this recorder, so it must outlive the
    // delivery of events to the listener.
    engine::EventListenerTouchAllAtOnce* allAtOnce(const std::string& name) {
        auto* l = engine::EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this, name](const auto& t, engine::Event*) { note(name, "began", t); };
        l->onTouchesMoved = [this, name](const auto& t, engine::Event*) { note(name, "moved", t); };
        l->onTouchesEnded = [this, name](const auto& t, engine::Event*) { note(name, "ended", t); };
        l->onTouchesCancelled = [this, name](const auto& t, engine::Event*) { note(name, "cancelled", t); };
        return l;
    }
    // Claims touches that begin left of `claimLeftOf`.
    engine::EventListenerTouchOneByOne* oneByOne(const std::string& name, float claimLeftOf) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        // The return value is the claim: true makes this listener follow the touch and keeps it
        // from the all-at-once listeners, false lets it go on to them. The began line is written
        // either way.
        l->onTouchBegan = [this, name, claimLeftOf](engine::Touch* t, engine::Event*) {
            note(name, "began", {t});
            return t->location().x < claimLeftOf;
        };
        l->onTouchMoved = [this, name](engine::Touch* t, engine::Event*) { note(name, "moved", {t}); };
        l->onTouchEnded = [this, name](engine::Touch* t, engine::Event*) { note(name, "ended", {t}); };
        return l;
    }
};

}  // namespace

class EventsTest : public engine_test::SceneFixture {
protected:
    void listen(engine::EventListener* l, engine::Node* n) {
        director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    Recorder rec;
};

TEST_F(EventsTest, AllAtOnceListenersGetEveryTouchOfAnEventInGlCoordinates) {
    listen(rec.allAtOnce("L"), node);
    engine::EventDispatcher* events = director()->eventDispatcher();
    // Queued positions count y from the top of a 768-high view, while listeners get it from the
    // bottom: an input y of 748 is recorded as 20.
    events->queueTouches(TouchPhase::Began, {{1, {10, 768 - 20}}, {2, {30, 768 - 40}}});
    step();
    // Two events queued in one frame keep their order and stay separate, so the move is heard
    // before the end.
    events->queueTouches(TouchPhase::Moved, {{2, {35, 768 - 45}}});
    events->queueTouches(TouchPhase::Ended, {{1, {10, 768 - 20}}, {2, {35, 768 - 45}}});
    step();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"L began 1@10,20", "L began 2@30,40", "L moved 2@35,45",
                                                   "L ended 1@10,20", "L ended 2@35,45"}));
}

TEST_F(EventsTest, TheFrontMostNodeHearsFirst) {
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    engine::Node* underA = engine::Node::create();
    engine::Node* onB = engine::Node::create();
    scene->addChild(b, 1);
    scene->addChild(a, 0);
    // A negative order puts the child beneath its parent in drawing, so it hears the touch after
    // its parent.
    a->addChild(underA, -1);
    b->addChild(onB);
    // Registered in an order unlike the drawing: draw order is underA, a, b, onB.
    listen(rec.allAtOnce("a"), a);
    listen(rec.allAtOnce("onB"), onB);
    listen(rec.allAtOnce("underA"), underA);
    listen(rec.allAtOnce("b"), b);
    touch(TouchPhase::Began, {1, 1});
    step();
    // Exactly the reverse of the draw order. With all-at-once listeners no one claims the touch,
    // so it reaches all four.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"onB began 1@1,1", "b began 1@1,1", "a began 1@1,1",
                                                   "underA began 1@1,1"}));
}

TEST_F(EventsTest, AClaimedTouchReachesOnlyItsClaimer) {
    engine::Node* front = engine::Node::create();
    scene->addChild(front, 10);
    listen(rec.allAtOnce("front"), front);
    listen(rec.oneByOne("menu", 100), node);  // behind, but one-by-one listeners see a touch first

    engine::EventDispatcher* events = director()->eventDispatcher();
    // Touch 1 at x = 50 lies left of 100 and is claimed by "menu"; touch 2 at x = 500 is declined.
    // The same event is thus split between the two listeners.
    events->queueTouches(TouchPhase::Began, {{1, {50, 768 - 5}}, {2, {500, 768 - 5}}});
    step();
    events->queueTouches(TouchPhase::Moved, {{1, {60, 768 - 5}}, {2, {510, 768 - 5}}});
    events->queueTouches(TouchPhase::Ended, {{1, {60, 768 - 5}}, {2, {510, 768 - 5}}});
    step();
    // The claim outlasts the began phase: "front" hears nothing of touch 1 in later events, and
    // "menu" nothing more of touch 2. Within each event the one-by-one listener comes first.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{
                             "menu began 1@50,5", "menu began 2@500,5", "front began 2@500,5",  // 2 is not claimed
                             "menu moved 1@60,5", "front moved 2@510,5", "menu ended 1@60,5", "front ended 2@510,5"}));
}

// Switching a single listener off does not stop the dispatcher from following the touch, so its
// later phases arrive although this listener missed the beginning. The move to 6,6 is lost, not
// delivered late.
TEST_F(EventsTest, ASwitchedOffListenerGetsNothingAndLaterPhasesReachItOnceOnAgain) {
    auto* l = rec.allAtOnce("L");
    listen(l, node);
    l->setEnabled(false);
    touch(TouchPhase::Began, {5, 5});
    step();
    touch(TouchPhase::Moved, {6, 6});
    step();
    EXPECT_TRUE(rec.lines.empty());
    l->setEnabled(true);
    touch(TouchPhase::Moved, {7, 7});
    touch(TouchPhase::Ended, {7, 7});
    step();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"L moved 1@7,7", "L ended 1@7,7"}));
}

TEST_F(EventsTest, ListenersWorkOnlyWhileTheirNodeRunsAndGoWithIt) {
    engine::Node* outside = engine::Node::create();
    // The node has no parent yet, and without this reference it would be destroyed when the step
    // drains the pool.
    outside->retain();
    listen(rec.allAtOnce("outside"), outside);
    touch(TouchPhase::Began, {1, 1});
    step();
    EXPECT_TRUE(rec.lines.empty());
    scene->addChild(outside);
    // Touch 1 began while the node was outside the scene, yet its end is delivered now that the
    // node is running.
    touch(TouchPhase::Ended, {1, 1});
    step();
    EXPECT_EQ(rec.lines, std::vector<std::string>{"outside ended 1@1,1"});

    EXPECT_EQ(director()->eventDispatcher()->listenerCount(), 1u);
    outside->removeFromParent();  // cleanup drops its listeners
    EXPECT_EQ(director()->eventDispatcher()->listenerCount(), 0u);

    listen(rec.allAtOnce("again"), outside);
    // The last reference, as the node is out of the scene and the pool was drained by the steps
    // above. The listener was added to a node without a parent, so here it is destruction and not
    // removal that drops it.
    outside->release();  // destroyed: its listeners go too
    EXPECT_EQ(director()->eventDispatcher()->listenerCount(), 0u);
}

TEST_F(EventsTest, InputOffAndMessageBoxesHoldBackTouches) {
    listen(rec.allAtOnce("L"), node);
    int readings = 0;
    listen(engine::EventListenerAcceleration::create([&](engine::Acceleration*, engine::Event*) { ++readings; }), node);
    // Switched on so that the zero readings below come from input being off and not from the
    // device.
    engine::Device::setAccelerometerEnabled(true);

    director()->eventDispatcher()->setEnabled(false);
    touch(TouchPhase::Began, {1, 1});
    tilt(0.1, 0.2);
    step();
    // The touch and the reading sent before this are gone: switching input back on does not replay
    // them.
    director()->eventDispatcher()->setEnabled(true);
    touch(TouchPhase::Ended, {1, 1}, 1);  // began while input was off: never followed
    step();
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(readings, 0);

    touch(TouchPhase::Began, {4, 4}, 4);  // held from before the box
    step();
    rec.lines.clear();
    engine::showMessageBox("text", "title");
    touch(TouchPhase::Began, {2, 2}, 2);
    // Touch 4 was already followed when the box opened, but its move is held back like the new
    // touch 2.
    touch(TouchPhase::Moved, {5, 5}, 4);
    tilt(0.1, 0.2);
    step();
    EXPECT_TRUE(rec.lines.empty()) << "the box takes the touches";
    EXPECT_EQ(readings, 1) << "but readings still flow";
    engine::dismissMessageBox();
    touch(TouchPhase::Began, {3, 3}, 3);
    touch(TouchPhase::Moved, {6, 6}, 4);
    step();
    // Touch 4 is still followed once the box is gone, unlike a touch that begins while input is
    // off. Its move to 5,5 is not made up.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"L began 3@3,3", "L moved 4@6,6"}));
}

// Two switches must both be on for a reading to arrive: the layer's own subscription and the
// device's accelerometer.
TEST_F(EventsTest, ReadingsArriveOnlyWhileTheDeviceAccelerometerIsOn) {
    struct Screen : engine::Layer {
        std::vector<double> xs;
        void onAcceleration(engine::Acceleration* a, engine::Event*) override { xs.push_back(a->x); }
    };
    auto* screen = new Screen();
    screen->init();
    screen->autorelease();
    scene->addChild(screen);
    screen->setAccelerometerEnabled(true);
    EXPECT_TRUE(screen->isAccelerometerEnabled());

    // Lost, because the layer listens but the device is still off.
    tilt(0.1, 0);
    step();
    engine::Device::setAccelerometerEnabled(true);
    tilt(0.2, 0);
    // Two readings in one frame are both delivered, in order, and not merged into the latest.
    tilt(0.3, 0);
    step();
    screen->setAccelerometerEnabled(false);
    // Lost for the opposite reason: the device is on but the layer has unsubscribed.
    tilt(0.4, 0);
    step();
    EXPECT_EQ(screen->xs, (std::vector<double>{0.2, 0.3}));

    screen->setAccelerometerEnabled(true);
    // Keeps the layer alive past its removal, so that its flag can still be read.
    screen->retain();
    screen->removeFromParent();
    EXPECT_FALSE(screen->isAccelerometerEnabled()) << "cleanup drops the subscription";
    screen->release();
}
