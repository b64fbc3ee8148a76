#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Node;

// Steps the actions of every running node that has actions. Owned by the Director.
class ActionManager {
public:
    void add(Node* target);
    void remove(Node* target);
    void update(float dt);
    void clear();
    size_t targetCount() const { return targets_.size(); }

private:
    std::vector<Node*> targets_;
    std::vector<Node*> snapshot_;
};

}  // namespace engine
