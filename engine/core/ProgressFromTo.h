/*
 * A timed action whose two percentages are both fixed at creation, so unlike ProgressTo it
 * declares no startWithTarget() and needs no start value from its target.
 */
#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class ProgressFromTo : public FiniteTimeAction {
public:
    static RefPtr<ProgressFromTo> create(float duration, float from, float to);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    ProgressFromTo(float d, float f, float t) : FiniteTimeAction(d), from_(f), to_(t) {}
    float from_, to_;
};

}  // namespace engine
