#pragma once

#include <cstdint>

// The way a play is played. A two-player race is STAGE or DARK with the
// race flag of GameManager set.
struct GameMode {
    enum Type : int32_t {
        STAGE = 0,        // numbered stages 1-1000, star grades against a time limit
        TIME_ATTACK = 1,  // one random large maze (levels 501-1000) against an open clock
        DARK = 2,         // dark stages 1-600: lit surroundings only, moves limited, points
    };
};
