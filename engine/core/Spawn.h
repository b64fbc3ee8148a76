/*
 * Declares an action built from a list of other actions. The initializer_list overload copies its
 * list into a vector and hands it to the other create, so both ways of building one take the same
 * path.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/FiniteTimeAction.h"

namespace engine {

// Runs actions together; lasts as long as the longest.
class Spawn : public FiniteTimeAction {
public:
    static RefPtr<Spawn> create(std::vector<ActionPtr> actions);
    static RefPtr<Spawn> create(std::initializer_list<ActionPtr> actions) {
        return create(std::vector<ActionPtr>(actions));
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    explicit Spawn(std::vector<ActionPtr> actions);
    std::vector<ActionPtr> actions_;
    std::vector<bool> finished_;
};

}  // namespace engine
