/*
 * A relative variant of ScaleTo that reuses its start and end fields but overrides
 * startWithTarget().
 */
#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/ScaleTo.h"

namespace engine {

// Multiplies the scale by a factor; reverse() divides it back.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float factor) { return create(duration, factor, factor); }
    static RefPtr<ScaleBy> create(float duration, float fx, float fy);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    // The factors also seed the inherited end scales; their own copy stays intact whatever a run
    // puts into those ends.
    ScaleBy(float d, float fx, float fy) : ScaleTo(d, fx, fy), factorX_(fx), factorY_(fy) {}
    float factorX_, factorY_;
};

}  // namespace engine
