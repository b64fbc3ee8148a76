/*
 * Runs per-frame node updates and keyed timers from two lists of shared entries. update() walks
 * copies of those lists, so callbacks can change the real ones; every removal also sets the
 * entry's cancelled flag, which tells a walk in progress to skip it. Targets are plain pointers,
 * so a node must be unscheduled before it is destroyed.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

namespace {
// Float frame steps (1/60 s) summed in double land a hair off the exact sum.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Scheduler::Timer {
    Node* target = nullptr;
    std::string key;
    Callback callback;
    double interval = 0;
    double delay = 0;
    int remaining = kRepeatForever;
    double elapsed = 0;
    bool inDelay = false;
    bool cancelled = false;
};

struct Scheduler::UpdateEntry {
    Node* target = nullptr;
    bool cancelled = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(Node* target) {
    if (isUpdateScheduled(target)) return;
    auto e = std::make_shared<UpdateEntry>();
    e->target = target;
    updates_.push_back(e);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto it = updates_.begin(); it != updates_.end(); ++it) {
        if ((*it)->target == target && !(*it)->cancelled) {
            (*it)->cancelled = true;
            updates_.erase(it);
            return;
        }
    }
}

bool Scheduler::isUpdateScheduled(Node* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](const auto& e) { return e->target == target && !e->cancelled; });
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, int times,
                         float delay) {
    // This return comes before unschedule, so a call with times 0 leaves an existing timer under
    // the same key running.
    if (!target || !cb || times == 0) return;
    // A target has at most one timer per key: scheduling the key again replaces the old timer and
    // starts its count afresh.
    unschedule(target, key);
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(cb);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    // The delay stands in for the first interval: delay 1 with interval 0.5 fires at 1, 1.5 and 2
    // seconds.
    t->inDelay = delay > 0;
    t->remaining = times < 0 ? kRepeatForever : times;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if ((*it)->target == target && (*it)->key == key) {
            (*it)->cancelled = true;
            timers_.erase(it);
            return;
        }
    }
}

void Scheduler::unscheduleAll(Node* target) {
    unscheduleUpdate(target);
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const std::shared_ptr<Timer>& t) {
                                     if (t->target != target) return false;
                                     t->cancelled = true;
                                     return true;
                                 }),
                  timers_.end());
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& t) { return t->target == target && t->key == key; });
}

void Scheduler::update(float dt) {
    // Snapshots: callbacks may (un)schedule anything.
    std::vector<std::shared_ptr<UpdateEntry>> updates = updates_;
    for (auto& e : updates) {
        if (e->cancelled || !e->target->isRunning()) continue;
        // The callback may drop the last other reference to its target; this one keeps the node
        // alive until the call returns.
        RefPtr<Node> keep(e->target);
        e->target->update(dt);
    }

    // Copied after the node updates have run, so a timer made inside a Node::update already
    // advances in this frame.
    std::vector<std::shared_ptr<Timer>> timers = timers_;
    for (auto& t : timers) {
        if (t->cancelled || !t->target->isRunning()) continue;
        RefPtr<Node> keep(t->target);
        t->elapsed += dt;
        if (t->interval <= 0 && !t->inDelay) {
            // Every frame.
            t->elapsed = 0;
            // Removed before the call, so the callback can schedule the same key again without
            // losing the new timer.
            if (t->remaining > 0 && --t->remaining == 0) unschedule(t->target, t->key);
            t->callback(dt);
            continue;
        }
        while (!t->cancelled) {
            double due = t->inDelay ? t->delay : t->interval;
            // With interval 0.5 and elapsed 1.2 the loop fires twice, passing 0.5 each time, and
            // leaves 0.2. The tolerance can fire a hair early, hence the clamp to 0 below.
            if (t->elapsed + kTimeEpsilon < due) break;
            t->elapsed = std::max(0.0, t->elapsed - due);
            t->inDelay = false;
            bool last = t->remaining > 0 && --t->remaining == 0;
            // Keep the callback alive even if the timer is dropped inside it.
            Callback cb = t->callback;
            if (last) unschedule(t->target, t->key);
            cb(float(due));
            // With interval 0 the next due time would be 0 and a repeating timer would never leave
            // this loop; later frames take the every-frame branch above.
            if (last || t->interval <= 0) break;
        }
    }
}

void Scheduler::clear() {
    // An update() in progress still holds these entries in its copies; the flags stop it from
    // running them.
    for (auto& t : timers_) t->cancelled = true;
    for (auto& u : updates_) u->cancelled = true;
    timers_.clear();
    updates_.clear();
}

size_t Scheduler::timerCount() const {
    return timers_.size();
}

}  // namespace engine
