#pragma once

// Direction codes shared by the route, the corridor runs, the steering and the
// race messages. Rows grow upwards, columns to the right.
enum : int {
    DIR_NONE = 0,
    DIR_UP = 1,     // row + 1
    DIR_LEFT = 2,   // column - 1
    DIR_DOWN = 3,   // row - 1
    DIR_RIGHT = 4,  // column + 1
};

namespace maze {

// Column and row steps of a direction code (0, 0 for DIR_NONE or an unknown code).
inline int columnStep(int direction) {
    return direction == DIR_RIGHT ? 1 : direction == DIR_LEFT ? -1 : 0;
}
inline int rowStep(int direction) {
    return direction == DIR_UP ? 1 : direction == DIR_DOWN ? -1 : 0;
}

// The direction code that goes back the way `direction` came (DIR_NONE for
// DIR_NONE or an unknown code).
inline int oppositeDirection(int direction) {
    switch (direction) {
        case DIR_UP:
            return DIR_DOWN;
        case DIR_DOWN:
            return DIR_UP;
        case DIR_LEFT:
            return DIR_RIGHT;
        case DIR_RIGHT:
            return DIR_LEFT;
        default:
            return DIR_NONE;
    }
}

// Marker rotation in clockwise degrees for a direction code (the marker faces up at 0).
inline float markerRotation(int direction) {
    switch (direction) {
        case DIR_LEFT:
            return 270.0f;
        case DIR_DOWN:
            return 180.0f;
        case DIR_RIGHT:
            return 90.0f;
        default:
            return 0.0f;
    }
}

}  // namespace maze
