// Actions: start values, interpolation, leftover time through sequences and repeats, instant
// actions, frame animation, and when an action starts advancing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "tests/support/EngineFixture.h"

using engine::Vec2;

using ActionTest = engine_test::SceneFixture;

// Each action lasts one second and frames are 1/60 s, so 30 frames reach the halfway value and 30
// more the end.
TEST_F(ActionTest, IntervalActionsInterpolateFromTheValuesAtTheirStart) {
    struct Case {
        const char* why;
        std::function<void(engine::Node*)> before;  // the state when the action starts
        std::function<engine::Action*()> make;      // one second long
        std::function<float(engine::Node*)> read;
        // What `read` must return after 30 and after 60 frames.
        float half, end;
    };
    // Where two axes matter, `read` packs them into one number. The move from (10, 0) to (30, 8)
    // is at (20, 4) halfway, read as 20 + 1000 * 4 = 4020. The per-axis scale from (1, 2) to (3,
    // 0) is at (2, 1), read as 21. Rotation is not wrapped: 350 turned by 40 passes 370 and ends
    // at 390.
    const Case cases[] = {
        {"move to", [](engine::Node* n) { n->setPosition(10, 0); }, [] { return engine::MoveTo::create(1, {30, 8}); },
         [](engine::Node* n) { return n->position().x + 1000 * n->position().y; }, 20 + 4000, 30 + 8000},
        {"scale to, uniform", [](engine::Node* n) { n->setScale(2); }, [] { return engine::ScaleTo::create(1, 4); },
         [](engine::Node* n) { return n->scaleX() * 10 + n->scaleY(); }, 33, 44},
        {"scale to, per axis", [](engine::Node* n) { n->setScale(1, 2); },
         [] { return engine::ScaleTo::create(1, 3, 0); }, [](engine::Node* n) { return n->scaleX() * 10 + n->scaleY(); },
         21, 30},
        {"rotate by", [](engine::Node* n) { n->setRotation(350); }, [] { return engine::RotateBy::create(1, 40); },
         [](engine::Node* n) { return n->rotation(); }, 370, 390},
        {"fade to, rounded (127.5 -> 128)", [](engine::Node* n) { n->setOpacity(0); }, [] { return engine::FadeTo::create(1, 255); },
         [](engine::Node* n) { return static_cast<float>(n->opacity()); }, 128, 255},
        {"fade down", [](engine::Node* n) { n->setOpacity(200); }, [] { return engine::FadeTo::create(1, 10); },
         [](engine::Node* n) { return static_cast<float>(n->opacity()); }, 105, 10},
    };
    for (const Case& c : cases) {
        // A new node per case, so no value left by an earlier action can pass for a result.
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        engine::Action* action = c.make();
        c.before(n);  // after building: the values are read when it starts
        n->runAction(action);
        step(30);
        EXPECT_NEAR(c.read(n), c.half, 1e-3) << c.why;
        step(30);
        EXPECT_NEAR(c.read(n), c.end, 1e-3) << c.why;
        // A finished action is dropped in the frame in which it ends.
        EXPECT_EQ(n->numberOfRunningActions(), 0u) << c.why;
    }
}

// The halfway value shows which way the node turned; the end value alone would be the same for
// both directions.
TEST_F(ActionTest, RotateToTakesTheShorterWay) {
    struct Case {
        float from, to, halfway;
    };
    // The turn is the difference brought within half a circle, added to the start without
    // wrapping: 350 to 10 goes up by 20 and passes 360, 10 to 350 goes down by 20 and passes 0,
    // and 720 to 30 goes up by 30 and passes 735. An exact half turn goes upwards, whether the
    // target is 180 or -180.
    const Case cases[] = {{0, 90, 45}, {350, 10, 360}, {10, 350, 0}, {0, 270, -45}, {-170, 170, -180}, {0, 180, 90}, {0, -180, 90}, {720, 30, 735}, {-180, -190, -185}};
    for (const Case& c : cases) {
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        n->setRotation(c.from);
        n->runAction(engine::RotateTo::create(1, c.to));
        step(30);
        EXPECT_NEAR(n->rotation(), c.halfway, 1e-3) << c.from << " -> " << c.to;
        step(30);
        // The end is the target as given, not the start plus the turn: 350 to 10 reads 360 halfway
        // and then 10, not 370.
        EXPECT_FLOAT_EQ(n->rotation(), c.to) << c.from << " -> " << c.to;
    }
}

