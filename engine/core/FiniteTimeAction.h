#pragma once

#include "engine/core/Action.h"

namespace engine {

// An action with a duration (0 for instant ones). Its progress runs from 0 to
// 1; update(1) puts the target exactly in its end state. The action finishes
// on the step where the accumulated time reaches the duration; a duration of
// 0 finishes on the first step.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    // Time accumulated since the start (may exceed the duration on the last step).
    double getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    // Sets the state for progress t in 0..1 (composites drive their children so).
    virtual void update(float t) = 0;

    RefPtr<FiniteTimeAction> cloneFinite() const;
    RefPtr<FiniteTimeAction> reverseFinite() const;

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

using ActionPtr = RefPtr<FiniteTimeAction>;

// Slack for comparing summed frame times against durations.
constexpr double kActionTimeEpsilon = 1e-6;

}  // namespace engine
