/*
 * Turns a level number into a size class and the class into its table row. The look-ups share
 * kBounds, so the class of a level and the first and last level of a class agree.
 */
#include "maze/LevelTable.h"

namespace level_table {
namespace {

// Row i is class i, in the order of kBounds. The last row, 37 x 49, fills the whole capacity of
// MazeModel.
constexpr LevelInfo kRows[kClassCount] = {
    // cell, cols, rows, offset, 3-star, 2-star, time, wall, move ratio, s/cell
    {47, 10, 13, 5, 0.24f, 0.5f, 80, 8, 1.7f, 0.1f},    {36, 13, 17, 6, 0.21f, 0.5f, 80, 6, 1.7f, 0.1f},
    {33, 14, 19, 10, 0.25f, 0.5f, 80, 6, 1.7f, 0.1f},   {32, 15, 20, 0, 0.22f, 0.5f, 96, 6, 1.7f, 0.1f},
    {26, 18, 24, 5, 0.24f, 0.5f, 104, 4, 1.7f, 0.08f},  {22, 22, 29, 0, 0.3f, 0.6f, 120, 2, 1.7f, 0.08f},
    {16, 30, 40, 0, 0.48f, 0.6f, 150, 2, 1.65f, 0.07f}, {13, 37, 49, 0, 0.78f, 0.88f, 180, 2, 1.65f, 0.05f},
};

}  // namespace

int sizeClass(int level) {
    // Bounds are inclusive: level 10 stays in class 0, level 11 takes class 1, and 501 passes all
    // seven bounds.
    for (int i = 0; i < kClassCount - 1; ++i) {
        if (level <= kBounds[i]) return i;
    }
    return kClassCount - 1;
}

const LevelInfo& forLevel(int level) {
    return kRows[sizeClass(level)];
}

const LevelInfo& forClass(int c) {
    if (c < 0) c = 0;
    if (c >= kClassCount) c = kClassCount - 1;
    return kRows[c];
}

int firstLevelOfClass(int c) {
    if (c <= 0) return kFirstLevel;
    if (c >= kClassCount) c = kClassCount - 1;
    // Class 2 starts at kBounds[1] + 1 = 31.
    return kBounds[c - 1] + 1;
}

int lastLevelOfClass(int c) {
    if (c < 0) c = 0;
    if (c >= kClassCount - 1) return kLastLevel;
    return kBounds[c];
}

}  // namespace level_table
