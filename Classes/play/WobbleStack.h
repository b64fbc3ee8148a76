#pragma once

#include <vector>

#include "engine/core/CardinalSplineBy.h"
#include "engine/core/FiniteTimeAction.h"

// `copies` wobbles run together on one node, each the spline `points` (a
// CardinalSplineBy of `duration`) repeated `times` times, started on the same
// frame: exactly what `copies` actions Repeat(CardinalSplineBy) run side by
// side do to the node's position, step for step and to the last bit, as one
// action. Each copy keeps its own start and last position (a relative action
// keeps what the others moved); the spline point of a step is worked out once.
class WobbleStack : public engine::FiniteTimeAction {
public:
    static engine::RefPtr<WobbleStack> create(float duration, std::vector<engine::Vec2> points, float tension,
                                              unsigned times, int copies);
    engine::RefPtr<engine::Action> clone() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    int getCopies() const { return int(start_.size()); }

private:
    WobbleStack(engine::RefPtr<engine::CardinalSplineBy> spline, unsigned times, int copies);
    struct Step {
        bool restart;         // the spline starts again from where the node is
        engine::Vec2 offset;  // else: the curve's offset at this step's progress
    };

    engine::RefPtr<engine::CardinalSplineBy> spline_;  // the curve (pointAt) and its duration
    unsigned times_;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
    std::vector<engine::Vec2> start_, previous_;
    std::vector<Step> steps_;
};
