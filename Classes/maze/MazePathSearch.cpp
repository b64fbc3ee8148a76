// Gate look-up, the route search, the dark-mode junction count and the corridor
// runs the marker makes.

#include <algorithm>
#include <vector>

#include "maze/Direction.h"
#include "maze/MazeModel.h"

namespace {

MazePoint findFlagged(const MazeCube (&cells)[MazeModel::kMaxColumns][MazeModel::kMaxRows], int columns,
                      int rows, bool MazeCube::*flag) {
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (cells[c][r].*flag) return MazePoint{static_cast<float>(c), static_cast<float>(r)};
        }
    }
    return MazePoint{};
}

}  // namespace

MazePoint MazeModel::findStart() const {
    return findFlagged(cells, columns, rows, &MazeCube::isStart);
}

MazePoint MazeModel::findFinish() const {
    return findFlagged(cells, columns, rows, &MazeCube::isFinish);
}

void MazeModel::searchRoot() {
    // The first start cell of each column is noted, so with several start cells
    // the one in the highest column wins.
    int startColumn = 0;
    int startRow = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (cells[c][r].isStart) {
                startColumn = c;
                startRow = r;
                break;
            }
        }
    }
    routeFound = false;
    searched_.reset();
    // A failed search pops every cell it pushed, so the route is left as it was.
    moveNextCell(startColumn, startRow);
}

void MazeModel::moveNextCell(int column, int row) {
    if (!contains(column, row)) return;
    // A route that would not fit the stack counts as not found: a path this deep
    // is not extended, so the finish beyond it is never reached.
    if (route.full()) return;
    // In a well-formed maze (a tree) every cell is entered at most once anyway;
    // the mark keeps a damaged file with loops from sending the search round them.
    const size_t index = static_cast<size_t>(column) * kMaxRows + static_cast<size_t>(row);
    if (searched_.test(index)) return;
    searched_.set(index);

    if (!route.push(new MazeCell(column, row, DIR_NONE))) return;  // full: checked above
    ++routeLength;
    MazeCell* here = route.last();
    const MazeCube& cube = cells[column][row];
    if (cube.isFinish) routeFound = true;

    // The neighbour this cell was entered from is skipped: the entry just below
    // the top of the route.
    auto cameFrom = [this](int c, int r) {
        const MazeCube* neighbour = cell(c, r);
        return neighbour != nullptr && neighbour->isVisit(route.top());
    };
    struct Way {
        bool MazeCube::*wall;
        int dc, dr, direction;
    };
    static constexpr Way kWays[] = {
        {&MazeCube::wallUp, 0, 1, DIR_UP},
        {&MazeCube::wallRight, 1, 0, DIR_RIGHT},
        {&MazeCube::wallDown, 0, -1, DIR_DOWN},
        {&MazeCube::wallLeft, -1, 0, DIR_LEFT},
    };
    for (const Way& way : kWays) {
        if (routeFound) break;
        if (cube.*way.wall) continue;
        const int c = column + way.dc;
        const int r = row + way.dr;
        if (cameFrom(c, r)) continue;
        moveNextCell(c, r);
        here->direction = way.direction;
    }

    if (routeFound) return;
    route.pop();
    --routeLength;
}

int MazeModel::searchJunction() {
    int junctions = 0;
    for (int32_t i = 0; i < route.count(); ++i) {
        const MazeCell step = route.get(i);
        const MazeCube* cube = cell(step.column, step.row);
        if (cube != nullptr && cube->getWallCount() <= 1) ++junctions;
    }
    minimumMoves = junctions + 1;
    // Float arithmetic, as the ratio is a float: 7 x 1.7 gives 11, 4 x 1.65 gives 6.
    moveLimit = static_cast<int32_t>(static_cast<float>(junctions) * moveLimitRatio);
    return junctions;
}

