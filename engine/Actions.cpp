/*
 * Implements the actions that move, scale, turn, fade, show, hide or remove a node, and the
 * containers that chain, combine and repeat them. Timed actions read the target's values when
 * started, and update() sets new ones worked out from these and the progress. Containers hold
 * their children through Ref, start them on their own target and pass frame time down to them. A
 * callback may stop an action in the middle of a step, which clears target_, so containers check
 * it after each child's step.
 */
#include "Actions.h"

#include <algorithm>
#include <cmath>

#include "Director.h"
#include "Log.h"
#include "Node.h"
#include "Sprite.h"
#include "Texture.h"

namespace engine {

namespace {
// Returns the concrete type, so each create() needs no cast. A caller that keeps the action must
// hold its own reference.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
float lerp(float from, float to, float progress) { return from + (to - from) * progress; }
}  // namespace

// ---- DelayTime ---------------------------------------------------------------------------

DelayTime* DelayTime::create(float seconds) {
    auto* a = new DelayTime();
    a->initWithDuration(seconds);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return create(duration_); }

// ---- MoveTo ------------------------------------------------------------------------------

MoveTo* MoveTo::create(float seconds, Vec2 to) {
    auto* a = new MoveTo();
    a->initWithDuration(seconds);
    a->to_ = to;
    return autoreleased(a);
}
MoveTo* MoveTo::clone() const { return create(duration_, to_); }
void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read again at each start, so a MoveTo repeated on its own stands still from the second
    // round: it already is at to_.
    from_ = target->position();
}
void MoveTo::update(float progress) {
    if (!target_) return;
    // Sets the exact end point, since the float arithmetic in lerp can miss it by a rounding
    // error.
    if (progress >= 1) return target_->setPosition(to_);
    target_->setPosition(lerp(from_.x, to_.x, progress), lerp(from_.y, to_.y, progress));
}

// ---- ScaleTo -----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }
ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(seconds);
    a->toX_ = scaleX;
    a->toY_ = scaleY;
    return autoreleased(a);
}
ScaleTo* ScaleTo::clone() const { return create(duration_, toX_, toY_); }
void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleTo::update(float progress) {
    if (!target_) return;
    if (progress >= 1) return target_->setScale(toX_, toY_);
    target_->setScale(lerp(fromX_, toX_, progress), lerp(fromY_, toY_, progress));
}

// ---- RotateTo / RotateBy -----------------------------------------------------------------

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(seconds);
    a->to_ = degrees;
    return autoreleased(a);
}
RotateTo* RotateTo::clone() const { return create(duration_, to_); }
// The turn is the difference folded into (-180, 180]; at the end the angle is exactly the
// target (the same direction as from + turn, up to whole turns).
void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->rotation();
    // fmod keeps the sign and stays within (-360, 360), so a single correction is enough. From 350
    // to 10 the difference -340 becomes 20; from 0 to 270 it becomes -90.
    double turn = std::fmod(static_cast<double>(to_) - from_, 360.0);
    if (turn > 180) turn -= 360;
    if (turn <= -180) turn += 360;
    delta_ = static_cast<float>(turn);
}
void RotateTo::update(float progress) {
    if (!target_) return;
    // On the way the angle may leave the usual range: from 350 to 10 it climbs towards 370, then
    // is set to 10.
    target_->setRotation(progress >= 1 ? to_ : from_ + delta_ * progress);
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(seconds);
    a->by_ = degrees;
    return autoreleased(a);
}
RotateBy* RotateBy::clone() const { return create(duration_, by_); }
void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->rotation();
}
void RotateBy::update(float progress) {
    // The turn is not folded, so 720 makes two full rounds. Each start continues from the current
    // angle, which lets a repeated RotateBy keep spinning.
    if (target_) target_->setRotation(from_ + by_ * progress);
}

// ---- FadeTo ------------------------------------------------------------------------------

FadeTo* FadeTo::create(float seconds, std::uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(seconds);
    a->to_ = opacity;
    return autoreleased(a);
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }
void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->opacity();
}
void FadeTo::update(float progress) {
    if (!target_) return;
    // Worked out in double so that fading down gives a negative difference. From 255 to 0 at half
    // way the value is 127.5, which lround makes 128.
    const double value = from_ + (static_cast<double>(to_) - from_) * progress;
    target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

// ---- Instant actions ---------------------------------------------------------------------

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
void Show::perform() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
void Hide::perform() {
    if (target_) target_->setVisible(false);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* a = new CallFunc();
    a->function_ = std::move(function);
    return autoreleased(a);
}
// The copy gets its own std::function, but pointers or references captured in it still lead to the
// same objects.
CallFunc* CallFunc::clone() const { return create(function_); }
void CallFunc::perform() {
    // Calling an empty std::function would throw.
    if (function_) function_();
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
RemoveSelf* RemoveSelf::clone() const { return create(); }
void RemoveSelf::perform() {
    // The target is not retained and may be freed by its removal, so nothing here uses it
    // afterwards.
    if (target_) target_->removeFromParent();
}

// ---- Sequence ----------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps) {
    return create(std::vector<FiniteTimeAction*>(steps));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps) {
    auto* a = new Sequence();
    float total = 0;
    for (FiniteTimeAction* s : steps) {
        // Null entries are dropped and add nothing to the length.
        if (!s) continue;
        a->steps_.emplace_back(s);
        total += s->duration();
    }
    a->initWithDuration(total);
    return autoreleased(a);
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(steps_.size());
    // Every step is cloned because it holds its own target and progress, which two running
    // sequences must not share.
    for (const auto& s : steps_) copies.push_back(s->clone());
    return create(copies);
}
void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    current_ = 0;
    started_ = false;
}
// Each step starts when reached (reading its start values then) and gets what the previous
// one left over; instant steps after a finished one happen in the same call.
float Sequence::step(float dt) {
    float remaining = dt;
    while (current_ < steps_.size()) {
        // This extra reference keeps the step alive until its own step() returns, even if a
        // callback releases the sequence's hold on it.
        const Ref<FiniteTimeAction> s = steps_[current_];
        if (!started_) {
            s->startWithTarget(target_);
            started_ = true;
        }
        // With a 0.5 s move, a callback and a delay, a dt of 0.75 leaves 0.25 after the move; the
        // callback returns all of it, and the delay starts with 0.25 in the same call.
        remaining = s->step(remaining);
        if (!target_) return 0;  // stopped from inside the step
        if (!s->isDone()) return 0;
        ++current_;
        started_ = false;
    }
    // Reached once all steps are done; an empty sequence gets here at once and returns the whole
    // dt.
    return remaining;
}
// Decided by position, because step() here does not advance the base class's elapsed time.
bool Sequence::isDone() const { return current_ >= steps_.size(); }
void Sequence::stop() {
    if (started_ && current_ < steps_.size()) {
        // Cleared before the call, so a stop() that comes back here does not stop the same step
        // twice.
        started_ = false;
        steps_[current_]->stop();
    }
    IntervalAction::stop();
}

