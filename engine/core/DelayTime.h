/*
 * Lets time pass without touching the node, since update ignores its progress.
 */
#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class DelayTime : public FiniteTimeAction {
public:
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override;
    // A wait is the same backwards, so a copy serves.
    RefPtr<Action> reverse() const override { return clone(); }
    void update(float) override {}

protected:
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
};

}  // namespace engine
