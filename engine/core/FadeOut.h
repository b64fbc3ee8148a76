#pragma once

#include <vector>

#include "engine/core/FadeTo.h"
#include "engine/core/Geometry.h"

namespace engine {

// Fades to 0; reverse() is a FadeIn of the same duration.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

}  // namespace engine
