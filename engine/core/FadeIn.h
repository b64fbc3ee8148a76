#pragma once

#include <vector>

#include "engine/core/FadeTo.h"
#include "engine/core/Geometry.h"

namespace engine {

// Fades to 255; reverse() is a FadeOut of the same duration.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

}  // namespace engine
