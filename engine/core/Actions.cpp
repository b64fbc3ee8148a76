// Every action of the engine: the finite-time base, the property actions,
// the composites, easing and the instant actions.
//
// Sections: FiniteTimeAction; MoveTo / MoveBy; CardinalSplineBy; ScaleTo / ScaleBy; RotateTo /
//  RotateBy; fades; Animate; progress; Sequence; Spawn; Repeat; RepeatForever; easing; instants.
#include "engine/core/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Animation.h"
#include "engine/core/Node.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"

namespace engine {

namespace {
template <class T>
RefPtr<T> own(T* p) {
    return RefPtr<T>(p);
}
// At t = 1 float rounding can leave the result slightly off b, so the callers below set their end
// value directly once t reaches 1.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

// --- FiniteTimeAction

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Starting again rewinds the clock, which lets RepeatForever use one inner action for round
    // after round.
    elapsed_ = 0;
    done_ = false;
}

// Turns elapsed time into progress for update(). Time within kActionTimeEpsilon of the end counts
// as the end, so frame times that add up to just under the duration do not cost another frame. A
// duration of 0 gives progress 1 on the first step. With duration 2 and steps of 0.5, update()
// gets 0.25, 0.5, 0.75 and 1.
void FiniteTimeAction::step(float dt) {
    elapsed_ += dt;
    float t = 1;
    if (duration_ > 0 && elapsed_ + kActionTimeEpsilon < duration_) t = float(elapsed_ / duration_);
    // Set before update(): a callback in there may start this action again, and that start must be
    // able to clear the flag.
    if (t >= 1) done_ = true;
    update(t);
}

// The cast is unchecked, so clone() of a finite action must itself return a finite action.
RefPtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
    RefPtr<Action> a = clone();
    return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(a.get()));
}

// A null reverse stays null; the composites test for it and then have no reverse either.
RefPtr<FiniteTimeAction> FiniteTimeAction::reverseFinite() const {
    RefPtr<Action> a = reverse();
    return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(a.get()));
}

// --- MoveTo / MoveBy

RefPtr<MoveTo> MoveTo::create(float d, Vec2 p) {
    return own(new MoveTo(d, p));
}
RefPtr<Action> MoveTo::clone() const {
    return create(duration_, end_);
}
void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Read at the start and not at creation, so inside a Sequence the move begins where the
    // earlier children left the node.
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1 ? end_ : Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
}

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    return own(new MoveBy(d, delta));
}
RefPtr<Action> MoveBy::clone() const {
    return create(duration_, delta_);
}
RefPtr<Action> MoveBy::reverse() const {
    return create(duration_, -delta_);
}
void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // previous_ is where this action last put the node. update() counts a difference from it as
    // movement made by others.
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since the last step is kept (stacking).
    start_ += target_->getPosition() - previous_;
    // With delta 100, a node starting at 0 is at 50 when t = 0.5. If something else pushes it to
    // 60, start_ becomes 10 and the node ends at 110.
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

// --- CardinalSplineBy

RefPtr<CardinalSplineBy> CardinalSplineBy::create(float d, std::vector<Vec2> points, float tension) {
    // pointAt() reads front() and computes n - 2, so it needs at least one point.
    if (points.empty()) points.push_back(Vec2());
    return own(new CardinalSplineBy(d, std::move(points), tension));
}
RefPtr<Action> CardinalSplineBy::clone() const {
    return create(duration_, points_, tension_);
}
// Walks the points backwards, shifted so that the path begins at the same first offset as the
// original. Offsets 0, 10, 30 become 30, 10, 0 and, less the base of 30, 0, -20, -30.
RefPtr<Action> CardinalSplineBy::reverse() const {
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    Vec2 base = r.front() - points_.front();
    for (auto& p : r) p -= base;
    return create(duration_, std::move(r), tension_);
}
void CardinalSplineBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
// Gives the offset at progress t, with equal time for each segment whatever its length. With 3
// points and t = 0.75, t * segments is 1.5, so i = 1 and u = 0.5: halfway from the second point to
// the third. A single point returns early, which also keeps n - 2 from wrapping.
Vec2 CardinalSplineBy::pointAt(float t) const {
    size_t n = points_.size();
    if (n == 1 || t <= 0) return points_.front();
    if (t >= 1) return points_.back();
    float segments = float(n - 1);
    // The limit keeps i on the last segment if t * segments rounds up to n - 1.
    size_t i = std::min(n - 2, size_t(t * segments));
    float u = t * segments - float(i);
    // Neighbours beyond either end repeat the end point, so the first and last segments also have
    // four points to work with.
    auto at = [&](long k) { return points_[size_t(std::clamp(k, 0L, long(n) - 1))]; };
    Vec2 p0 = at(long(i) - 1), p1 = at(long(i)), p2 = at(long(i) + 1), p3 = at(long(i) + 2);
    // Cardinal spline: tangents m1 = s (p2 - p0), m2 = s (p3 - p1), s = (1 - tension) / 2.
    float s = (1 - tension_) / 2;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    Vec2 m1 = (p2 - p0) * s, m2 = (p3 - p1) * s;
    return p1 * h00 + m1 * h10 + p2 * h01 + m2 * h11;
}
void CardinalSplineBy::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    // The points are offsets from the starting place, so a first point other than zero shifts the
    // node on the first update.
    Vec2 p = start_ + pointAt(t);
    target_->setPosition(p);
    previous_ = p;
}

