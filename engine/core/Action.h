#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. Run with Node::runAction; the node
// keeps the action while it runs and the action refers to its node weakly
// (getTarget() becomes null once it is stopped).
//
// Actions are single-use: running the same action on two nodes, or twice,
// needs clone(). reverse() gives the action that undoes this one, or null
// when there is none.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual RefPtr<Action> clone() const = 0;
    virtual RefPtr<Action> reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action finishes or is stopped.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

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
