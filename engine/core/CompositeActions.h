#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/Action.h"

// Actions made of other actions.
namespace engine {

// Runs actions one after the other. Time left over when one ends in the middle
// of a frame goes on to the next, so a sequence lasts exactly the sum of its
// parts; zero-duration parts (call-backs) run in order as the time passes them.
class Sequence : public FiniteTimeAction {
public:
    static RefPtr<Sequence> create(std::vector<ActionPtr> actions);
    static RefPtr<Sequence> create(std::initializer_list<ActionPtr> actions) {
        return create(std::vector<ActionPtr>(actions));
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    explicit Sequence(std::vector<ActionPtr> actions);
    std::vector<ActionPtr> actions_;
    std::vector<double> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs actions together; lasts as long as the longest.
class Spawn : public FiniteTimeAction {
public:
    static RefPtr<Spawn> create(std::vector<ActionPtr> actions);
    static RefPtr<Spawn> create(std::initializer_list<ActionPtr> actions) {
        return create(std::vector<ActionPtr>(actions));
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    explicit Spawn(std::vector<ActionPtr> actions);
    std::vector<ActionPtr> actions_;
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row (restarting it each time, so relative
// actions accumulate).
class Repeat : public FiniteTimeAction {
public:
    static RefPtr<Repeat> create(ActionPtr action, unsigned times);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    Repeat(ActionPtr a, unsigned times);
    ActionPtr inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
};

// Runs an action again and again until stopped; left-over time of each round
// goes to the next.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(ActionPtr action);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    explicit RepeatForever(ActionPtr a) : inner_(std::move(a)) {}
    ActionPtr inner_;
};

}  // namespace engine