// --- ScaleTo / ScaleBy

RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return own(new ScaleTo(d, sx, sy));
}
RefPtr<Action> ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}
void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(float d, float fx, float fy) {
    return own(new ScaleBy(d, fx, fy));
}
// Copies the factors and not endX_ and endY_, which startWithTarget() overwrites for the current
// node.
RefPtr<Action> ScaleBy::clone() const {
    return create(duration_, factorX_, factorY_);
}
RefPtr<Action> ScaleBy::reverse() const {
    // A factor of 2 reverses to 0.5. A factor of 0 has no inverse and stays 0, which avoids a
    // division by zero.
    return create(duration_, factorX_ != 0 ? 1 / factorX_ : 0, factorY_ != 0 ? 1 / factorY_ : 0);
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The end depends on the node's scale, so it is worked out after the base has read the start.
    // ScaleTo::update() then does the rest.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// --- RotateTo / RotateBy

RefPtr<RotateTo> RotateTo::create(float d, float a) {
    return own(new RotateTo(d, a));
}
RefPtr<Action> RotateTo::clone() const {
    return create(duration_, end_);
}
void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
    // node turns forward by 20 degrees. The last update sets end_ itself, giving 10 and not 370.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(t >= 1 ? end_ : start_ + diff_ * t);
}

RefPtr<RotateBy> RotateBy::create(float d, float a) {
    return own(new RotateBy(d, a));
}
RefPtr<Action> RotateBy::clone() const {
    return create(duration_, delta_);
}
RefPtr<Action> RotateBy::reverse() const {
    return create(duration_, -delta_);
}
void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // Works from the angle read at the start, so rotation set by others meanwhile is overwritten,
    // unlike in MoveBy. The delta is not reduced: 720 makes two full turns.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- fades

RefPtr<FadeTo> FadeTo::create(float d, uint8_t o) {
    return own(new FadeTo(d, o));
}
RefPtr<Action> FadeTo::clone() const {
    return create(duration_, end_);
}
void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float v = t >= 1 ? end_ : lerp(start_, end_, t);
    // Clamped and rounded before narrowing, as a plain cast would cut off the fraction. Halfway
    // from 0 to 255 is 127.5, which gives 128.
    target_->setOpacity(uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

RefPtr<FadeIn> FadeIn::create(float d) {
    return own(new FadeIn(d));
}
RefPtr<Action> FadeIn::clone() const {
    return create(duration_);
}
RefPtr<Action> FadeIn::reverse() const {
    return FadeOut::create(duration_);
}
RefPtr<FadeOut> FadeOut::create(float d) {
    return own(new FadeOut(d));
}
RefPtr<Action> FadeOut::clone() const {
    return create(duration_);
}
RefPtr<Action> FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

RefPtr<DelayTime> DelayTime::create(float d) {
    return own(new DelayTime(d));
}
RefPtr<Action> DelayTime::clone() const {
    return create(duration_);
}

// --- Animate

Animate::Animate(Animation* a) : FiniteTimeAction(a ? a->getDuration() : 0), animation_(a) {}
Animate::~Animate() = default;
RefPtr<Animate> Animate::create(Animation* a) {
    // Sequence and Spawn drop null entries, so a null result can be passed straight to them.
    if (!a) return nullptr;
    return own(new Animate(a));
}
RefPtr<Action> Animate::clone() const {
    return create(animation_.get());
}
RefPtr<Action> Animate::reverse() const {
    // A copy, so reversing does not disturb the frames of the shared animation.
    auto frames = animation_->getFrames();
    std::reverse(frames.begin(), frames.end());
    auto a = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a.get());
}
void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // No frame index is -1, so the first update always sets a frame, even when a restarted action
    // begins on the one it last showed.
    lastFrame_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->getSpriteFrame() : nullptr;
}
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    size_t n = frames.size();
    // A loop count of 0 plays as one loop, so that units below is not stuck near zero.
    unsigned loops = std::max(1u, animation_->getLoops());
    size_t index;
    if (t >= 1) {
        index = n - 1;
    } else {
        // Frame k shows from k * delay to (k + 1) * delay (small slack for summed frame times).
        double units = double(t) * double(n) * loops + 1e-4;
        // The remainder wraps each loop back to the first frame. With 4 frames, 2 loops and t =
        // 0.625, units is about 5, which gives index 1 in the second loop.
        index = size_t(units) % n;
    }
    if (int(index) != lastFrame_) {
        sprite->setSpriteFrame(frames[index].get());
        lastFrame_ = int(index);
    }
}
// The frame is restored before the base class clears target_, which is needed to reach the sprite.
// This also runs when the action is stopped early.
void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && original_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(original_.get());
    }
    original_.reset();
    FiniteTimeAction::stop();
}

