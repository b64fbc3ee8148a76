#include "play/WobbleStack.h"

#include "engine/core/Node.h"

using namespace engine;

RefPtr<WobbleStack> WobbleStack::create(float duration, std::vector<Vec2> points, float tension,
                                        unsigned times, int copies) {
    return RefPtr<WobbleStack>(
        new WobbleStack(CardinalSplineBy::create(duration, std::move(points), tension), times, copies));
}

WobbleStack::WobbleStack(RefPtr<CardinalSplineBy> spline, unsigned times, int copies)
    : FiniteTimeAction(spline->getDuration() * float(times)),
      spline_(std::move(spline)),
      times_(times),
      start_(size_t(copies < 1 ? 1 : copies)),
      previous_(start_.size()) {}

RefPtr<Action> WobbleStack::clone() const {
    return RefPtr<Action>(
        new WobbleStack(RefPtr<CardinalSplineBy>(static_cast<CardinalSplineBy*>(spline_->clone().get())),
                        times_, getCopies()));
}

void WobbleStack::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    completed_ = 0;
    innerStarted_ = false;
}

void WobbleStack::update(float t) {
    if (!target_) return;
    // Repeat::update's steps, worked out once: every copy is at the same time,
    // so each takes the same steps (start the spline again, or move it to a
    // progress).
    steps_.clear();
    const double d = spline_->getDuration();
    const double now = t >= 1 ? double(duration_) : double(t) * duration_;
    while (completed_ < times_) {
        if (!innerStarted_) {
            steps_.push_back(Step{true, Vec2()});
            innerStarted_ = true;
        }
        const double end = d * (completed_ + 1);
        if (t >= 1 || now + kActionTimeEpsilon >= end) {
            ++completed_;
            innerStarted_ = false;
            steps_.push_back(Step{false, spline_->pointAt(1)});
            continue;
        }
        steps_.push_back(Step{false, spline_->pointAt(float((now - d * completed_) / d))});
        break;
    }
    // The separate actions would run one after the other, each taking all its
    // steps on the position the ones before it left (CardinalSplineBy::update
    // keeps what others moved the node by).
    Vec2 position = target_->getPosition();
    for (size_t k = 0; k < start_.size(); ++k) {
        for (const Step& s : steps_) {
            if (s.restart) {
                start_[k] = previous_[k] = position;
            } else {
                start_[k] += position - previous_[k];
                position = start_[k] + s.offset;
                previous_[k] = position;
            }
        }
    }
    target_->setPosition(position);
}
