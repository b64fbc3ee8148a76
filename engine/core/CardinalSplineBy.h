#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

// Moves along a cardinal spline through points given as offsets from where
// the node is when the action starts (the first point is normally (0, 0)).
// Tension 0 gives a Catmull-Rom curve; the curve passes through every point and
// ends exactly on the last one. Concurrent relative moves add up.
class CardinalSplineBy : public FiniteTimeAction {
public:
    static RefPtr<CardinalSplineBy> create(float duration, std::vector<Vec2> points, float tension);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // The curve's offset at progress t (0..1).
    Vec2 pointAt(float t) const;

protected:
    CardinalSplineBy(float d, std::vector<Vec2> p, float tension)
        : FiniteTimeAction(d), points_(std::move(p)), tension_(tension) {}
    std::vector<Vec2> points_;
    float tension_;
    Vec2 start_, previous_;
};

}  // namespace engine
