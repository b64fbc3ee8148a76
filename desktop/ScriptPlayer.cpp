/*
 * Plays parsed script commands through the hooks as frames go by. A command that takes time leaves
 * its state in a member that busy() reads: frames or seconds left, drag steps, or a running poll.
 * Later calls of afterFrame() work that off first; once nothing is busy they run commands in order
 * until one is busy again. Several commands can therefore run in one frame, and the one after a
 * finished wait starts in that same frame.
 */
#include "ScriptPlayer.h"

#include <climits>
#include <cmath>

#include "engine/platform/Log.h"

namespace desktop {

namespace {
constexpr double kFrame = 1.0 / 60;
constexpr double kDefaultUntilSeconds = 60;
constexpr double kLongestWalkSeconds = 600;
// A count held in an int; the parser refuses what does not fit, and a float
// of a count near the top (2147483647 reads as 2^31) is held at the top.
int toCount(double n) {
    if (!(n > 0)) return 0;
    if (n >= double(INT_MAX)) return INT_MAX;
    return int(std::lround(n));
}
// Rounds to the nearest frame: 0.5 s gives 30, 0.01 s gives 1, and 0.005 s gives 0, which does not
// wait at all.
long framesFor(double seconds) {
    return toCount(seconds / kFrame);
}
}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, Hooks hooks, bool fixedStep)
    : commands_(std::move(commands)), hooks_(std::move(hooks)), fixedStep_(fixedStep) {}

void ScriptPlayer::afterFrame(float dt) {
    if (dragFrames_ > 0) {
        ++dragStep_;
        // A drag of 0.1 s has 6 steps, so t goes 1/6, 2/6 and on to 1. The last step sends the
        // move to the end point and then the up.
        const float t = float(dragStep_) / float(dragTotal_);
        const engine::Vec2 p = dragFrom_ + (dragTo_ - dragFrom_) * t;
        hooks_.touch(TouchPhase::Move, p);
        if (--dragFrames_ == 0) hooks_.touch(TouchPhase::Up, dragTo_);
        if (dragFrames_ > 0) return;
    }
    if (polling_ && !pollStep(dt)) return;
    // After "frames 3" the next command runs on the third call from here.
    if (waitFrames_ > 0 && --waitFrames_ > 0) return;
    if (waitSeconds_ > 0) {
        waitSeconds_ -= dt;
        if (waitSeconds_ > 0) return;
        // The time by which the last frame overshot is dropped, not taken off the next wait.
        waitSeconds_ = 0;
    }
    while (next_ < commands_.size() && !busy()) runCommand(commands_[next_++]);
}

void ScriptPlayer::runCommand(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    const auto& n = c.numbers;
    switch (c.kind) {
        case K::Wait:
            if (fixedStep_)
                waitFrames_ = framesFor(n[0]);
            else
                waitSeconds_ = n[0];
            break;
        case K::Frames:
            waitFrames_ = toCount(n[0]);
            break;
        case K::Tap:
            hooks_.touch(TouchPhase::Down, {n[0], n[1]});
            hooks_.touch(TouchPhase::Up, {n[0], n[1]});
            break;
        case K::Down:
            hooks_.touch(TouchPhase::Down, {n[0], n[1]});
            break;
        case K::Move:
            hooks_.touch(TouchPhase::Move, {n[0], n[1]});
            break;
        case K::Up:
            hooks_.touch(TouchPhase::Up, {n[0], n[1]});
            break;
        case K::Drag:
            dragFrom_ = {n[0], n[1]};
            dragTo_ = {n[2], n[3]};
            // At least one step, so that a drag of 0 s still sends its move and its up on the next
            // call.
            dragTotal_ = dragFrames_ = std::max(1L, framesFor(n[4]));
            dragStep_ = 0;
            hooks_.touch(TouchPhase::Down, dragFrom_);
            break;
        case K::Back:
            hooks_.back();
            break;
        case K::Shot:
            if (!hooks_.shot(c.file)) {
                ENGINE_LOG_ERROR("script line %d: cannot write the shot %s", c.line, c.file.c_str());
                ++failures_;
            }
            break;
        case K::Dump:
            if (!hooks_.dump(c.file)) {
                ENGINE_LOG_ERROR("script line %d: cannot write the dump %s", c.line, c.file.c_str());
                ++failures_;
            }
            break;
        case K::Background:
            hooks_.background();
            break;
        case K::Foreground:
            hooks_.foreground();
            break;
        case K::Quit:
            hooks_.quit();
            // Drops the rest of the script. This holds because afterFrame() moves next_ on before
            // the command runs.
            next_ = commands_.size();
            break;
        case K::Host:
            hooks_.host(c.code, c.args);
            break;
        case K::Walk:
        case K::Until:
            polled_ = c;
            polling_ = true;
            pollLeft_ = c.kind == K::Until ? (n.empty() ? kDefaultUntilSeconds : n[0]) : kLongestWalkSeconds;
            // Asks at once, so a condition that already holds costs no frame.
            pollStep(0);
            break;
        case K::Popup:
            if (hooks_.popup) hooks_.popup(c.file, c.code);
            break;
    }
}

bool ScriptPlayer::pollStep(float dt) {
    const bool walk = polled_.kind == ScriptCommand::Kind::Walk;
    bool done;
    if (walk) {
        done = !hooks_.walk ||
               hooks_.walk(polled_.numbers.empty() ? 0 : toCount(std::floor(polled_.numbers[0])));
    } else {
        done = !hooks_.until || hooks_.until(polled_.condition);
    }
    // The hook is asked before the time is tested, so a condition met on the last poll still
    // counts. Giving up is logged but not added to failures_, and the script goes on.
    pollLeft_ -= fixedStep_ ? kFrame : double(dt);
    if (!done && pollLeft_ <= 0) {
        engine::log("script line %d: %s gave up waiting", polled_.line, walk ? "walk" : "until");
        done = true;
    }
    if (done) polling_ = false;
    return done;
}

}  // namespace desktop