// ---- Spawn -------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* a = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* s : actions) {
        if (!s) continue;
        a->actions_.emplace_back(s);
        // The children run side by side, so the longest one sets the length.
        longest = std::max(longest, s->duration());
    }
    a->initWithDuration(longest);
    return autoreleased(a);
}
Spawn* Spawn::clone() const {
    auto* a = new Spawn();
    for (const auto& s : actions_) a->actions_.emplace_back(s->clone());
    a->initWithDuration(duration_);
    return autoreleased(a);
}
void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    for (const auto& s : actions_) s->startWithTarget(target);
}
float Spawn::step(float dt) {
    float leftover = dt;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const Ref<FiniteTimeAction> s = actions_[i];
        if (s->isDone()) continue;
        // The smallest leftover belongs to the child that ends last. If two children end in a dt
        // of 0.5 and leave 0.3 and 0.1, the spawn returns 0.1; a running child brings it to 0.
        leftover = std::min(leftover, s->step(dt));
        if (!target_) return 0;
    }
    return isDone() ? leftover : 0;
}
bool Spawn::isDone() const {
    // True for an empty list, so a spawn without children is done at once.
    return std::all_of(actions_.begin(), actions_.end(), [](const auto& s) { return s->isDone(); });
}
void Spawn::stop() {
    for (const auto& s : actions_)
        if (!s->isDone()) s->stop();
    IntervalAction::stop();
}

// ---- RepeatForever -----------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* a = new RepeatForever();
    a->inner_ = Ref<FiniteTimeAction>(action);
    return autoreleased(a);
}
RepeatForever* RepeatForever::clone() const { return create(inner_ ? inner_->clone() : nullptr); }
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
// A round that ends inside the step restarts at once with the leftover, so the new round's
// start (frame 0 of an animation) is in place at the exact moment the old one ends. A round
// that takes no time runs once per step, or it would loop for ever.
float RepeatForever::step(float dt) {
    if (!inner_) return 0;
    const Ref<FiniteTimeAction> inner = inner_;
    float remaining = dt;
    // For a 0.5 s round and a dt of 1.25, two rounds end and the third starts with 0.25. The cap
    // bounds the work when dt is huge against the round; time left after it is dropped.
    for (int rounds = 0; rounds < 10000; ++rounds) {
        remaining = inner->step(remaining);
        if (!target_) return 0;
        if (!inner->isDone()) return 0;
        // Comes after the target check, since a stopped action must not be started again on a null
        // target. The restart also reads fresh start values.
        inner->startWithTarget(target_);
        if (inner->duration() <= 0) return 0;
    }
    return 0;
}
void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

// ---- Animation / Animate -----------------------------------------------------------------

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

// A frame whose file cannot be loaded is left out; the texture cache has logged why.
void Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture* texture = Director::getInstance()->textureCache()->addImage(file);
    if (texture) frames_.emplace_back(texture);
}

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate();
    a->animation_ = Ref<Animation>(animation);
    a->initWithDuration(animation ? animation->duration() : 0);
    return autoreleased(a);
}
// Clones share the same Animation, so frames added later reach them at their next start.
Animate* Animate::clone() const { return create(animation_.get()); }
void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    if (animation_) duration_ = animation_->duration();  // frames may have been added since create
    // Matches no frame index, so the first update sets a texture even for frame 0.
    shown_ = -1;
}
void Animate::update(float progress) {
    if (!target_ || !animation_) return;
    const auto& frames = animation_->frames();
    if (frames.empty()) return;
    const int last = static_cast<int>(frames.size()) - 1;
    const double delay = animation_->delayPerUnit();
    int k = last;
    // The small addition keeps a time just short of a frame boundary from showing the previous
    // frame. With a delay of 0.1, an elapsed 0.25 gives 2.5 and so frame 2; the index is capped at
    // the last frame.
    if (progress < 1 && delay > 0) k = std::min(last, static_cast<int>(std::floor(elapsed() / delay + 1e-6)));
    if (k == shown_) return;
    shown_ = k;
    // On a target that is not a Sprite the cast gives null, and the animation just runs out its
    // time.
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(frames[static_cast<std::size_t>(k)].get());
}

}  // namespace engine
