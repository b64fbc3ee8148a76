#pragma once

#include <initializer_list>
#include <utility>

#include "maze/MazeModel.h"

namespace maze_test {

using Cell = std::pair<int, int>;  // (column, row)

// Opens the walls between each pair of neighbouring cells along a path, on both
// sides, as a well-formed maze records them.
inline void carve(MazeModel& m, std::initializer_list<Cell> path) {
    const Cell* prev = nullptr;
    for (const Cell& cell : path) {
        if (prev != nullptr) {
            const int dc = cell.first - prev->first;
            const int dr = cell.second - prev->second;
            MazeCube* a = m.cell(prev->first, prev->second);
            MazeCube* b = m.cell(cell.first, cell.second);
            if (dc == 1) {
                a->wallRight = false;
                b->wallLeft = false;
            }
            if (dc == -1) {
                a->wallLeft = false;
                b->wallRight = false;
            }
            if (dr == 1) {
                a->wallUp = false;
                b->wallDown = false;
            }
            if (dr == -1) {
                a->wallDown = false;
                b->wallUp = false;
            }
        }
        prev = &cell;
    }
}

// A 5 x 4 maze (rows grow upwards):
//
//   row 3   .  .  D  +  .        S start (0,1), F finish (4,1), J junction (3,2)
//   row 2   .  +--+--J--+        D dead ends (2,3), (2,0), (4,0)
//   row 1   S--+  .  |  F
//   row 0   .  .  D--+  D        (4,2)-(4,1)-(4,0) runs on past the finish
//
// Corridor S (0,1) -> (1,1) -> (1,2) -> (2,2) -> J (3,2); from J: up (3,3) then
// left to the dead end (2,3); right (4,2) then down to F (4,1) and on to (4,0);
// down (3,1), (3,0), then left to the dead end (2,0).
inline void buildBranchMaze(MazeModel& m) {
    m.setGeometry(5, 4);
    m.initMaze();
    carve(m, {{0, 1}, {1, 1}, {1, 2}, {2, 2}, {3, 2}});
    carve(m, {{3, 2}, {3, 3}, {2, 3}});
    carve(m, {{3, 2}, {4, 2}, {4, 1}, {4, 0}});
    carve(m, {{3, 2}, {3, 1}, {3, 0}, {2, 0}});
    m.cell(0, 1)->isStart = true;
    m.cell(4, 1)->isFinish = true;
}

// A single corridor that visits every cell of the grid column by column (up
// column 0, down column 1, ...), start on its first cell and the finish on the
// cell `finishIndex` steps along it.
inline void buildSerpentine(MazeModel& m, int columns, int rows, int finishIndex) {
    m.setGeometry(columns, rows);
    m.initMaze();
    int index = 0;
    Cell prev{-1, -1};
    for (int c = 0; c < columns; ++c) {
        for (int k = 0; k < rows; ++k) {
            const int r = (c % 2 == 0) ? k : rows - 1 - k;
            if (prev.first >= 0) carve(m, {prev, {c, r}});
            if (index == 0) m.cell(c, r)->isStart = true;
            if (index == finishIndex) m.cell(c, r)->isFinish = true;
            prev = {c, r};
            ++index;
        }
    }
}

}  // namespace maze_test
