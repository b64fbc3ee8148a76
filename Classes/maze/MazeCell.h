#pragma once

#include <cstdint>

// One cell coordinate of the route, with the direction code towards the next
// route cell (0 on the last one).
struct MazeCell {
    int32_t column = 0;
    int32_t row = 0;
    int32_t direction = 0;

    MazeCell() = default;
    MazeCell(int32_t c, int32_t r, int32_t d = 0) : column(c), row(r), direction(d) {}
};
