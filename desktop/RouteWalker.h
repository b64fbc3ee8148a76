#pragma once

#include <functional>

#include "engine/core/Geometry.h"

namespace desktop {

// Plays the running play scene's route by real drags, one per corridor run:
// for the script's `walk`. Each frame it either waits (no play yet, the
// opening animation, a run still going), or goes through one drag: finger
// down in the middle of the screen, a move of 40 points towards the route's
// next cell, held a frame so the run starts, then up.
class RouteWalker {
public:
    enum class Phase { Touch, Down, Moved, Held };
    using Touch = std::function<void(int phase, engine::Vec2 at)>;  // 0 down, 1 move, 2 up

    // One frame of a walk of at most `runs` runs (0: until the play ends);
    // true when the walk has ended (it is then ready for the next).
    bool frame(int runs, const Touch& touch);

private:
    void reset();

    Phase phase_ = Phase::Touch;
    int runsDone_ = 0;
    engine::Vec2 to_;
};

// The until conditions: a play takes touches / its result overlay shows / a
// yes-no popup is open anywhere in the running scene.
bool playTakesTouches();
bool playShowsResult();
bool choicePopupShows();

}  // namespace desktop
