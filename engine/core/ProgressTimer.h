#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

namespace engine {

// A bar timer: shows a part of a sprite given by a percentage. The bar grows
// from `midpoint` (in 0..1 of the sprite) along the axes where the bar change
// rate is 1 (an axis with rate 0 is always shown whole). Midpoint (0, 0.5)
// with rate (1, 0) fills from the left edge: 50 % shows the left half.
class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    static RefPtr<ProgressTimer> create(Sprite* sprite);
    const char* kind() const override { return "ProgressTimer"; }

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setMidpoint(Vec2 m);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r);
    Vec2 getBarChangeRate() const { return rate_; }
    // 0..100 (clamped).
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_.get(); }
    // The shown part in the sprite's space (points), for tests and hit tests.
    Rect getShownRect() const;

    void draw(DrawList& list, const AffineTransform& world, const VisitState& state) override;
    void describe(DumpWriter& out) const override;

protected:
    ProgressTimer() = default;
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
