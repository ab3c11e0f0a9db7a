// The director: the order of a frame, scene replacement, the move-in transition, pause,
// the animation switch, reset; and the view and application singletons.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "tests/support/EngineFixture.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {

// Notes entering, leaving, cleanup and destruction in a journal.
class JournalScene : public engine::Scene {
public:
    // The scene goes to the autorelease pool, so the caller does not own it. It must be handed to
    // the director or retained before the pool drains.
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* s = new JournalScene(name, journal);
        s->init();
        s->autorelease();
        return s;
    }
    void onEnter() override {
        // Noted before the base call, so that the line precedes whatever entering the scene sets
        // off. The two overrides below do the same.
        journal_->push_back(name_ + " enter");
        Scene::onEnter();
    }
    void onExit() override {
        journal_->push_back(name_ + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        journal_->push_back(name_ + " cleanup");
        Scene::cleanup();
    }

protected:
    JournalScene(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    // Runs when the last reference is released, which makes the end of the scene's life visible in
    // the journal.
    ~JournalScene() override { journal_->push_back(name_ + " released"); }

private:
    std::string name_;
    // Not owned. The vector has to exist until the last scene writing to it is destroyed, since
    // the destructor writes too.
    std::vector<std::string>* journal_;
};

// Put in the pool during a frame, it has no other owner, so its destructor marks the moment the
// pool is drained.
class JournalObject : public engine::RefCounted {
public:
    explicit JournalObject(std::vector<std::string>* journal) : journal_(journal) {}

protected:
    ~JournalObject() override { journal_->push_back("pool drained"); }

private:
    std::vector<std::string>* journal_;
};

}  // namespace

class DirectorTest : public engine_test::EngineFixture {
protected:
    // runWithScene leaves the scene pending; the step is what makes it the running one.
    void runFirst(engine::Scene* scene) {
        director()->runWithScene(scene);
        step();
    }
    std::vector<std::string> journal;
    std::vector<std::string> started;  // "<scene> <transition?>" from the scene-started listener
};

TEST_F(DirectorTest, OneFrameRunsInputActionsTimersReplacementDrawAndPoolInThatOrder) {
    JournalScene* first = JournalScene::create("first", &journal);
    runFirst(first);
    engine::Node* node = engine::Node::create();
    first->addChild(node);
    // CallFunc is instant, so repeating it forever gives one "action" line per frame.
    node->runAction(engine::RepeatForever::create(engine::CallFunc::create([&] { journal.push_back("action"); })));
    node->schedule("t", [&](float) { journal.push_back("timer"); });
    auto* l = engine::EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) {
        journal.push_back("input");
        // Asked for from inside input delivery, the earliest stage of the frame, so that the later
        // stages show which scene they still work on.
        director()->replaceScene(JournalScene::create("second", &journal));
        EXPECT_EQ(director()->runningScene(), first) << "the old scene runs on in the handler";
        (new JournalObject(&journal))->autorelease();
    };
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    step();  // the timer and the action run from this frame on
    // Drops the lines from the first scene entering and from the warm-up frame. The renderer gets
    // the journal only now, so earlier draws are not in it either.
    journal.clear();
    renderer->journal = &journal;
    touch(TouchPhase::Began, {1, 1});
    step();
    // The old scene still gets its action and timer, then leaves and is destroyed before the new
    // one enters, and the draw already shows the new one. The pool comes last, so objects
    // autoreleased in a handler live until the end of the frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"input", "action", "timer", "first exit", "first cleanup",
                                                 "first released", "second enter", "draw", "pool drained"}));
}

TEST_F(DirectorTest, AReplacementHappensInTheFrameItWasAskedForAndStopsTheOldScene) {
    // Each entry holds the frame number, whether a scene was passed and whether it came with a
    // transition.
    director()->setSceneStartedListener([&](engine::Scene* scene, bool withTransition) {
        started.push_back(std::to_string(director()->frameIndex()) + (scene ? " scene" : " null") +
                          (withTransition ? " moving" : " plain"));
    });
    engine::Scene* first = engine::Scene::create();
    director()->runWithScene(first);
    EXPECT_EQ(director()->runningScene(), nullptr) << "it starts in the next frame";
    EXPECT_TRUE(director()->hasPendingScene());
    // The baseline for the expected entries: the first step is frame + 1 and starts the first
    // scene, the second runs its timer, and the third, frame + 3, performs the replacement.
    const std::uint64_t frame = director()->frameIndex();
    step();
    EXPECT_EQ(director()->runningScene(), first);
    EXPECT_TRUE(first->isRunning());

    int oldTicks = 0;
    first->schedule("tick", [&](float) { ++oldTicks; });
    step();
    EXPECT_EQ(oldTicks, 1);
    engine::Scene* second = engine::Scene::create();
    director()->replaceScene(second);
    step();
    EXPECT_EQ(director()->runningScene(), second);
    EXPECT_EQ(oldTicks, 2) << "the old scene still ran this frame's timers";
    step(10);
    EXPECT_EQ(oldTicks, 2) << "then its timers stopped";
    EXPECT_EQ(started, (std::vector<std::string>{std::to_string(frame + 1) + " scene plain",
                                                 std::to_string(frame + 3) + " scene plain"}));
}

