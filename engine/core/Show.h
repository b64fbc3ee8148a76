/*
 * Declares an instant action that takes no parameters and puts its own effect in execute().
 */
#pragma once

#include <functional>

#include "engine/core/ActionInstant.h"
#include "engine/core/Geometry.h"

namespace engine {

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    void execute() override;
};

}  // namespace engine
