#pragma once
// The scene director: the running scene, the frame, pause, the animation switch, and the
// process-wide texture cache, event dispatcher, scheduler and action manager.
//
// One frame (`mainLoop`), in this order:
//   1. deliver queued input (touches, accelerometer readings, menu activations);
//   2. unless paused: run actions, then timers;
//   3. if a scene replacement is pending, perform it (the old scene exits: its timers,
//      actions and listeners stop; it is released);
//   4. draw (skipped when the renderer wants no frame: headless, unless a screenshot is due);
//   5. drain the autorelease pool.
// While the animation is stopped no frame runs. After `resume` or `startAnimation` the next
// step is 0 s, so nothing jumps.

#include <cstdint>
#include <functional>
#include <string>

#include "Events.h"
#include "Geometry.h"
#include "Ref.h"
#include "Scheduler.h"
#include "TextureCache.h"

namespace engine {

class Scene;
class TransitionMoveInL;

// The drawing surface the director shows scenes on. On the desktop the window; headless an
// offscreen frame of the same size.
class GLView : public RefCounted {
public:
    static GLView* create(const std::string& name);  // autoreleased; frame size: defaultFrameSize()
    const std::string& name() const { return name_; }
    Size frameSize() const { return frameSize_; }
    void setFrameSize(Size pixels) { frameSize_ = pixels; }

    // The size a new view gets; hosts set it from --window before launch (default 1024x768).
    static void setDefaultFrameSize(Size pixels);
    static Size defaultFrameSize();

private:
    std::string name_;
    Size frameSize_;
};

class Director {
public:
    static Director* getInstance();

    GLView* openGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view);
    Size winSize() const;                    // the view's frame size in pixels; (0, 0) without a view
    Vec2 convertToGL(Vec2 viewPoint) const;  // origin top left -> origin bottom left
    Vec2 convertToUI(Vec2 glPoint) const;

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double animationInterval() const { return animationInterval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    // The first scene; starts running in the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene in step 3 of the current frame (the code after this call in
    // the same handler still runs on the old scene). A `TransitionMoveInL` slides its scene in.
    void replaceScene(Scene* scene);
    // The scene in charge: the incoming one from the moment a transition starts.
    Scene* runningScene() const { return running_.get(); }
    bool isInTransition() const { return transition_ != nullptr; }
    bool hasPendingScene() const { return static_cast<bool>(next_); }

    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    TextureCache* textureCache() { return &textures_; }
    EventDispatcher* eventDispatcher() { return &events_; }
    Scheduler* scheduler() { return &scheduler_; }
    ActionManager* actionManager() { return &actions_; }

    // Runs one frame of `dtSeconds` (measured or fixed by the host).
    void mainLoop(float dtSeconds);
    std::uint64_t frameIndex() const { return frames_; }  // frames run so far

    // Called in the frame a new scene starts to run (for a transition, when it starts).
    using SceneStartedListener = std::function<void(Scene* scene, bool withTransition)>;
    void setSceneStartedListener(SceneStartedListener listener) { sceneStarted_ = std::move(listener); }

    // Ends the running scene and forgets every scene, timer, action, listener, queued input
    // and cached texture, and drains the autorelease pool; the view and settings stay. For
    // shutdown and between tests.
    void reset();

private:
    Director() = default;
    void setNextScene();
    void finishTransition();
    void drawScene();

    Ref<GLView> view_;
    Ref<Scene> running_;
    Ref<Scene> next_;
    Ref<Scene> outgoing_;  // drawn beneath during a transition
    Ref<TransitionMoveInL> transition_;
    double transitionElapsed_ = 0;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool paused_ = false;
    bool nextDeltaZero_ = false;
    std::uint64_t frames_ = 0;
    TextureCache textures_;
    EventDispatcher events_;
    Scheduler scheduler_;
    ActionManager actions_;
    SceneStartedListener sceneStarted_;
};

}  // namespace engine
