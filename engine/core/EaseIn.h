#pragma once

#include "engine/core/EaseRateAction.h"

namespace engine {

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

}  // namespace engine