// --- progress

RefPtr<ProgressTo> ProgressTo::create(float d, float p) {
    return own(new ProgressTo(d, p));
}
RefPtr<Action> ProgressTo::clone() const {
    return create(duration_, end_);
}
void ProgressTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    auto* bar = dynamic_cast<ProgressTimer*>(target);
    start_ = bar ? bar->getPercentage() : 0;
}
void ProgressTo::update(float t) {
    // The cast gives null both for a node of another kind and after a stop, so either case does
    // nothing.
    if (auto* bar = dynamic_cast<ProgressTimer*>(target_))
        bar->setPercentage(t >= 1 ? end_ : lerp(start_, end_, t));
}

RefPtr<ProgressFromTo> ProgressFromTo::create(float d, float f, float t) {
    return own(new ProgressFromTo(d, f, t));
}
RefPtr<Action> ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}
RefPtr<Action> ProgressFromTo::reverse() const {
    return create(duration_, to_, from_);
}
void ProgressFromTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressTimer*>(target_))
        bar->setPercentage(t >= 1 ? to_ : lerp(from_, to_, t));
}

// --- Sequence

Sequence::Sequence(std::vector<ActionPtr> actions) : FiniteTimeAction(0), actions_(std::move(actions)) {
    // starts_ holds each child's start time within the sequence. Durations 1, 0 and 2 give starts
    // 0, 1 and 1 and a total of 3.
    starts_.reserve(actions_.size());
    double start = 0;
    for (auto& a : actions_) {
        starts_.push_back(start);
        start += a->getDuration();
    }
    duration_ = float(start);
}
RefPtr<Sequence> Sequence::create(std::vector<ActionPtr> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return own(new Sequence(std::move(actions)));
}
RefPtr<Action> Sequence::clone() const {
    std::vector<ActionPtr> c;
    for (auto& a : actions_) c.push_back(a->cloneFinite());
    return create(std::move(c));
}
// Reverses each child and their order. One child without a reverse leaves the whole sequence
// without one.
RefPtr<Action> Sequence::reverse() const {
    std::vector<ActionPtr> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto rev = (*it)->reverseFinite();
        if (!rev) return nullptr;
        r.push_back(rev);
    }
    return create(std::move(r));
}
void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}
// Finishes every child whose end has passed, then gives the current one its share of progress.
// With durations 1 and 2 and now = 1.5, the first gets update(1) and stop(), and the second starts
// and gets 0.25. Children are driven through update() and not step(), so their own clocks stay at
// 0. Zero-length children take the finishing branch, so the division below never sees d = 0.
void Sequence::update(float t) {
    double now = t >= 1 ? double(duration_) : double(t) * duration_;
    while (target_ && current_ < actions_.size()) {
        auto& a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        double d = a->getDuration();
        double end = starts_[current_] + d;
        if (t >= 1 || now + kActionTimeEpsilon >= end) {
            ActionPtr keep = a;  // a call-back may stop this sequence
            // The position moves on before the child runs, so a stop() from its callback does not
            // stop that child a second time. The loop then ends because target_ is null.
            ++current_;
            currentStarted_ = false;
            keep->update(1);
            keep->stop();
            continue;
        }
        a->update(float((now - starts_[current_]) / d));
        break;
    }
}
void Sequence::stop() {
    // Only a child that has started and not finished needs stopping; finished ones were stopped in
    // update().
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    FiniteTimeAction::stop();
}

