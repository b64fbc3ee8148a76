#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/FiniteTimeAction.h"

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

}  // namespace engine
