#pragma once

#include "engine/core/EaseRateAction.h"

namespace engine {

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
