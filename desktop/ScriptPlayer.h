#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Script.h"
#include "engine/core/Geometry.h"

namespace desktop {

// Plays a runner script against the running game, one frame at a time.
//
// The runner calls afterFrame() once after each rendered frame (before it is
// presented). Commands run in order until one that takes time: `wait S` lets
// S seconds of frames pass (S x 60 frames in fixed-step mode, S seconds of
// frame time otherwise), `frames N` lets N frames pass, `drag` goes down at
// its start and then moves one step per frame over its time, lifting at the
// end point, `walk` and `until` run until their condition holds. Everything
// else happens at once: input events take effect in
// the next frame; `shot` and `dump` capture the frame just rendered.
class ScriptPlayer {
public:
    enum class TouchPhase { Down, Move, Up };
    struct Hooks {
        std::function<void(TouchPhase, engine::Vec2)> touch;  // design points
        std::function<void()> back;
        std::function<bool(const std::string&)> shot;
        std::function<bool(const std::string&)> dump;
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> quit;
        std::function<void(int code, const std::vector<std::string>& args)> host;
        // `walk` and `until`: called once a frame while the command runs (first
        // in the frame it starts); true ends it. `runs` is the walk's run limit
        // (0: none); `condition` the until's word.
        std::function<bool(int runs)> walk;
        std::function<bool(const std::string& condition)> until;
        std::function<void(const std::string& kind, int type)> popup;
    };

    ScriptPlayer(std::vector<ScriptCommand> commands, Hooks hooks, bool fixedStep);

    void afterFrame(float dt);
    // Every command has run (or quit was reached).
    bool finished() const { return next_ >= commands_.size() && !busy(); }
    // Shots or dumps that could not be written.
    int failures() const { return failures_; }

private:
    bool busy() const { return waitFrames_ > 0 || waitSeconds_ > 0 || dragFrames_ > 0 || polling_; }
    // One frame of a running walk or until; true when it has ended.
    bool pollStep(float dt);
    void runCommand(const ScriptCommand& c);

    std::vector<ScriptCommand> commands_;
    Hooks hooks_;
    bool fixedStep_;
    size_t next_ = 0;
    long waitFrames_ = 0;
    double waitSeconds_ = 0;
    engine::Vec2 dragFrom_, dragTo_;
    long dragFrames_ = 0, dragStep_ = 0, dragTotal_ = 0;
    int failures_ = 0;
    bool polling_ = false;
    ScriptCommand polled_;
    double pollLeft_ = 0;  // seconds before an until gives up
};

}  // namespace desktop
