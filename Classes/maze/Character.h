#pragma once

#include <cstdint>

// A marker's position on the grid. `ready` is false while a corridor run of the
// marker is being animated.
struct Character {
    int32_t column = 0;
    int32_t row = 0;
    bool ready = true;
};
