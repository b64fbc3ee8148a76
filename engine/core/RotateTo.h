#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

// Turns to an angle (clockwise degrees) the short way round; ends exactly on it.
class RotateTo : public FiniteTimeAction {
public:
    static RefPtr<RotateTo> create(float duration, float angle);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float d, float a) : FiniteTimeAction(d), end_(a) {}
    float start_ = 0, diff_ = 0, end_;
};

}  // namespace engine
