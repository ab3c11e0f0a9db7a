// Per-node timers: drift-free intervals, rescheduling, callbacks that change the timers,
// the frame a timer starts counting in, and timers of nodes outside the running scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "tests/support/EngineFixture.h"

using SchedulerTest = engine_test::SceneFixture;

TEST_F(SchedulerTest, AOneSecondTimerFires1201TimesIn1201SecondsOfFrames) {
    int fired = 0;
    std::vector<int> firstFrames;
    int frame = 0;
    node->schedule(
        "clock", [&](float) {
            ++fired;
            if (firstFrames.size() < 3) firstFrames.push_back(frame);
        },
        1.0f);
    // 72060 frames at 60 per second are 1201 seconds. Rounding errors that added up over so many
    // frames would change the total, and the first three frame numbers show an early slip.
    for (frame = 1; frame <= 72060; ++frame) step();
    EXPECT_EQ(fired, 1201);
    EXPECT_EQ(firstFrames, (std::vector<int>{60, 120, 180})) << "every 60 frames, no drift";
}

TEST_F(SchedulerTest, IntervalsDelaysAndOnceTimersFireOnTheirFrame) {
    struct Case {
        float interval, delay;
        bool once;
        std::vector<int> frames;  // of the first 200 frames
        const char* why;
    };
    // Delay and interval add up for the first call: 0.5 s + 1.0 s is frame 90, and one interval
    // later is frame 150.
    const Case cases[] = {
        {0, 0, false, {1, 2, 3}, "interval 0: every frame"},
        {0.5f, 0, false, {30, 60, 90}, "every half second"},
        {1.0f, 0.5f, false, {90, 150}, "first after delay + interval"},
        {0.25f, 0, true, {15}, "once, after a quarter second"},
        {0, 0, true, {1}, "once, at once: the next frame"},
    };
    for (const Case& c : cases) {
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        std::vector<int> frames;
        int frame = 0;
        // scheduleOnce has a single time, so the interval column serves as its wait and the delay
        // column is not read for those rows.
        if (c.once)
            n->scheduleOnce(
                "t", [&](float) { frames.push_back(frame); }, c.interval);
        else
            n->schedule(
                "t", [&](float) { frames.push_back(frame); }, c.interval, c.delay);
        for (frame = 1; frame <= 200; ++frame) step();
        // Compares just as many calls as the row lists. Taking the smaller size matters: growing a
        // short list would pad it with zeros instead of showing the missing calls.
        frames.resize(std::min(frames.size(), c.frames.size()));
        EXPECT_EQ(frames, c.frames) << c.why;
        if (c.once) {
            EXPECT_FALSE(n->isScheduled("t")) << c.why;
        }
        // Cancels the repeating timer before the row ends, because its callback refers to the
        // local frames and frame variables.
        n->removeFromParent();
    }
}

// Measured frame times (the desktop host) rarely divide an interval; the part of a frame past
// the interval counts towards the next one, and float sums that fall a hair short still fire.
TEST_F(SchedulerTest, FramesThatDoNotDivideTheIntervalKeepTheRemainder) {
    std::vector<int> frames;
    int frame = 0;
    node->schedule(
        "t", [&](float) { frames.push_back(frame); }, 0.1f);
    // Three frames make 0.12 s, so the timer fires on frame 3 and carries 0.02 s over. Two more
    // frames reach 0.10 s again on frame 5. Dropping the remainder would give frames 3, 6, 9 and
    // so on.
    for (frame = 1; frame <= 25; ++frame) director()->mainLoop(0.04f);  // 1.0 s
    EXPECT_EQ(frames, (std::vector<int>{3, 5, 8, 10, 13, 15, 18, 20, 23, 25}));
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyKeepsItsAccumulatedTime) {
    int repeating = 0, once = 0;
    node->schedule(
        "every", [&](float) { ++repeating; }, 1.0f);
    node->scheduleOnce(
        "once", [&](float) { ++once; }, 1.0f);
    step(45);  // 0.75 s waited
    node->schedule(
        "every", [&](float) { repeating += 100; }, 1.0f);
    node->scheduleOnce(
        "once", [&](float) { once += 100; }, 1.0f);
    // Brings the total to 59 frames, one short of the second. Starting over at the rescheduling
    // would put the calls at frame 105 instead of 60.
    step(14);
    EXPECT_EQ(repeating + once, 0);
    step(1);  // 1.0 s since the first scheduling, not since the second
    EXPECT_EQ(repeating, 1) << "the first callback stays";
    EXPECT_EQ(once, 1);

    node->scheduleOnce(
        "late", [&](float) { once += 10; }, 1.0f);
    step(30);
    // Half a second has already passed, more than the new wait of 0.25 s, so the timer is due in
    // the next frame. The first callback is the one kept, hence 1 + 10 = 11.
    node->scheduleOnce(
        "late", [&](float) {}, 0.25f);  // new deadline, time so far kept: due now
    step(1);
    EXPECT_EQ(once, 11);
}

