/*
 * A timed action that keeps a relative angle, fixed at creation, apart from the start angle, which
 * begins at 0 and belongs to the run.
 */
#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class RotateBy : public FiniteTimeAction {
public:
    static RefPtr<RotateBy> create(float duration, float angle);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float d, float a) : FiniteTimeAction(d), delta_(a) {}
    float start_ = 0, delta_;
};

}  // namespace engine