// --- Spawn

Spawn::Spawn(std::vector<ActionPtr> actions) : FiniteTimeAction(0), actions_(std::move(actions)) {
    // The longest child sets the length; shorter ones finish early.
    for (auto& a : actions_) duration_ = std::max(duration_, a->getDuration());
}
RefPtr<Spawn> Spawn::create(std::vector<ActionPtr> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return own(new Spawn(std::move(actions)));
}
RefPtr<Action> Spawn::clone() const {
    std::vector<ActionPtr> c;
    for (auto& a : actions_) c.push_back(a->cloneFinite());
    return create(std::move(c));
}
RefPtr<Action> Spawn::reverse() const {
    std::vector<ActionPtr> r;
    for (auto& a : actions_) {
        auto rev = a->reverseFinite();
        if (!rev) return nullptr;
        r.push_back(rev);
    }
    return create(std::move(r));
}
void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Cleared on each start so the spawn can run again. All children start together, so each reads
    // the node's state before any of them changes it.
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}
// With durations 1 and 2 and t = 0.75, now is 1.5: the first child finishes and the second gets
// 0.75. The loop checks target_ each time because a child's callback may stop the whole spawn.
void Spawn::update(float t) {
    double now = t >= 1 ? double(duration_) : double(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        ActionPtr a = actions_[i];
        double d = a->getDuration();
        bool last = t >= 1 || now + kActionTimeEpsilon >= d;
        if (last) {
            // Marked before update(), so a stop() of the spawn from the child's callback skips
            // this child, which is stopped just below.
            finished_[i] = true;
            a->update(1);
            a->stop();
        } else {
            a->update(float(now / d));
        }
    }
}
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    FiniteTimeAction::stop();
}

// --- Repeat

Repeat::Repeat(ActionPtr a, unsigned times)
    : FiniteTimeAction(a->getDuration() * float(times)), inner_(std::move(a)), times_(times) {}
RefPtr<Repeat> Repeat::create(ActionPtr action, unsigned times) {
    // The constructor reads the action's duration, so null must be turned away here.
    if (!action) return nullptr;
    return own(new Repeat(std::move(action), times));
}
RefPtr<Action> Repeat::clone() const {
    return create(inner_->cloneFinite(), times_);
}
RefPtr<Action> Repeat::reverse() const {
    auto r = inner_->reverseFinite();
    return r ? RefPtr<Action>(create(r, times_)) : nullptr;
}
void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    completed_ = 0;
    innerStarted_ = false;
}
// Plays rounds of one inner action, restarting it each time. With an inner duration of 0.5, 4
// rounds and t = 0.4, now is 0.8: round one finishes and round two gets (0.8 - 0.5) / 0.5 = 0.6. A
// zero-length inner action runs all its rounds in a single update, and 0 rounds never start it.
void Repeat::update(float t) {
    double d = inner_->getDuration();
    double now = t >= 1 ? double(duration_) : double(t) * duration_;
    while (target_ && completed_ < times_) {
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        double end = d * (completed_ + 1);
        if (t >= 1 || now + kActionTimeEpsilon >= end) {
            // Counted before the inner action runs, so stop() called from its callback finds no
            // open round and does not stop it twice.
            ++completed_;
            innerStarted_ = false;
            inner_->update(1);
            inner_->stop();
            continue;
        }
        inner_->update(float((now - d * completed_) / d));
        break;
    }
}
void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    FiniteTimeAction::stop();
}

// --- RepeatForever

RefPtr<RepeatForever> RepeatForever::create(ActionPtr action) {
    if (!action) return nullptr;
    return own(new RepeatForever(std::move(action)));
}
RefPtr<Action> RepeatForever::clone() const {
    return create(inner_->cloneFinite());
}
RefPtr<Action> RepeatForever::reverse() const {
    auto r = inner_->reverseFinite();
    return r ? RefPtr<Action>(create(r)) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Rounds are run with the inner action's own step(), so its clock and done flag matter here,
    // unlike in Repeat.
    inner_->startWithTarget(target);
}
void RepeatForever::step(float dt) {
    inner_->step(dt);
    // A round that ended inside this frame hands its extra time to the next
    // round; a zero-length round runs once per frame.
    int guard = 0;
    // target_ is null if a callback stopped this action, which ends the loop. The guard caps the
    // rounds made up in one frame when dt is far longer than a round.
    while (target_ && inner_->isDone() && guard++ < 1000) {
        // Read before the restart, which resets the elapsed time. A round of 0.5 that reached 0.6
        // passes about 0.1 to the next one.
        double extra = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0 || extra <= kActionTimeEpsilon) break;
        inner_->step(float(extra));
    }
}
void RepeatForever::stop() {
    // The inner action has no target once it is stopped, so this check keeps it from being stopped
    // twice.
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

// --- easing

EaseRateAction::EaseRateAction(ActionPtr inner, float rate)
    : FiniteTimeAction(inner->getDuration()), inner_(std::move(inner)), rate_(rate) {}
void EaseRateAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // The inner action is started and stopped along with this one, but its progress comes from the
    // subclass's update().
    inner_->startWithTarget(target);
}
void EaseRateAction::stop() {
    if (inner_->getTarget()) inner_->stop();
    FiniteTimeAction::stop();
}

