#pragma once

#include <functional>

#include "engine/core/ActionInstant.h"
#include "engine/core/Geometry.h"

namespace engine {

// Puts the node at a position.
class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 position);
    RefPtr<Action> clone() const override;

protected:
    explicit Place(Vec2 p) : position_(p) {}
    void execute() override;
    Vec2 position_;
};

}  // namespace engine