TEST_F(ActionTest, SequenceCarriesLeftoverTimeIntoTheNextStep) {
    // Steps of 0.11 s do not fit frames of 1/60 s: a step that ends mid-frame gives the rest on.
    node->runAction(engine::Sequence::create({engine::MoveTo::create(0.11f, {10, 0}),
                                              engine::MoveTo::create(0.11f, {10, 10}),
                                              engine::MoveTo::create(0.11f, {0, 10})}));
    step(7);  // 0.1167 s: the second step has run 0.0067 s
    EXPECT_NEAR(node->position().y, 10 * (7.0f / 60 - 0.11f) / 0.11f, 1e-3);
    // Three steps of 0.11 s need 0.33 s, so 20 frames are enough. If the rest of a frame were
    // lost, each step would take 7 whole frames and the sequence would still be running after 20.
    step(13);  // 0.333 s
    EXPECT_EQ(node->position(), Vec2(0, 10));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutLosingTime) {
    // A 0.22 s move there and back: after 1 s it is 0.12 s into the first leg of round three.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveTo::create(0.22f, {100, 0}), engine::MoveTo::create(0.22f, {0, 0})})));
    step(60);
    // Two rounds of 0.44 s leave 0.12 s of the 0.22 s leg, so x is about 54.5.
    EXPECT_NEAR(node->position().x, 100 * (1.0f - 2 * 0.44f) / 0.22f, 1e-2);

    // Rounds of 0.07 s: after 20 frames (1/3 s) it has turned 4.76 rounds of 10 degrees.
    engine::Node* n = engine::Node::create();
    scene->addChild(n);
    n->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.07f, 10)));
    step(20);
    // About 47.6 degrees: each round turns on from where the last one ended. Rounds that waited
    // for a frame boundary would take 5 frames each and reach only 40.
    EXPECT_NEAR(n->rotation(), 10 * (20.0f / 60) / 0.07f, 1e-2);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

