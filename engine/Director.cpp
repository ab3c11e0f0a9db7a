#include "Director.h"

#include <algorithm>

#include "Platform.h"
#include "Scene.h"

namespace engine {

namespace detail {
void beginFrameStamp();  // Scheduler.cpp
void endFrameStamp();
}  // namespace detail

// ---- GLView ------------------------------------------------------------------------------

namespace {
Size g_defaultFrameSize(1024, 768);
}  // namespace

GLView* GLView::create(const std::string& name) {
    auto* view = new GLView();
    view->name_ = name;
    view->frameSize_ = g_defaultFrameSize;
    view->autorelease();
    return view;
}

void GLView::setDefaultFrameSize(Size pixels) { g_defaultFrameSize = pixels; }
Size GLView::defaultFrameSize() { return g_defaultFrameSize; }

// ---- Director ----------------------------------------------------------------------------

// Never destroyed: nodes released during static destruction still unregister through it.
Director* Director::getInstance() {
    static Director* instance = new Director();
    return instance;
}

void Director::setOpenGLView(GLView* view) { view_.reset(view); }

Size Director::winSize() const { return view_ ? view_->frameSize() : Size(); }

Vec2 Director::convertToGL(Vec2 viewPoint) const { return Vec2(viewPoint.x, winSize().height - viewPoint.y); }
Vec2 Director::convertToUI(Vec2 glPoint) const { return Vec2(glPoint.x, winSize().height - glPoint.y); }

// A restart after a stop must not turn the time spent stopped into one long step.
void Director::startAnimation() {
    if (animating_) return;
    animating_ = true;
    nextDeltaZero_ = true;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    next_.reset(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    next_.reset(scene);
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    nextDeltaZero_ = true;
}

namespace {
// Quadratic ease-out: fast at first, settling at the end.
double easeOut(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }
}  // namespace

void Director::mainLoop(float dtSeconds) {
    if (!animating_) return;
    detail::beginFrameStamp();
    ++frames_;

    events_.deliverQueued();

    if (!paused_) {
        const float dt = nextDeltaZero_ ? 0.0f : std::max(0.0f, dtSeconds);
        nextDeltaZero_ = false;
        actions_.update(dt);
        scheduler_.update(dt);
        if (transition_) {
            transitionElapsed_ += dt;
            const double duration = transition_->duration();
            if (transitionElapsed_ >= duration - 1e-6) {
                finishTransition();
            } else if (running_) {
                const double t = transitionElapsed_ / duration;
                running_->setPosition(static_cast<float>(-winSize().width * (1.0 - easeOut(t))), 0);
            }
        }
    }

    if (next_) setNextScene();

    drawScene();

    AutoreleasePool::drain();
    detail::endFrameStamp();
}

// The old scene exits before the new one enters; it is released here unless a transition
// keeps it to draw beneath the incoming one. With a transition the incoming scene runs from
// the start, so what it animates is already moving as it slides in; the old one stops at
// once, and input stays off until the slide ends, so no tap lands on a screen in motion.
void Director::setNextScene() {
    const Ref<Scene> next = std::move(next_);
    next_ = Ref<Scene>();
    if (transition_) finishTransition();
    auto* transition = dynamic_cast<TransitionMoveInL*>(next.get());
    Scene* incoming = transition ? transition->incoming() : next.get();
    if (!incoming) return;

    Ref<Scene> old = std::move(running_);
    running_ = Ref<Scene>(incoming);
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (transition) {
        outgoing_ = old;
        transition_.reset(transition);
        transitionElapsed_ = 0;
        events_.setEnabled(false);
        incoming->setPosition(-winSize().width, 0);
    }
    old.reset();
    incoming->onEnter();
    if (sceneStarted_) sceneStarted_(incoming, transition != nullptr);
    if (transition_ && transition_->duration() <= 0) finishTransition();
}

void Director::finishTransition() {
    if (running_) running_->setPosition(0, 0);
    transition_.reset();
    transitionElapsed_ = 0;
    outgoing_.reset();
    events_.setEnabled(true);
}

// Drawing changes nothing the game can see, so a frame that no one will look at is not drawn.
void Director::drawScene() {
    RenderBackend& renderer = renderBackend();
    if (!renderer.wantsFrame()) return;
    renderer.beginFrame(winSize());
    const AffineTransform window = AffineTransform::identity();
    if (outgoing_) outgoing_->visit(renderer, window);
    if (running_) running_->visit(renderer, window);
    renderer.endFrame();
}

void Director::reset() {
    next_.reset();
    transition_.reset();
    transitionElapsed_ = 0;
    Ref<Scene> outgoing = std::move(outgoing_);
    outgoing_ = Ref<Scene>();
    Ref<Scene> old = std::move(running_);
    running_ = Ref<Scene>();
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (outgoing) outgoing->cleanup();
    old.reset();
    outgoing.reset();
    scheduler_.unscheduleAll();
    actions_.removeAll();
    events_.clear();
    events_.setEnabled(true);
    textures_.removeAllTextures();
    textures_.forgetFailures();
    nextDeltaZero_ = false;
    frames_ = 0;
    // What was autoreleased since the last frame belongs to what was just forgotten.
    AutoreleasePool::drain();
}

}  // namespace engine
