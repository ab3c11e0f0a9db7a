#pragma once
// Per-node timers keyed by name.
//
// A timer fires when its accumulated time reaches its interval and keeps the remainder, so a
// 1.0 s timer fires every 60 frames at 60 fps with no drift (a tolerance of a microsecond
// absorbs float rounding). Interval 0 fires every frame. Scheduling a key that is already
// scheduled only updates its interval, keeping the accumulated time. Callbacks may schedule
// and unschedule anything, themselves included, during `update`. A timer scheduled during a
// frame starts counting with the next `update`. Timers of a paused target wait.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    // Fires `callback` `repeat` + 1 times (kRepeatForever: until unscheduled), first after
    // `delay` + `interval` seconds.
    void schedule(Node* target, const std::string& key, std::function<void(float)> callback, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    void unscheduleAll();
    bool isScheduled(const Node* target, const std::string& key) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    std::size_t timerCount() const;

    void update(float dt);

private:
    struct Timer;
    std::vector<std::shared_ptr<Timer>> timers_;                                     // in order of scheduling
    std::unordered_map<const Node*, std::unordered_map<std::string, Timer*>> live_;  // pending, by target and key
};

// Runs actions on their targets (see Action.h). Paused targets' actions wait.
class ActionManager {
public:
    void addAction(class Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeAll();
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    std::size_t actionCount() const;

    void update(float dt);

private:
    struct Entry;
    std::vector<std::shared_ptr<Entry>> entries_;  // in order of starting
};

}  // namespace engine
