/*
 * A timed action that holds a start and an end scale for each axis. The ends are fixed at
 * creation, the starts are 1 until set, and ScaleBy builds on these fields.
 */
#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class ScaleTo : public FiniteTimeAction {
public:
    static RefPtr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

}  // namespace engine
