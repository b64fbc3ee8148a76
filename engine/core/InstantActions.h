#pragma once

#include <functional>

#include "engine/core/Action.h"
#include "engine/core/Geometry.h"

// Zero-duration actions: call-backs and one-step changes.
namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    RefPtr<Action> reverse() const override { return clone(); }

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    // Runs once, when progress reaches 1.
    void update(float t) override {
        if (t >= 1 && !fired_) {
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

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    void execute() override;
};

// Removes the node from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    RefPtr<Action> clone() const override;

protected:
    void execute() override;
};

}  // namespace engine
