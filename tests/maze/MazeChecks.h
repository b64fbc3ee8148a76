#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "maze/MazeModel.h"

namespace maze_test {

// Checks the invariants of a well-formed maze: walls recorded on both sides,
// closed borders, one start in column 0 and one finish in the last column, and
// open passages that form one tree over every touched cell (all cells when
// `whole`). Reports through gtest; returns the number of touched cells.
inline int expectWellFormed(const MazeModel& m, bool whole) {
    int starts = 0, finishes = 0, openings = 0, touched = 0;
    for (int c = 0; c < m.columns; ++c) {
        for (int r = 0; r < m.rows; ++r) {
            const MazeCube& cube = *m.cell(c, r);
            if (cube.isStart) {
                ++starts;
                EXPECT_EQ(c, 0) << "start not in column 0";
            }
            if (cube.isFinish) {
                ++finishes;
                EXPECT_EQ(c, m.columns - 1) << "finish not in the last column";
            }
            if (c == 0) {
                EXPECT_TRUE(cube.wallLeft) << "open border at " << c << "," << r;
            }
            if (c == m.columns - 1) {
                EXPECT_TRUE(cube.wallRight) << "open border at " << c << "," << r;
            }
            if (r == 0) {
                EXPECT_TRUE(cube.wallDown) << "open border at " << c << "," << r;
            }
            if (r == m.rows - 1) {
                EXPECT_TRUE(cube.wallUp) << "open border at " << c << "," << r;
            }
            if (c + 1 < m.columns) {
                EXPECT_EQ(cube.wallRight, m.cell(c + 1, r)->wallLeft)
                    << "one-sided wall at " << c << "," << r;
                openings += cube.wallRight ? 0 : 1;
            }
            if (r + 1 < m.rows) {
                EXPECT_EQ(cube.wallUp, m.cell(c, r + 1)->wallDown) << "one-sided wall at " << c << "," << r;
                openings += cube.wallUp ? 0 : 1;
            }
            touched += cube.getWallCount() < 4 ? 1 : 0;
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);
    if (m.columns * m.rows == 1) return 1;

    // Connected over the touched cells from the start, with one opening fewer
    // than cells: a tree.
    const MazePoint s = m.findStart();
    std::vector<char> seen(static_cast<size_t>(MazeModel::kMaxCells), 0);
    std::vector<std::pair<int, int>> todo{{static_cast<int>(s.column), static_cast<int>(s.row)}};
    seen[static_cast<size_t>(todo[0].first * MazeModel::kMaxRows + todo[0].second)] = 1;
    int reached = 0;
    while (!todo.empty()) {
        auto [c, r] = todo.back();
        todo.pop_back();
        ++reached;
        for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
            if (m.cell(c, r)->hasWall(d)) continue;
            const int nc = c + maze::columnStep(d), nr = r + maze::rowStep(d);
            if (!m.contains(nc, nr)) continue;
            char& mark = seen[static_cast<size_t>(nc * MazeModel::kMaxRows + nr)];
            if (!mark) {
                mark = 1;
                todo.push_back({nc, nr});
            }
        }
    }
    EXPECT_EQ(reached, touched) << "touched cells not all connected to the start";
    EXPECT_EQ(openings, touched - 1) << "passages do not form a tree";
    if (whole) {
        EXPECT_EQ(touched, m.columns * m.rows) << "untouched cells";
    }
    return touched;
}

}  // namespace maze_test