// A round without length uses up no time, so handing the leftover on to the next round would never
// end. One round per frame is the limit, which gives three calls in three frames.
TEST_F(ActionTest, ARepeatOfNoLengthRunsOncePerFrame) {
    int calls = 0;
    node->runAction(engine::RepeatForever::create(engine::CallFunc::create([&] { ++calls; })));
    step(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, InstantActionsHappenWhenReached) {
    std::vector<std::string> seen;
    // Hidden to begin with, so the first callback can tell whether Show has already taken effect.
    node->setVisible(false);
    node->runAction(engine::Sequence::create({
        engine::Show::create(),
        engine::CallFunc::create([&] { seen.push_back(node->isVisible() ? "shown" : "hidden"); }),
        engine::DelayTime::create(0.5f),
        engine::Hide::create(),
        engine::CallFunc::create([&] { seen.push_back(node->isVisible() ? "shown" : "hidden"); }),
    }));
    // One frame runs Show and the call and goes straight into the delay, which has then used 1/60
    // s.
    step();
    EXPECT_EQ(seen, std::vector<std::string>{"shown"});
    // 29 frames in all, one short of the 0.5 s delay, so nothing new may have happened.
    step(28);
    EXPECT_EQ(seen.size(), 1u);
    step();  // 0.5 s into the delay: the hide and the call follow in the same frame
    EXPECT_EQ(seen, (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(ActionTest, SpawnRunsSideBySideUntilTheLongestEnds) {
    engine::Sequence* seq = engine::Sequence::create(
        {engine::Spawn::create({engine::MoveTo::create(0.5f, {50, 0}), engine::FadeTo::create(1, 0)}),
         engine::MoveTo::create(0.5f, {50, 50})});
    // The spawn counts as its longest part, 1 s, and the move after it adds 0.5 s.
    EXPECT_FLOAT_EQ(seq->duration(), 1.5f);
    node->runAction(seq);
    step(30);
    // The shorter move has ended and the node stays at its target while the fade goes on.
    EXPECT_EQ(node->position(), Vec2(50, 0));
    // Halfway from 255 to 0 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(node->opacity(), 128, 1);
    step(30);
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_NEAR(node->position().y, 0, 1e-4) << "the next step begins after the longest";
    // 15 frames are 0.25 s, half of the last move.
    step(15);
    EXPECT_NEAR(node->position().y, 25, 1e-3);
}

TEST_F(ActionTest, AnActionStartedDuringAFrameAdvancesFromTheNextFrame) {
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    // The callback runs inside step(), when the touch is handed out, and so starts the action in
    // the middle of a frame.
    listener->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) {
        node->runAction(engine::MoveTo::create(1, {60, 0}));
    };
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    touch(engine::TouchPhase::Began, {1, 1});
    step();
    EXPECT_EQ(node->position(), Vec2(0, 0)) << "started in the input step of this frame";
    // 60 units in one second make one unit per frame.
    step();
    EXPECT_NEAR(node->position().x, 1, 1e-4);

    // Run between frames: the next frame advances it by a whole frame.
    engine::Node* n = engine::Node::create();
    scene->addChild(n);
    n->runAction(engine::MoveTo::create(1, {60, 0}));
    step();
    EXPECT_NEAR(n->position().x, 1, 1e-4);
}

TEST_F(ActionTest, StopAllActionsAndActionsOfANodeOutsideTheScene) {
    node->runAction(engine::MoveTo::create(1, {60, 0}));
    node->runAction(engine::FadeTo::create(1, 0));
    step(30);
    // Stopping leaves the values where they are: the move stays at x 30 and does not jump to its
    // end or back to its start.
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    step(30);
    EXPECT_NEAR(node->position().x, 30, 1e-3);

    engine::Node* outside = engine::Node::create();
    // No parent holds this node while it is outside the scene, so the test keeps a reference of
    // its own through the steps and gives it back at the end.
    outside->retain();
    outside->runAction(engine::MoveTo::create(1, {60, 0}));
    step(30);
    EXPECT_EQ(outside->position(), Vec2(0, 0)) << "waits until it enters";
    scene->addChild(outside);
    // The frames spent outside do not count: 30 frames after entering, x is 30, not 60.
    step(30);
    EXPECT_NEAR(outside->position().x, 30, 1e-3);
    outside->release();
}

TEST_F(ActionTest, ANodeRemovedInsideItsOwnActionSurvivesTheCall) {
    int gone = 0;
    engine::Node* doomed = engine_test::WatchedNode::create(&gone);
    scene->addChild(doomed);
    // Without this, the pool's reference could keep the node alive after its removal and hide
    // whether the running action does so.
    engine::AutoreleasePool::drain();  // the scene holds the only reference
    int after = 0;
    int goneInside = -1;
    // The additions to `after` differ in size so that the total tells which callbacks ran: 1 is
    // the first alone, 101 would mean that the sequence went on after the removal, and 1001 that
    // the one after RemoveSelf did.
    doomed->runAction(engine::Sequence::create({
        engine::CallFunc::create([&, doomed] {
            doomed->removeFromParent();
            goneInside = gone;
            // Writes to the node after its removal, which is valid only because the node is kept
            // until the call returns.
            doomed->setPosition(5, 5);
            ++after;
        }),
        engine::CallFunc::create([&] { after += 100; }),  // the removal stopped the sequence
    }));
    // The same rule for a removal by action: the delay ends after 6 of the 10 frames, and what
    // follows RemoveSelf must not run.
    engine::Node* removed = engine::Node::create();
    scene->addChild(removed);
    removed->runAction(engine::Sequence::create({engine::DelayTime::create(0.1f), engine::RemoveSelf::create(),
                                                 engine::CallFunc::create([&] { after += 1000; })}));
    step(10);
    EXPECT_EQ(goneInside, 0) << "kept alive until the step returns";
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene->childCount(), 1u);
    // The removed nodes leave no entries behind in the action manager.
    EXPECT_EQ(director()->actionManager()->actionCount(), 0u);
}

TEST_F(ActionTest, AnimateShowsFrameKFromKTimesTheDelayAndAMissingFileAsItsPlaceholder) {
    // The widths differ, so the content size checked at the end shows which picture it was taken
    // from.
    images->add("f1.png", 10, 10);
    images->add("f2.png", 20, 10);
    images->add("f3.png", 30, 10);
    engine::Animation* animation = engine::Animation::create();
    // A file that cannot be loaded keeps its place among the four frames, so the pictures after it
    // are not shown early; it is logged once.
    for (const char* file : {"f1.png", "f2.png", "missing.png", "f3.png"}) animation->addSpriteFrameWithFile(file);
    animation->setDelayPerUnit(0.1f);
    EXPECT_EQ(animation->frames().size(), 4u);
    EXPECT_EQ(logsContaining("texture: cannot load 'missing.png': no such file"), 1u);

    engine::Sprite* sprite = engine::Sprite::create("f3.png");
    scene->addChild(sprite);
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    std::vector<std::string> shown;
    for (int frame = 1; frame <= 48; ++frame) {
        step();
        // 0.1 s is 6 frames, so each sample from frame 6 on falls on the very frame where the
        // picture changes. A change one frame late would shift the list.
        if (frame % 6 == 0 || frame == 1) shown.push_back(sprite->file());
    }
    // frames 1, 6, 12 (0.2 s), 18 (0.3 s), 24 (0.4 s: round two begins), 30, 36, 42, 48
    EXPECT_EQ(shown, (std::vector<std::string>{"f1.png", "f2.png", "missing.png", "f3.png", "f1.png", "f2.png",
                                               "missing.png", "f3.png", "f1.png"}));
    // Frame 48 is 0.8 s, the start of the third round, so f1.png is showing; the sprite was
    // created with the 30 wide f3.png.
    EXPECT_EQ(sprite->contentSize(), engine::Size(10, 10)) << "the content size follows the picture";
}

TEST_F(ActionTest, NothingAdvancesWhilePausedAndTheStepAfterResumeIsZero) {
    std::vector<float> timerSteps;
    node->schedule("t", [&](float dt) { timerSteps.push_back(dt); });
    node->runAction(engine::MoveTo::create(1, {60, 0}));
    step(30);
    director()->pause();
    step(30);
    // Still 30: the steps made during the pause did not call the timer at all, not even with a
    // step of zero.
    EXPECT_EQ(timerSteps.size(), 30u);
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    director()->resume();
    // The timer is called again but with no time passed, so the move stays at 30 too.
    step();
    ASSERT_EQ(timerSteps.size(), 31u);
    EXPECT_EQ(timerSteps.back(), 0.0f) << "no jump after the pause";
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    // Normal time from the second step on: one frame, one unit further.
    step();
    EXPECT_FLOAT_EQ(timerSteps.back(), kFrame);
    EXPECT_NEAR(node->position().x, 31, 1e-3);
}
