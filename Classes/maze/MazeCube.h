#pragma once

#include <cstdint>

struct MazeCell;

// One maze cell: four walls, the two gate flags, its coordinates and the centre
// the renderer puts it at. A plain record; the grid owns it by value.
class MazeCube {
public:
    bool visited = false;   // cleared on every (re)initialisation; nothing reads it
    bool wallUp = true;     // towards row + 1
    bool wallDown = true;   // towards row - 1
    bool wallLeft = true;   // towards column - 1
    bool wallRight = true;  // towards column + 1
    bool isStart = false;
    bool isFinish = false;
    int32_t centerX = 0;  // maze points; 0 until the maze is drawn
    int32_t centerY = 0;
    int32_t column = 0;
    int32_t row = 0;
    int8_t encoded = 0;  // the byte of the last toString()

    // Cell byte bits (level files).
    static constexpr int kBitWallUp = 0;
    static constexpr int kBitWallDown = 1;
    static constexpr int kBitWallLeft = 2;
    static constexpr int kBitWallRight = 3;
    static constexpr int kBitStart = 4;
    static constexpr int kBitFinish = 5;

    // Number of walls set (0-4): 4 untouched or unreachable, 3 dead end,
    // 2 corridor or bend, 1 or 0 junction.
    int getWallCount() const;

    // True when this cube's column and row equal the cell's (direction ignored).
    // A null cell is never visited.
    bool isVisit(const MazeCell* cell) const;

    // Builds the cell byte, keeps it in `encoded` and returns it.
    int8_t toString();

    // Takes the six flags from the byte (bits 6-7 ignored), clears `visited`,
    // sets the coordinates and clears the centre. Returns 0.
    int parse(int8_t flags, int column, int row);

    // The closed box of a fresh grid: four walls, no gate, centre 0.
    void reset(int column, int row);

    // Wall on the side of a direction code; true for DIR_NONE and unknown codes.
    bool hasWall(int direction) const;
    // Sets or clears the wall on the side of a direction code (ignores others).
    void setWall(int direction, bool wall);
};
