#pragma once

#include <cstdint>

// Geometry and play parameters of a level, from the row of the level table whose
// bound holds the level number.
struct LevelInfo {
    int32_t cellSize;
    int32_t columns;
    int32_t rows;
    int32_t offset;  // offsetX = offsetY
    float threeStarRatio;
    float twoStarRatio;
    int32_t timeLimit;  // seconds
    int32_t wallWidth;
    float moveLimitRatio;
    float cellMoveTime;  // seconds per cell
};

namespace level_table {

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 1000;
constexpr int kClassCount = 8;
// Upper bounds of the first seven size classes; a level above the last takes the eighth.
constexpr int kBounds[kClassCount - 1] = {10, 30, 50, 70, 100, 200, 500};

// Size class 0-7 of a level (levels below 1 fall in class 0).
int sizeClass(int level);
// The table row of a level.
const LevelInfo& forLevel(int level);
// The table row of a size class 0-7 (clamped).
const LevelInfo& forClass(int sizeClass);
// First and last level number of a size class (1..10, 11..30, ..., 501..1000).
int firstLevelOfClass(int sizeClass);
int lastLevelOfClass(int sizeClass);

}  // namespace level_table
