#pragma once

#include <functional>

#include "engine/core/ActionInstant.h"
#include "engine/core/Geometry.h"

namespace engine {

// Calls a function with the node and a data pointer given when it was made.
class CallFuncND : public ActionInstant {
public:
    static RefPtr<CallFuncND> create(std::function<void(Node*, void*)> fn, void* data);
    RefPtr<Action> clone() const override;

protected:
    CallFuncND(std::function<void(Node*, void*)> fn, void* d) : fn_(std::move(fn)), data_(d) {}
    void execute() override;
    std::function<void(Node*, void*)> fn_;
    void* data_;
};

}  // namespace engine
