#pragma once

#include <vector>

#include "engine/core/FiniteTimeAction.h"
#include "engine/core/Geometry.h"

namespace engine {

class Animation;
class SpriteFrame;

// Shows the frames of an animation on a Sprite, each for the animation's delay.
// With restoreOriginalFrame set, the sprite gets its first frame back when the
// action ends or is stopped.
class Animate : public FiniteTimeAction {
public:
    static RefPtr<Animate> create(Animation* animation);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }

protected:
    explicit Animate(Animation* a);
    ~Animate() override;
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    int lastFrame_ = -1;
};

}  // namespace engine
