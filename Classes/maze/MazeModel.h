#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "maze/Character.h"
#include "maze/Direction.h"
#include "maze/LevelTable.h"
#include "maze/MazeCell.h"
#include "maze/MazeCube.h"
#include "maze/Stack.h"

// A grid position as floats (column, row), what the gate look-ups return.
struct MazePoint {
    float column = 0.0f;
    float row = 0.0f;
};

// The maze of one play (or of the level builder): the grid of cells, the route
// from the start gate to the finish gate, the last corridor run, and the
// operations on them. It needs no scene: the play scene owns one and forwards
// its members to it; the level builder and the tests use it directly.
//
// The operations are spread over files by concern: MazeModel.cpp (grid),
// MazeMapFile.cpp (level files), MazePathSearch.cpp (route, junctions, runs),
// MazeGenerator.cpp (random mazes).
namespace engine {
class AtomicFileBatch;
}

class MazeModel {
public:
    static constexpr int kMaxColumns = 37;
    static constexpr int kMaxRows = 49;  // also the column stride of the grid
    static constexpr int kMaxCells = kMaxColumns * kMaxRows;
    static constexpr int kRunCapacity = 100;

    MazeModel();

    // --- geometry -----------------------------------------------------------
    // Takes `columns`, `rows` and `moveLimitRatio` from the level table row of a
    // level. Does not touch the cells; call initMaze() afterwards.
    void setLevel(int level);
    // Sets the geometry directly, clamped to 1..37 columns and 1..49 rows.
    void setGeometry(int columns, int rows);
    int32_t getColumns() const { return columns; }
    int32_t getRows() const { return rows; }
    bool contains(int column, int row) const {
        // The capacity bounds are implied by the geometry; stating them lets the
        // compiler see that no index reaches past the grid.
        return column >= 0 && column < columns && column < kMaxColumns && row >= 0 && row < rows &&
               row < kMaxRows;
    }
    // The cube at (column, row), or null outside the current geometry.
    MazeCube* cell(int column, int row) { return contains(column, row) ? &cells[column][row] : nullptr; }
    const MazeCube* cell(int column, int row) const {
        return contains(column, row) ? &cells[column][row] : nullptr;
    }

    // Fills the columns x rows cells with closed boxes (four walls, no gates,
    // centre 0, own coordinates).
    void initMaze();

    // --- level files (MazeMapFile.cpp) ----------------------------------------
    // "leveldata/level%03d.dat" for a level, "level%03d.dat" for a builder file.
    static std::string levelResourceName(int level);
    static std::string levelFileName(int number);
    // Reads the level's file through the engine's resource search paths into the
    // grid. False (grid untouched) when nothing could be read. A short file leaves
    // the remaining cells as they were; bytes past columns x rows are ignored.
    [[nodiscard]] bool readMapfile(int level);
    // The same from bytes already in memory: byte k is the cell (k / rows, k % rows).
    void loadMapBytes(const uint8_t* data, size_t size);
    // The columns x rows cell bytes, column-major; also refreshes each `encoded`.
    std::vector<uint8_t> encodeMap();
    // Writes the grid to the first free "level%03d.dat" in `folder` (the working
    // directory when empty), starting the search at nextLevelFileNumber and
    // leaving it at the number written. Returns that number, or 0 on failure.
    // With a batch the file goes into it (in place once the batch is committed;
    // names already in the batch count as taken).
    int writeMapfile(const std::string& folder = std::string(), engine::AtomicFileBatch* batch = nullptr);

    // --- path analysis (MazePathSearch.cpp) ----------------------------------
    // The first cell with the flag, scanning column 0 first and each column from
    // row 0 upwards; (0, 0) when none is flagged.
    MazePoint findStart() const;
    MazePoint findFinish() const;
    // Depth-first search from the start cell for the finish cell. Leaves the
    // path on `route` (start at the bottom, finish on top, each cell with the
    // direction to the next) and its length in `routeLength`; an empty route
    // and 0 when the finish is unreachable or the route would not fit the stack.
    void searchRoot();
    // The recursive step of searchRoot.
    void moveNextCell(int column, int row);
    // Dark-mode budget from the route: J = route cells with at most one wall;
    // minimumMoves = J + 1, moveLimit = J x moveLimitRatio truncated. Returns J.
    int searchJunction();
    // The corridor run from the cell of `me` in `direction` into runLength and
    // the run arrays: it follows bends and ends on the first junction, dead end,
    // start or finish cell it enters, or after kRunCapacity cells. A walled
    // direction is refused (direction becomes 0, empty run). `direction` ends as
    // the direction chosen at the last cell (unchanged at a dead end).
    void findNextJunction(const Character& me, int& direction);
    // Length of the run from (column, row) in `direction` without the cap
    // (0 when refused); for checks of generated and shipped mazes.
    int corridorRunLength(int column, int row, int direction) const;
    // The longest run a marker can make: from every cell a run can start on (a
    // gate, junction or dead end) in every open direction.
    int longestCorridorRun() const;
    // Cells that still have all four walls.
    int untouchedCellCount() const;

    // --- generation (MazeGenerator.cpp) ----------------------------------------
    // Generator direction (0 stuck, 1 up, 2 right, 3 down, 4 left) towards a
    // random untouched neighbour.
    int getRandomPath(int column, int row);
    // Carves a perfect maze into a grid that initMaze() has just closed; start
    // gate in column 0, finish gate in the last column. Draws from engine::random48().
    void makeMaze();

    // --- state ------------------------------------------------------------------
    int32_t columns = level_table::forLevel(1).columns;
    int32_t rows = level_table::forLevel(1).rows;
    float moveLimitRatio = level_table::forLevel(1).moveLimitRatio;

    Stack<MazeCell> route;
    int32_t routeLength = 0;
    bool routeFound = false;

    int32_t runLength = 0;
    int32_t runColumn[kRunCapacity] = {};
    int32_t runRow[kRunCapacity] = {};
    int32_t runDirection[kRunCapacity] = {};

    int32_t minimumMoves = 99;
    int32_t moveLimit = 99;

    int32_t nextLevelFileNumber = 1;

private:
    // One step of a corridor run: from (c, r) moving `direction`. False when the
    // step would leave the grid. Otherwise (c, r) is the entered cell, `next` the
    // direction to go on in, and `deadEnd` tells that every way on is walled.
    bool stepRun(int& c, int& r, int direction, int& next, bool& deadEnd) const;
    // A run may continue through the cell just entered.
    bool runContinues(const MazeCube& entered) const;
    // corridorRunLength, also giving where the run stopped: the cell and the
    // direction it was entered in. `reversible`: the run stopped on a cell and
    // the run from there back (opposite the arrival) is this run reversed.
    int walkCorridor(int column, int row, int direction, int& endColumn, int& endRow, int& arrival,
                     bool& reversible) const;

    MazeCube cells[kMaxColumns][kMaxRows];
    std::bitset<kMaxCells> searched_;  // cells the route search has entered
};
