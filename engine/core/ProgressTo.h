#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

// Moves a ProgressTimer's percentage to a value (from its current one).
class ProgressTo : public FiniteTimeAction {
public:
    static RefPtr<ProgressTo> create(float duration, float percent);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float d, float p) : FiniteTimeAction(d), end_(p) {}
    float start_ = 0, end_;
};

}  // namespace engine
