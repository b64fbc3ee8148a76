/*
 * Base for actions with no duration: subclasses put their effect in execute(), which runs once per
 * start.
 */
#pragma once

#include <functional>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    RefPtr<Action> reverse() const override { return clone(); }

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    // Runs once, when progress reaches 1.
    void update(float t) override {
        if (t >= 1 && !fired_) {
            // Set before execute(), so an update() from inside the effect cannot run it twice.
            fired_ = true;
            execute();
        }
    }
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        fired_ = false;
    }
    virtual void execute() = 0;
    bool fired_ = false;
};

}  // namespace engine
