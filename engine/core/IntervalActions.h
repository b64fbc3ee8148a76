#pragma once

#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Geometry.h"

// Actions that change one property of a node over a duration.
namespace engine {

class Animation;
class SpriteFrame;

class MoveTo : public FiniteTimeAction {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 p) : FiniteTimeAction(d), end_(p) {}
    Vec2 start_, end_;
};

// Moves by an offset. Concurrent relative moves on one node add up.
class MoveBy : public FiniteTimeAction {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    Vec2 delta_, start_, previous_;
};

// Moves along a cardinal spline through points given as offsets from where
// the node is when the action starts (the first point is normally (0, 0)).
// Tension 0 gives a Catmull-Rom curve; the curve passes through every point and
// ends exactly on the last one. Concurrent relative moves add up.
class CardinalSplineBy : public FiniteTimeAction {
public:
    static RefPtr<CardinalSplineBy> create(float duration, std::vector<Vec2> points, float tension);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // The curve's offset at progress t (0..1).
    Vec2 pointAt(float t) const;

protected:
    CardinalSplineBy(float d, std::vector<Vec2> p, float tension)
        : FiniteTimeAction(d), points_(std::move(p)), tension_(tension) {}
    std::vector<Vec2> points_;
    float tension_;
    Vec2 start_, previous_;
};

class ScaleTo : public FiniteTimeAction {
public:
    static RefPtr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Multiplies the scale by a factor; reverse() divides it back.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float factor) { return create(duration, factor, factor); }
    static RefPtr<ScaleBy> create(float duration, float fx, float fy);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy(float d, float fx, float fy) : ScaleTo(d, fx, fy), factorX_(fx), factorY_(fy) {}
    float factorX_, factorY_;
};

// Turns to an angle (clockwise degrees) the short way round; ends exactly on it.
class RotateTo : public FiniteTimeAction {
public:
    static RefPtr<RotateTo> create(float duration, float angle);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float d, float a) : FiniteTimeAction(d), end_(a) {}
    float start_ = 0, diff_ = 0, end_;
};

class RotateBy : public FiniteTimeAction {
public:
    static RefPtr<RotateBy> create(float duration, float angle);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float d, float a) : FiniteTimeAction(d), delta_(a) {}
    float start_ = 0, delta_;
};

// Changes the opacity from its current value to a target.
class FadeTo : public FiniteTimeAction {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t o) : FiniteTimeAction(d), end_(o) {}
    uint8_t start_ = 0, end_;
};

// Fades to 255; reverse() is a FadeOut of the same duration.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

// Fades to 0; reverse() is a FadeIn of the same duration.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class DelayTime : public FiniteTimeAction {
public:
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override { return clone(); }
    void update(float) override {}

protected:
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
};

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

// Moves a ProgressTimer's percentage to a value (from its current one).
class ProgressTo : public FiniteTimeAction {
public:
    static RefPtr<ProgressTo> create(float duration, float percent);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float d, float p) : FiniteTimeAction(d), end_(p) {}
    float start_ = 0, end_;
};

class ProgressFromTo : public FiniteTimeAction {
public:
    static RefPtr<ProgressFromTo> create(float duration, float from, float to);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    ProgressFromTo(float d, float f, float t) : FiniteTimeAction(d), from_(f), to_(t) {}
    float from_, to_;
};

}  // namespace engine
