#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/FiniteTimeAction.h"

namespace engine {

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

}  // namespace engine
