/*
 * Sets the size of the grid from the level table or the caller, and closes the cells inside that
 * size while leaving those beyond it unchanged.
 */
#include "maze/MazeModel.h"

#include <algorithm>

MazeModel::MazeModel() {
    route.init();
    initMaze();
}

void MazeModel::setLevel(int level) {
    const LevelInfo& info = level_table::forLevel(level);
    setGeometry(info.columns, info.rows);
    moveLimitRatio = info.moveLimitRatio;
}

void MazeModel::setGeometry(int c, int r) {
    columns = std::clamp(c, 1, kMaxColumns);
    rows = std::clamp(r, 1, kMaxRows);
}

void MazeModel::initMaze() {
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) cells[c][r].reset(c, r);
    }
}
