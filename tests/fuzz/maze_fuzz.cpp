// A level file read into the grid, then the route search, the dark-mode budget
// and the corridor runs over it. The first two bytes choose the grid size.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "maze/MazeModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    if (size < 2) return 0;
    static MazeModel maze;  // large: kept between runs, fully reset below
    maze.setGeometry(1 + data[0] % MazeModel::kMaxColumns, 1 + data[1] % MazeModel::kMaxRows);
    maze.initMaze();
    maze.loadMapBytes(data + 2, size - 2);
    maze.findStart();
    maze.findFinish();
    maze.searchRoot();
    maze.searchJunction();
    maze.longestCorridorRun();
    maze.untouchedCellCount();
    const MazePoint start = maze.findStart();
    Character me;
    me.column = static_cast<int32_t>(start.column);
    me.row = static_cast<int32_t>(start.row);
    for (int d = 0; d <= 5; ++d) {
        int direction = d;
        maze.findNextJunction(me, direction);
        maze.corridorRunLength(me.column, me.row, d);
    }
    maze.encodeMap();
    return 0;
}
