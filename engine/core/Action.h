#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. Run with Node::runAction; the node
// keeps the action while it runs and the action refers to its node weakly
// (getTarget() becomes null once it is stopped).
//
// Actions are single-use: running the same action on two nodes, or twice,
// needs clone(). reverse() gives the action that undoes this one, or null
// when there is none.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual RefPtr<Action> clone() const = 0;
    virtual RefPtr<Action> reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action finishes or is stopped.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

}  // namespace engine