TEST_F(SchedulerTest, CallbacksMayScheduleAndUnscheduleAnythingThemselvesIncluded) {
    std::vector<std::string> fired;
    node->schedule("a", [&](float) {
        fired.push_back("a");
        // Unscheduling before scheduling the same key makes a new timer with the new callback.
        // Without it, the key would still be pending and the old callback would stay.
        node->unschedule("a");
        node->unschedule("b");                                      // later in this frame
        node->schedule("c", [&](float) { fired.push_back("c"); });  // counts next frame
        node->scheduleOnce(
            "a", [&](float) { fired.push_back("a2"); }, 0);  // itself, afresh
    });
    node->schedule("b", [&](float) { fired.push_back("b"); });
    step();
    // Timer b was due in this same frame, but a ran first and cancelled it, so a removal has to
    // take effect in the middle of an update.
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    step();
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "c", "a2"})) << "new timers fire in the order scheduled";
    step();
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "c", "a2", "c"}));
}

TEST_F(SchedulerTest, AOnceTimerMayScheduleItsOwnKeyAgain) {
    int fired = 0;
    std::function<void(float)> again = [&](float) {
        // The key must already be free when the callback runs, otherwise this call would count as
        // rescheduling a pending timer.
        if (++fired < 3) node->scheduleOnce("wave", again, 0.5f);
    };
    node->scheduleOnce("wave", again, 0.5f);
    // Three waits of half a second are exactly 90 frames, with the third call on the last one.
    step(90);
    EXPECT_EQ(fired, 3);
}

TEST_F(SchedulerTest, TimersFireInTheOrderTheyWereScheduled) {
    std::string order;
    engine::Node* other = engine::Node::create();
    scene->addChild(other);
    other->schedule("x", [&](float) { order += "1"; });
    node->schedule("y", [&](float) { order += "2"; });
    other->schedule("z", [&](float) { order += "3"; });
    // The second scheduling neither moves y behind z nor swaps in its callback, so the result has
    // no "!" in it.
    node->schedule(
        "y", [&](float) { order += "!"; }, 0);  // keeps its place
    step();
    EXPECT_EQ(order, "123");
}

TEST_F(SchedulerTest, ATimerScheduledDuringAFrameStartsCountingInTheNextOne) {
    std::vector<float> steps;
    // Scheduled from the input step of a frame: not in that frame's update.
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) {
        node->schedule("late", [&](float dt) { steps.push_back(dt); });
    };
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    touch(engine::TouchPhase::Began, {5, 5});
    // Input is handled before the timers are updated within a frame, so the new timer exists when
    // this frame's update runs and has to be passed over.
    step();
    EXPECT_TRUE(steps.empty());
    step();
    ASSERT_EQ(steps.size(), 1u);
    // The first call receives one frame's time, not the two frames that have run since the touch.
    EXPECT_FLOAT_EQ(steps[0], kFrame);
}

TEST_F(SchedulerTest, TimersOfANodeOutsideTheSceneWaitAndCleanupCancelsThem) {
    int fired = 0;
    engine::Node* outside = engine::Node::create();
    outside->retain();
    outside->schedule(
        "t", [&](float) { ++fired; }, 0.5f);
    step(60);
    EXPECT_EQ(fired, 0) << "not in the running scene";
    scene->addChild(outside);
    // Thirty frames make the 0.5 s interval. Had the 60 frames outside the scene counted, the
    // timer would have fired at once.
    step(29);
    EXPECT_EQ(fired, 0) << "waited time does not count";
    step(1);
    EXPECT_EQ(fired, 1);
    outside->removeFromParent();  // with cleanup
    EXPECT_FALSE(outside->isScheduled("t"));
    // Adding the node back does not revive the timer: cleanup removed it for good, so the count
    // stays at 1.
    scene->addChild(outside);
    step(60);
    EXPECT_EQ(fired, 1);
    outside->release();
}


TEST_F(SchedulerTest, ANodeRemovedInsideItsOwnTimerSurvivesTheCall) {
    int gone = 0;
    engine::Node* doomed = engine_test::WatchedNode::create(&gone);
    scene->addChild(doomed);
    engine::AutoreleasePool::drain();  // the scene holds the only reference
    // Starts at -1 so that the 0 expected later also proves that the callback ran.
    int goneInside = -1;
    doomed->schedule("t", [&, doomed](float) {
        doomed->removeFromParent();
        goneInside = gone;
        // Writes to the node after its parent has let go of it, so something must hold a reference
        // for as long as the callback runs.
        doomed->setPosition(1, 1);
    });
    step();
    EXPECT_EQ(goneInside, 0) << "kept alive until the callback returns";
    EXPECT_EQ(gone, 1) << "and released right after";
    // What remains is the fixture's own node.
    EXPECT_EQ(scene->childCount(), 1u);
    EXPECT_EQ(director()->scheduler()->timerCount(), 0u);
}

TEST(SchedulerAlone, UpdatesOutsideAFrameEachCountOnce) {
    engine::Scheduler scheduler;
    engine::Node* target = engine::Node::create();
    int fired = 0;
    scheduler.schedule(
        target, "t", [&](float) { ++fired; }, 0.1f, engine::Scheduler::kRepeatForever, 0, false);
    // No frame begins between these updates, yet each must add its 1/60 s. Sixty of them are one
    // second, or ten intervals of six updates. Treating them all as one frame would leave the
    // timer waiting.
    for (int i = 0; i < 60; ++i) scheduler.update(1.0f / 60);
    EXPECT_EQ(fired, 10);
    // The timer goes before the drain below destroys its target, which nothing in this test
    // retained.
    scheduler.unscheduleAllForTarget(target);
    EXPECT_EQ(scheduler.timerCount(), 0u);
    engine::AutoreleasePool::drain();
}
