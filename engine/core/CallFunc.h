/*
 * An instant action that owns its function object, moved in by the constructor, so whatever that
 * captures by value lives with the action.
 */
#pragma once

#include <functional>

#include "engine/core/ActionInstant.h"
#include "engine/core/Geometry.h"

namespace engine {

// Calls a function.
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override;

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void execute() override;
    std::function<void()> fn_;
};

}  // namespace engine
