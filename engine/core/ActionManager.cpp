#include "engine/core/ActionManager.h"

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace engine {

// --- ActionManager

bool ActionManager::holds(const Node* target) const {
    return target->actionSlot_ < targets_.size() && targets_[target->actionSlot_] == target;
}

void ActionManager::add(Node* target) {
    if (!target || holds(target)) return;
    // Many gaps and no step to close them (nodes that come and go between frames).
    if (!stepping_ && targets_.size() > 2 * live_ + 64) closeGaps();
    target->actionSlot_ = targets_.size();
    targets_.push_back(target);
    ++live_;
}

void ActionManager::remove(Node* target) {
    if (!target || !holds(target)) return;
    targets_[target->actionSlot_] = nullptr;
    --live_;
}

void ActionManager::update(float dt) {
    stepping_ = true;
    std::vector<RefPtr<Action>> actions;
    // Nodes added by this step's callbacks come after `count`: stepped next time.
    const size_t count = targets_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* n = targets_[i];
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
    stepping_ = false;
    if (live_ != targets_.size()) closeGaps();
}

void ActionManager::closeGaps() {
    size_t kept = 0;
    for (Node* n : targets_) {
        if (!n) continue;
        n->actionSlot_ = kept;
        targets_[kept++] = n;
    }
    targets_.resize(kept);
}

void ActionManager::clear() {
    targets_.clear();
    live_ = 0;
}

}  // namespace engine
