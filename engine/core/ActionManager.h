#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Node;

// Steps the actions of every running node that has actions, in the order the
// nodes got their first action. Owned by the Director.
//
// Adding and removing a node cost the same however many nodes there are:
// each node knows its place in the list, a removed node leaves a gap there,
// and the gaps are closed after the next step. A node added during a step is
// first stepped in the next one; one removed during a step is not stepped
// after its removal.
class ActionManager {
public:
    void add(Node* target);
    void remove(Node* target);
    void update(float dt);
    void clear();
    size_t targetCount() const { return live_; }

private:
    bool holds(const Node* target) const;
    void closeGaps();

    std::vector<Node*> targets_;  // null: a removed node's gap
    size_t live_ = 0;
    bool stepping_ = false;
};

}  // namespace engine
