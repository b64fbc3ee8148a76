/*
 * Holds a wrapped action and a rate for its subclasses, which must supply update() because it
 * stays pure virtual here.
 */
#pragma once

#include "engine/core/FiniteTimeAction.h"

namespace engine {

class EaseRateAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    float getRate() const { return rate_; }

protected:
    EaseRateAction(ActionPtr inner, float rate);
    ActionPtr inner_;
    float rate_;
};

}  // namespace engine
