#pragma once

#include <functional>

#include "engine/core/ActionInstant.h"
#include "engine/core/Geometry.h"

namespace engine {

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void execute() override;
    std::function<void(Node*)> fn_;
};

}  // namespace engine
