#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Per-frame updates and timers of nodes. Owned by the Director; game code uses
// the Node helpers (scheduleUpdate, schedule, scheduleOnce, unschedule).
//
// Each frame, update(dt) first calls every scheduled Node::update in the order
// they were scheduled, then advances the timers in the order they were made.
// Only targets in the running scene advance; the rest wait (their time does not
// run). Timers keep exact time: elapsed time is accumulated and a timer fires
// on the frame where it reaches the interval, the remainder carrying over; a
// frame longer than several intervals fires the timer that many times.
// (Un)scheduling from inside a callback is safe: a removed timer never fires
// again, a new one starts counting on the next frame.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr int kRepeatForever = -1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(Node* target) const;
    void schedule(Node* target, const std::string& key, Callback cb, float interval, int times, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void update(float dt);
    // Drops every update and timer (director reset).
    void clear();
    size_t timerCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<UpdateEntry>> updates_;
};

}  // namespace engine
