#pragma once
// The action model. An action runs on one target node. Interval actions read their start
// values from the target when they start (not when built) and advance with frame time;
// `step` returns the part of dt past the action's end, which `Sequence` and `RepeatForever`
// pass on so no time is lost. Instant actions happen when reached and use no time.
//
// An action started during a frame begins counting with the next frame's step.

#include "Ref.h"

namespace engine {

class Node;

class Action : public RefCounted {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the leftover (dt past the end, 0 while running).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop();
    // A fresh, unstarted copy (used when one action is run on several nodes).
    virtual Action* clone() const = 0;

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;  // not retained: the action manager keeps the pair alive
    int tag_ = kInvalidTag;
};

// An action with a known length (instant actions have length 0).
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

class IntervalAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    double elapsed() const { return elapsed_; }

protected:
    void initWithDuration(float seconds);
    virtual void update(float progress) = 0;  // progress in [0, 1]

private:
    double elapsed_ = 0;
};

class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;  // performs once, returns all of dt
    bool isDone() const override { return done_; }

protected:
    virtual void perform() = 0;

private:
    bool done_ = false;
};

}  // namespace engine
