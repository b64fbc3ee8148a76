/*
 * Declares a timed action built from a duration and an end point, where MoveBy is built from an
 * offset; no start is passed in.
 */
#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class MoveTo : public FiniteTimeAction {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 p) : FiniteTimeAction(d), end_(p) {}
    Vec2 start_, end_;
};

}  // namespace engine