RefPtr<EaseIn> EaseIn::create(ActionPtr inner, float rate) {
    if (!inner) return nullptr;
    return own(new EaseIn(std::move(inner), rate));
}
RefPtr<Action> EaseIn::clone() const {
    return create(inner_->cloneFinite(), rate_);
}
RefPtr<Action> EaseIn::reverse() const {
    auto r = inner_->reverseFinite();
    return r ? RefPtr<Action>(EaseIn::create(r, 1 / rate_)) : nullptr;
}
void EaseIn::update(float t) {
    // Slow start for rates above 1: with rate 2, t = 0.5 gives 0.25. The end is passed as exactly
    // 1, which the inner action needs to finish.
    inner_->update(t >= 1 ? 1.0f : std::pow(t, rate_));
}

RefPtr<EaseOut> EaseOut::create(ActionPtr inner, float rate) {
    if (!inner) return nullptr;
    return own(new EaseOut(std::move(inner), rate));
}
RefPtr<Action> EaseOut::clone() const {
    return create(inner_->cloneFinite(), rate_);
}
RefPtr<Action> EaseOut::reverse() const {
    auto r = inner_->reverseFinite();
    return r ? RefPtr<Action>(EaseOut::create(r, 1 / rate_)) : nullptr;
}
void EaseOut::update(float t) {
    // The inverse curve, with a fast start for rates above 1: with rate 2, t = 0.25 gives 0.5.
    inner_->update(t >= 1 ? 1.0f : std::pow(t, 1 / rate_));
}

// --- instants

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return own(new CallFunc(std::move(fn)));
}
RefPtr<Action> CallFunc::clone() const {
    return create(fn_);
}
void CallFunc::execute() {
    // An empty function is allowed and does nothing. Unlike the variants below, this one does not
    // need a target.
    if (fn_) fn_();
}
RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return own(new CallFuncN(std::move(fn)));
}
RefPtr<Action> CallFuncN::clone() const {
    return create(fn_);
}
void CallFuncN::execute() {
    if (fn_ && target_) fn_(target_);
}
RefPtr<CallFuncND> CallFuncND::create(std::function<void(Node*, void*)> fn, void* data) {
    return own(new CallFuncND(std::move(fn), data));
}
RefPtr<Action> CallFuncND::clone() const {
    // Only the pointer is copied, so the clone passes the same data to its function.
    return create(fn_, data_);
}
void CallFuncND::execute() {
    if (fn_ && target_) fn_(target_, data_);
}
RefPtr<Place> Place::create(Vec2 p) {
    return own(new Place(p));
}
RefPtr<Action> Place::clone() const {
    return create(position_);
}
void Place::execute() {
    if (target_) target_->setPosition(position_);
}
RefPtr<Show> Show::create() {
    return own(new Show());
}
RefPtr<Action> Show::clone() const {
    return create();
}
RefPtr<Action> Show::reverse() const {
    return Hide::create();
}
void Show::execute() {
    if (target_) target_->setVisible(true);
}
RefPtr<Hide> Hide::create() {
    return own(new Hide());
}
RefPtr<Action> Hide::clone() const {
    return create();
}
RefPtr<Action> Hide::reverse() const {
    return Show::create();
}
void Hide::execute() {
    if (target_) target_->setVisible(false);
}
RefPtr<RemoveSelf> RemoveSelf::create() {
    return own(new RemoveSelf());
}
RefPtr<Action> RemoveSelf::clone() const {
    return create();
}
void RemoveSelf::execute() {
    // Removal can drop the parent's hold on the node. ActionManager::update() keeps its own
    // reference to the node and its actions until the step is over.
    if (target_) target_->removeFromParent();
}

}  // namespace engine
