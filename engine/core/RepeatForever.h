#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/FiniteTimeAction.h"

namespace engine {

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