// Half a second at 60 frames per second is 30 frames. The first step places the scene at the left
// edge, 29 more move it, and the step after those finishes.
TEST_F(DirectorTest, TheMoveInTransitionSlidesTheIncomingSceneEasedOutWithInputOff) {
    images->add("old.png", 4, 4);
    images->add("new.png", 4, 4);
    engine::Scene* old = runScene();
    old->addChild(engine::Sprite::create("old.png"));
    int oldTicks = 0;
    old->schedule("tick", [&](float) { ++oldTicks; });
    director()->setSceneStartedListener([&](engine::Scene* scene, bool withTransition) {
        started.push_back(std::string(scene == old ? "old" : "incoming") + (withTransition ? " moving" : " plain"));
    });

    engine::Scene* incoming = engine::Scene::create();
    incoming->addChild(engine::Sprite::create("new.png"));
    int newTicks = 0;
    incoming->schedule("tick", [&](float) { ++newTicks; });
    int touches = 0;
    auto* l = engine::EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) { ++touches; };
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(l, incoming);

    director()->replaceScene(engine::TransitionMoveInL::create(0.5f, incoming));
    step();
    EXPECT_EQ(started, std::vector<std::string>{"incoming moving"});
    EXPECT_EQ(director()->runningScene(), incoming);
    EXPECT_TRUE(director()->isInTransition());
    // The incoming scene is entered at the start of the slide and the old one has already left,
    // although both are drawn.
    EXPECT_TRUE(incoming->isRunning());
    EXPECT_FALSE(old->isRunning());
    EXPECT_EQ(incoming->position(), Vec2(-1024, 0));
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"old.png", "new.png"})) << "the old scene beneath";
    // Taken after the starting frame, because the old scene may still tick in the frame that
    // replaces it.
    const int oldTicksAtStart = oldTicks;

    for (int frame = 1; frame <= 29; ++frame) {
        // A new id per frame makes each touch a fresh beginning, not a repeat of one already held
        // down.
        touch(TouchPhase::Began, {1, 1}, frame);
        step();
        const double t = frame / 30.0;
        // Quadratic ease-out from -1024 to 0: the remaining distance is the square of the
        // remaining time. At frame 15, t is 0.5 and x is -256; at frame 29, x is about -1.14.
        EXPECT_NEAR(incoming->position().x, -1024 * (1 - t) * (1 - t), 0.01) << "frame " << frame;
        EXPECT_EQ(incoming->position().y, 0);
    }
    EXPECT_EQ(touches, 0) << "input is off while it slides";
    EXPECT_EQ(newTicks, 29) << "the incoming scene's timers count from the first frame after the start";
    EXPECT_EQ(oldTicks, oldTicksAtStart) << "the old scene stopped at the start";

    step();
    EXPECT_FALSE(director()->isInTransition());
    // The end position is compared exactly, so the last frame must land on zero without a rounding
    // remainder. The old scene is no longer drawn from this frame on.
    EXPECT_EQ(incoming->position(), Vec2(0, 0));
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"new.png"});
    // Shows that input comes back by itself once the slide is over. Id 99 was not used by the
    // loop.
    touch(TouchPhase::Began, {1, 1}, 99);
    step();
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, PauseFreezesTimeButNotInputOrDrawing) {
    engine::Scene* scene = runScene();
    int ticks = 0, touches = 0;
    scene->schedule("t", [&](float) { ++ticks; });
    auto* l = engine::EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) { ++touches; };
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    // Frames drawn so far, so that the check below counts just the five paused ones.
    const int drawn = renderer->frames;
    touch(TouchPhase::Began, {1, 1});
    step(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(renderer->frames, drawn + 5);
}