bool MazeModel::stepRun(int& c, int& r, int direction, int& next, bool& deadEnd) const {
    const int nc = c + maze::columnStep(direction);
    const int nr = r + maze::rowStep(direction);
    if (!contains(nc, nr)) return false;
    c = nc;
    r = nr;
    const MazeCube& entered = cells[c][r];
    // Straight on, else the first turn, else the other turn; a dead end when all
    // three are walled.
    int straight = direction, first = DIR_NONE, second = DIR_NONE;
    switch (direction) {
        case DIR_UP:
            first = DIR_RIGHT;
            second = DIR_LEFT;
            break;
        case DIR_LEFT:
            first = DIR_UP;
            second = DIR_DOWN;
            break;
        case DIR_DOWN:
            first = DIR_RIGHT;
            second = DIR_LEFT;
            break;
        case DIR_RIGHT:
            first = DIR_UP;
            second = DIR_DOWN;
            break;
        default:
            return false;
    }
    deadEnd = false;
    next = direction;
    if (!entered.hasWall(straight)) {
        next = straight;
    } else if (!entered.hasWall(first)) {
        next = first;
    } else if (!entered.hasWall(second)) {
        next = second;
    } else {
        deadEnd = true;
    }
    return true;
}

bool MazeModel::runContinues(const MazeCube& entered) const {
    return entered.getWallCount() == 2 && !entered.isStart && !entered.isFinish;
}

void MazeModel::findNextJunction(const Character& me, int& direction) {
    runLength = 0;
    if (!contains(me.column, me.row)) return;
    if (direction < DIR_UP || direction > DIR_RIGHT) {
        direction = DIR_NONE;
        return;
    }
    if (cells[me.column][me.row].hasWall(direction)) {
        direction = DIR_NONE;
        return;
    }
    int c = me.column;
    int r = me.row;
    while (runLength < kRunCapacity) {
        const int entering = direction;
        int next = entering;
        bool deadEnd = false;
        // A step off the grid (an open border in a damaged file) ends the run.
        if (!stepRun(c, r, entering, next, deadEnd)) break;
        runColumn[runLength] = c;
        runRow[runLength] = r;
        runDirection[runLength] = entering;
        ++runLength;
        if (deadEnd) break;
        direction = next;
        if (!runContinues(cells[c][r])) break;
    }
}

int MazeModel::walkCorridor(int column, int row, int direction, int& endColumn, int& endRow, int& arrival,
                            bool& reversible) const {
    reversible = false;
    const MazeCube* from = cell(column, row);
    if (from == nullptr || direction < DIR_UP || direction > DIR_RIGHT || from->hasWall(direction)) return 0;
    int c = column, r = row, length = 0;
    // Every wall seen from both sides (a damaged file may say otherwise).
    bool bothWays = true;
    // A tree has no loop; the bound only guards damaged grids.
    const int bound = columns * rows;
    while (length < bound) {
        int next = direction;
        bool deadEnd = false;
        if (!stepRun(c, r, direction, next, deadEnd)) break;
        ++length;
        if (cells[c][r].hasWall(maze::oppositeDirection(direction))) bothWays = false;
        if (deadEnd || !runContinues(cells[c][r])) {
            endColumn = c;
            endRow = r;
            arrival = direction;
            reversible = bothWays;
            break;
        }
        direction = next;
    }
    return length;
}

int MazeModel::corridorRunLength(int column, int row, int direction) const {
    int endColumn = 0, endRow = 0, arrival = 0;
    bool reversible = false;
    return walkCorridor(column, row, direction, endColumn, endRow, arrival, reversible);
}

int MazeModel::longestCorridorRun() const {
    // Through the cells a run continues in there is one way on, so the run
    // from A that stops on B is the run from B back to A (when every wall on
    // the way is seen from both sides): each corridor is walked from one end.
    auto bit = [](int direction) { return uint8_t(1u << direction); };
    std::vector<uint8_t> walked(size_t(columns) * size_t(rows), 0);
    int longest = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const MazeCube& cube = cells[c][r];
            // A marker only ever stands on the cells where runs end.
            if (runContinues(cube)) continue;
            for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
                if (walked[size_t(c) * size_t(rows) + size_t(r)] & bit(d)) continue;
                int endColumn = 0, endRow = 0, arrival = 0;
                bool reversible = false;
                longest = std::max(longest, walkCorridor(c, r, d, endColumn, endRow, arrival, reversible));
                if (reversible)
                    walked[size_t(endColumn) * size_t(rows) + size_t(endRow)] |=
                        bit(maze::oppositeDirection(arrival));
            }
        }
    }
    return longest;
}

int MazeModel::untouchedCellCount() const {
    int n = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) n += cells[c][r].getWallCount() == 4 ? 1 : 0;
    }
    return n;
}
