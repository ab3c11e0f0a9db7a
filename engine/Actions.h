#pragma once
// The concrete actions. Every `create` returns an autoreleased action; run it with
// `Node::runAction`. Durations are in seconds, angles in degrees (clockwise), opacity 0–255.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Action.h"
#include "Geometry.h"

namespace engine {

class Texture;

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override;

protected:
    void update(float) override {}
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float seconds, Vec2 to);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float progress) override;

private:
    Vec2 from_, to_;
};

// Uniform or per-axis.
class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float progress) override;

private:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// Turns to an absolute angle the shorter way round (at most 180 degrees).
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float seconds, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float progress) override;

private:
    float to_ = 0, from_ = 0, delta_ = 0;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float seconds, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float progress) override;

private:
    float by_ = 0, from_ = 0;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float seconds, std::uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float progress) override;

private:
    std::uint8_t from_ = 255, to_ = 255;
};

class Show : public InstantAction {
public:
    static Show* create();
    Show* clone() const override;

protected:
    void perform() override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    Hide* clone() const override;

protected:
    void perform() override;
};

class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;

protected:
    void perform() override;

private:
    std::function<void()> function_;
};

// Removes the target from its parent (with cleanup) when reached.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;

protected:
    void perform() override;
};

// Runs its steps one after another; leftover time of one step goes into the next.
class Sequence : public IntervalAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
    static Sequence* create(const std::vector<FiniteTimeAction*>& steps);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;

protected:
    void update(float) override {}

private:
    std::vector<Ref<FiniteTimeAction>> steps_;
    std::size_t current_ = 0;
    bool started_ = false;
};

// Runs its actions side by side; done when the longest is.
class Spawn : public IntervalAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;

protected:
    void update(float) override {}

private:
    std::vector<Ref<FiniteTimeAction>> actions_;
};

// Restarts its action whenever it ends, carrying the leftover time into the new round.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    Ref<FiniteTimeAction> inner_;
};

// A list of picture frames shown one after another, `delayPerUnit` seconds each.
class Animation : public RefCounted {
public:
    static Animation* create();  // autoreleased
    void addSpriteFrameWithFile(const std::string& file);
    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    float delayPerUnit() const { return delay_; }
    const std::vector<Ref<Texture>>& frames() const { return frames_; }
    float duration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<Ref<Texture>> frames_;
    float delay_ = 0;
};

// Plays an animation once on a sprite: frame k shows from k · delay on.
class Animate : public IntervalAction {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void update(float progress) override;

private:
    Ref<Animation> animation_;
    int shown_ = -1;
};

}  // namespace engine
