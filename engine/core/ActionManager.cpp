#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace engine {

// --- ActionManager

void ActionManager::add(Node* target) {
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

void ActionManager::remove(Node* target) {
    auto it = std::find(targets_.begin(), targets_.end(), target);
    if (it != targets_.end()) targets_.erase(it);
    std::replace(snapshot_.begin(), snapshot_.end(), target, static_cast<Node*>(nullptr));
}

void ActionManager::update(float dt) {
    snapshot_ = targets_;
    std::vector<RefPtr<Action>> actions;
    for (size_t i = 0; i < snapshot_.size(); ++i) {
        Node* n = snapshot_[i];
        if (!n || !n->isRunning()) continue;
        RefPtr<Node> keep(n);
        actions = n->actionsForStep();
        for (auto& a : actions) {
            // Skip actions stopped by an earlier callback of this frame.
            if (a->getTarget() != n) continue;
            a->step(dt);
            if (a->isDone() && a->getTarget() == n) n->detachFinishedAction(a.get());
        }
        actions.clear();
    }
    snapshot_.clear();
}

void ActionManager::clear() {
    targets_.clear();
    snapshot_.clear();
}

}  // namespace engine
