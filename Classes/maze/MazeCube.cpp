/*
 * Holds the walls and gates of one cell and converts them to and from the single byte stored in
 * level files. toString() and parse() use the same bit positions, so a change to those affects
 * reading and writing alike.
 */
#include "maze/MazeCube.h"

#include "maze/Direction.h"
#include "maze/MazeCell.h"

int MazeCube::getWallCount() const {
    return int(wallUp) + int(wallDown) + int(wallLeft) + int(wallRight);
}

bool MazeCube::isVisit(const MazeCell* cell) const {
    return cell != nullptr && cell->column == column && cell->row == row;
}

int8_t MazeCube::toString() {
    // A closed cell without gates gives 1 + 2 + 4 + 8 = 15; a start cell open to the right gives 1
    // + 2 + 4 + 16 = 23.
    unsigned value = (unsigned(wallUp) << kBitWallUp) | (unsigned(wallDown) << kBitWallDown) |
                     (unsigned(wallLeft) << kBitWallLeft) | (unsigned(wallRight) << kBitWallRight) |
                     (unsigned(isStart) << kBitStart) | (unsigned(isFinish) << kBitFinish);
    encoded = static_cast<int8_t>(value);
    return encoded;
}

// `encoded` is left alone here and keeps its earlier value until the next toString().
int MazeCube::parse(int8_t flags, int c, int r) {
    // The byte is signed; shifting its unsigned pattern keeps bits 6-7 out of every flag.
    const unsigned bits = static_cast<uint8_t>(flags);
    auto flag = [bits](int bit) { return ((bits >> bit) & 1u) != 0; };
    wallUp = flag(kBitWallUp);
    wallDown = flag(kBitWallDown);
    wallLeft = flag(kBitWallLeft);
    wallRight = flag(kBitWallRight);
    isStart = flag(kBitStart);
    isFinish = flag(kBitFinish);
    visited = false;
    column = c;
    row = r;
    centerX = 0;
    centerY = 0;
    return 0;
}

void MazeCube::reset(int c, int r) {
    *this = MazeCube();
    column = c;
    row = r;
}

bool MazeCube::hasWall(int direction) const {
    switch (direction) {
        case DIR_UP:
            return wallUp;
        case DIR_DOWN:
            return wallDown;
        case DIR_LEFT:
            return wallLeft;
        case DIR_RIGHT:
            return wallRight;
        default:
            // An unknown direction counts as blocked, so a caller that tests before moving stays
            // where it is.
            return true;
    }
}

// Changes this cube only; the neighbour holds its own copy of the shared wall, which has to be set
// separately.
void MazeCube::setWall(int direction, bool wall) {
    switch (direction) {
        case DIR_UP:
            wallUp = wall;
            break;
        case DIR_DOWN:
            wallDown = wall;
            break;
        case DIR_LEFT:
            wallLeft = wall;
            break;
        case DIR_RIGHT:
            wallRight = wall;
            break;
        default:
            break;
    }
}
