#include "Scheduler.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "Action.h"
#include "Node.h"
#include "Ref.h"

namespace engine {

// ---- Frame stamps ------------------------------------------------------------------------
// Timers and actions added while a frame runs must wait for the next frame, even when they
// were added before this frame's update (in the input step). The director opens and closes
// each frame; outside a frame (a bench or test driving `update` directly) every update is a
// period of its own.
namespace detail {
namespace {
std::uint64_t g_stamp = 1;
bool g_inFrame = false;
}  // namespace

void beginFrameStamp() {
    ++g_stamp;
    g_inFrame = true;
}
void endFrameStamp() { g_inFrame = false; }
std::uint64_t currentStamp() { return g_stamp; }
// The stamp of the period an update belongs to; only what was added before it takes part.
std::uint64_t stampForUpdate() {
    if (!g_inFrame) ++g_stamp;
    return g_stamp;
}
}  // namespace detail

// ---- Scheduler ---------------------------------------------------------------------------

struct Scheduler::Timer {
    Node* target = nullptr;  // not retained: the node unschedules its timers when it dies
    std::string key;
    std::function<void(float)> callback;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned repeat = 0;  // further firings after the first; kRepeatForever: no end
    unsigned fired = 0;
    bool first = true;
    bool paused = false;
    bool cancelled = false;
    std::uint64_t stamp = 0;
};

namespace {
// Float frame times add up a hair short or long of the interval; a microsecond absorbs it.
constexpr double kTolerance = 1e-6;
}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> callback, float interval,
                         unsigned repeat, float delay, bool paused) {
    assert(target && "Scheduler::schedule needs a target node");
    if (!target) return;
    auto& pending = live_[target];
    if (const auto found = pending.find(key); found != pending.end()) {
        found->second->interval = std::max(0.0f, interval);
        return;
    }
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->paused = paused;
    timer->stamp = detail::currentStamp();
    pending.emplace(key, timer.get());
    timers_.push_back(std::move(timer));
}

// Releasing a callback may destroy nodes (captured references) that unschedule in turn, so
// the books are settled first and the callbacks die last.
void Scheduler::unschedule(Node* target, const std::string& key) {
    const auto found = live_.find(target);
    if (found == live_.end()) return;
    auto& pending = found->second;
    const auto it = pending.find(key);
    if (it == pending.end()) return;
    Timer* t = it->second;
    t->cancelled = true;
    pending.erase(it);
    if (pending.empty()) live_.erase(found);
    const std::function<void(float)> dying = std::move(t->callback);
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    const auto found = live_.find(target);
    if (found == live_.end()) return;
    const auto pending = std::move(found->second);
    live_.erase(found);
    std::vector<std::function<void(float)>> dying;
    dying.reserve(pending.size());
    for (const auto& [key, t] : pending) {
        t->cancelled = true;
        dying.push_back(std::move(t->callback));
    }
}

void Scheduler::unscheduleAll() {
    live_.clear();
    std::vector<std::function<void(float)>> dying;
    dying.reserve(timers_.size());
    for (const auto& t : timers_) {
        t->cancelled = true;
        dying.push_back(std::move(t->callback));
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    const auto found = live_.find(target);
    if (found == live_.end()) return false;
    return found->second.count(key) != 0;
}

void Scheduler::pauseTarget(Node* target) {
    const auto found = live_.find(target);
    if (found == live_.end()) return;
    for (const auto& [key, t] : found->second) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    const auto found = live_.find(target);
    if (found == live_.end()) return;
    for (const auto& [key, t] : found->second) t->paused = false;
}

std::size_t Scheduler::timerCount() const {
    std::size_t count = 0;
    for (const auto& [target, pending] : live_) count += pending.size();
    return count;
}

void Scheduler::update(float dt) {
    const std::uint64_t stamp = detail::stampForUpdate();
    // Timers added by callbacks land past `count` and wait for the next update anyway.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i].get();
        if (t->cancelled || t->paused || t->stamp >= stamp) continue;
        t->elapsed += dt;
        const double due = t->first ? t->delay + t->interval : t->interval;
        if (t->elapsed < due - kTolerance) continue;
        const auto passed = static_cast<float>(t->elapsed);
        // The remainder carries into the next interval; an every-frame timer has none.
        t->elapsed = t->interval > 0 ? std::max(0.0, t->elapsed - due) : 0.0;
        t->first = false;
        const std::shared_ptr<Timer> holder = timers_[i];  // the list may grow during the call
        const bool last = t->repeat != kRepeatForever && t->fired++ >= t->repeat;
        // The callback is moved out while it runs, so unscheduling itself cannot destroy it.
        std::function<void(float)> callback = std::move(t->callback);
        if (last) {
            // Gone before the call: the callback may schedule its own key afresh.
            auto& pending = live_[t->target];
            pending.erase(t->key);
            if (pending.empty()) live_.erase(t->target);
            t->cancelled = true;
        }
        {
            const Ref<Node> keepAlive(t->target);  // it may remove itself from the scene
            if (callback) callback(passed);
        }
        if (!t->cancelled) t->callback = std::move(callback);
    }
    // Drop cancelled timers; their callbacks are already gone.
    std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return t->cancelled; });
}

// ---- ActionManager -----------------------------------------------------------------------

struct ActionManager::Entry {
    Ref<Action> action;  // null once removed; the entry leaves the list at the next update
    Node* target = nullptr;
    bool paused = false;
    std::uint64_t stamp = 0;
};

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "ActionManager::addAction needs an action and a target");
    if (!action || !target) return;
    auto entry = std::make_shared<Entry>();
    entry->action = Ref<Action>(action);
    entry->target = target;
    entry->paused = paused;
    entry->stamp = detail::currentStamp();
    entries_.push_back(std::move(entry));
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (const auto& e : entries_) {
        if (e->action.get() != action) continue;
        const Ref<Action> dying = std::move(e->action);
        e->action = Ref<Action>();
        dying->stop();
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    std::vector<Ref<Action>> dying;
    for (const auto& e : entries_) {
        if (e->target != target || !e->action) continue;
        dying.push_back(std::move(e->action));
        e->action = Ref<Action>();
    }
    for (const Ref<Action>& a : dying) a->stop();
}

void ActionManager::removeAll() {
    std::vector<Ref<Action>> dying;
    for (const auto& e : entries_) {
        if (e->action) dying.push_back(std::move(e->action));
        e->action = Ref<Action>();
    }
    std::vector<std::shared_ptr<Entry>> entries;
    entries.swap(entries_);
    for (const Ref<Action>& a : dying) a->stop();
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->target == target && e->action;
    }));
}

void ActionManager::pauseTarget(Node* target) {
    for (const auto& e : entries_)
        if (e->target == target) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (const auto& e : entries_)
        if (e->target == target) e->paused = false;
}

std::size_t ActionManager::actionCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return static_cast<bool>(e->action); }));
}

void ActionManager::update(float dt) {
    const std::uint64_t stamp = detail::stampForUpdate();
    const std::size_t count = entries_.size();
    // `removeAll` inside a step empties the list; stop there.
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        const std::shared_ptr<Entry> e = entries_[i];  // the list may grow during the step
        if (!e->action || e->paused || e->stamp >= stamp) continue;
        const Ref<Action> action = e->action;
        const Ref<Node> keepAlive(e->target);  // a step may remove the target from the scene
        action->step(dt);
        if (e->action && action->isDone()) {
            e->action = Ref<Action>();
            action->stop();
        }
    }
    // Finished and removed entries hold no action any more, so dropping them calls nothing.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->action; });
}

}  // namespace engine
