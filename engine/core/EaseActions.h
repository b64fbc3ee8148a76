#pragma once

#include "engine/core/Action.h"

// Easing: the inner action's progress is bent by a power curve.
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

// Starts slowly: progress t becomes t^rate.
class EaseIn : public EaseRateAction {
public:
    static RefPtr<EaseIn> create(ActionPtr inner, float rate);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    using EaseRateAction::EaseRateAction;
};

// Ends slowly: progress t becomes t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static RefPtr<EaseOut> create(ActionPtr inner, float rate);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    using EaseRateAction::EaseRateAction;
};

}  // namespace engine