// Stopping differs from pausing: a paused director still draws and delivers input, a stopped one
// does not even advance its frame index.
TEST_F(DirectorTest, AStoppedAnimationRunsNoFrameAtAllAndRestartsWithAZeroStep) {
    engine::Scene* scene = runScene();
    std::vector<float> steps;
    int touches = 0;
    scene->schedule("t", [&](float dt) { steps.push_back(dt); });
    auto* l = engine::EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) { ++touches; };
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);

    director()->stopAnimation();
    const std::uint64_t frames = director()->frameIndex();
    const int drawn = renderer->frames;
    // Queued while stopped. It must be kept, not dropped, and arrive with the first frame after
    // the restart.
    touch(TouchPhase::Began, {1, 1});
    step(10);
    EXPECT_EQ(director()->frameIndex(), frames);
    EXPECT_EQ(renderer->frames, drawn);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(touches, 0) << "no input delivery while stopped";

    director()->startAnimation();
    step(2);
    EXPECT_EQ(touches, 1) << "the queued touch comes with the first frame";
    // The first step after a restart is zero, so the time spent stopped does not reach the timers
    // as one large jump. The second is an ordinary frame.
    EXPECT_EQ(steps, (std::vector<float>{0.0f, kFrame}));
    EXPECT_EQ(director()->frameIndex(), frames + 2);
}

TEST_F(DirectorTest, ResetForgetsScenesTimersActionsListenersInputAndTexturesButKeepsTheView) {
    images->add("a.png", 2, 2);
    engine::Scene* scene = runScene();
    engine::Sprite* sprite = engine::Sprite::create("a.png");
    scene->addChild(sprite);
    sprite->schedule("t", [](float) {});
    sprite->runAction(engine::MoveTo::create(1, {1, 1}));
    director()->eventDispatcher()->addEventListenerWithSceneGraphPriority(engine::EventListenerTouchAllAtOnce::create(),
                                                                          sprite);
    // Leaves a replacement pending, so that reset has one to forget. The scene is held by the pool
    // as well.
    director()->replaceScene(engine::Scene::create());
    touch(TouchPhase::Began, {1, 1});
    engine::GLView* view = director()->openGLView();

    // Guards the check after the reset: with an empty pool beforehand, finding it empty would
    // prove nothing.
    ASSERT_GT(engine::AutoreleasePool::size(), 0u);
    director()->reset();
    EXPECT_EQ(engine::AutoreleasePool::size(), 0u) << "what was autoreleased belonged to what is gone";
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_FALSE(director()->hasPendingScene());
    EXPECT_EQ(director()->scheduler()->timerCount(), 0u);
    EXPECT_EQ(director()->actionManager()->actionCount(), 0u);
    EXPECT_EQ(director()->eventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(director()->textureCache()->textureCount(), 0u);
    EXPECT_EQ(director()->openGLView(), view);
    // One more frame shows that neither the pending scene nor the queued touch comes back, and
    // that the director can step without a scene.
    step();
    EXPECT_EQ(director()->runningScene(), nullptr);
}

// A plain test without the fixture, so it must clean up after itself: it restores the process-wide
// default size and drains the pool that holds the view.
TEST(GLView, NewViewsTakeTheDefaultFrameSize) {
    const engine::Size before = engine::GLView::defaultFrameSize();
    engine::GLView::setDefaultFrameSize({640, 480});
    engine::GLView* view = engine::GLView::create("Pelagor");
    EXPECT_EQ(view->name(), "Pelagor");
    EXPECT_EQ(view->frameSize(), engine::Size(640, 480));
    engine::GLView::setDefaultFrameSize(before);
    engine::AutoreleasePool::drain();
}

TEST(Application, TheConstructedApplicationIsTheInstanceAndKeepsItsAttributes) {
    struct Game : engine::Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };
    // Holds only while no other application object is alive in the test process.
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        // The inner block ends the game's life, which is what must clear the instance again.
        Game game;
        EXPECT_EQ(engine::Application::getInstance(), &game);
        engine::GLContextAttrs attrs;
        attrs.depthBits = 16;
        engine::Application::setGLContextAttrs(attrs);
        EXPECT_EQ(engine::Application::glContextAttrs().depthBits, 16);
        game.setAnimationInterval(1.0f / 30);
        // The interval passes from float to double, so it is compared with a tolerance. 1e-7 is
        // well above the float rounding of 1/30.
        EXPECT_NEAR(engine::Director::getInstance()->animationInterval(), 1.0 / 30, 1e-7);
        // The director outlives this game, so the interval is not left at 1/30 for tests that
        // follow.
        game.setAnimationInterval(1.0f / 60);
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}
