// Random perfect mazes: a random walk into untouched cells that, when stuck,
// restarts from the carved cells in the order they were carved.

#include <cstdlib>

#include "engine/platform/Random.h"
#include "maze/MazeModel.h"

namespace {

// Generator directions (internal numbering, not the direction codes).
enum GenDirection { GEN_STUCK = 0, GEN_UP = 1, GEN_RIGHT = 2, GEN_DOWN = 3, GEN_LEFT = 4 };

}  // namespace

// Four walls serve as the mark of an untouched cell, since every carve opens a wall in both the
// cell it leaves and the cell it enters. A stuck cell returns before the draw and uses up no
// random number.
int MazeModel::getRandomPath(int column, int row) {
    auto untouched = [this](int c, int r) {
        const MazeCube* cube = cell(c, r);
        return cube != nullptr && cube->getWallCount() == 4;
    };
    int candidates[4];
    int n = 0;
    // The order of these tests decides which neighbour a draw selects, so changing it changes the
    // maze a seed produces. With only right and up free, a draw of 7 gives 7 % 2 = 1, which is up.
    if (column - 1 >= 0 && untouched(column - 1, row)) candidates[n++] = GEN_LEFT;
    if (column + 1 <= columns - 1 && untouched(column + 1, row)) candidates[n++] = GEN_RIGHT;
    if (row - 1 >= 0 && untouched(column, row - 1)) candidates[n++] = GEN_DOWN;
    if (row + 1 <= rows - 1 && untouched(column, row + 1)) candidates[n++] = GEN_UP;
    if (n == 0) return GEN_STUCK;
    return candidates[engine::random48().next() % n];
}

void MazeModel::makeMaze() {
    // Both gate rows are drawn before the carving; moving either draw would shift the random
    // sequence for the rest of the maze.
    const int startRow = static_cast<int>(engine::random48().next() % rows);
    const int finishRow = static_cast<int>(engine::random48().next() % rows);
    cells[0][startRow].isStart = true;

    struct Carved {
        int16_t column, row;
    };
    // Used as a queue: carving appends at writeIndex and a stuck walk takes the next cell at
    // readIndex.
    Carved carved[kMaxCells];
    int writeIndex = 0;
    int readIndex = 0;

    int c = 0;
    int r = 0;
    for (;;) {
        const int way = getRandomPath(c, r);
        if (way != GEN_STUCK) {
            // Both cubes must lose the shared wall, or the passage would be open from one side
            // only.
            MazeCube& from = cells[c][r];
            switch (way) {
                case GEN_UP:
                    from.wallUp = false;
                    ++r;
                    cells[c][r].wallDown = false;
                    break;
                case GEN_RIGHT:
                    from.wallRight = false;
                    ++c;
                    cells[c][r].wallLeft = false;
                    break;
                case GEN_DOWN:
                    from.wallDown = false;
                    --r;
                    cells[c][r].wallUp = false;
                    break;
                default:
                    from.wallLeft = false;
                    --c;
                    cells[c][r].wallRight = false;
                    break;
            }
            // Every carve enters an untouched cell, so at most cells - 1 entries.
            if (writeIndex < kMaxCells)
                carved[writeIndex++] = Carved{static_cast<int16_t>(c), static_cast<int16_t>(r)};
            continue;
        }
        // Each entry is taken once, so a neighbour not chosen from it may stay closed;
        // LevelBuilder rejects such mazes when requireWholeMaze is set.
        if (readIndex >= writeIndex) break;
        c = carved[readIndex].column;
        r = carved[readIndex].row;
        ++readIndex;
    }

    cells[columns - 1][finishRow].isFinish = true;
}
