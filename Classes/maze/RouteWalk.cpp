/*
 * Converts the searched route, whose cells hold the direction they are left by, into steps holding
 * the direction they are entered by; the look-up rebuilds that walk on every call.
 */
#include "maze/RouteWalk.h"

#include "maze/MazeModel.h"

namespace maze {

std::vector<RouteStep> routeWalk(const MazeModel& model, bool fromFinish) {
    std::vector<RouteStep> walk;
    const int count = model.route.count();
    walk.reserve(size_t(count > 0 ? count : 0));
    if (!fromFinish) {
        int entered = DIR_NONE;
        for (int i = 0; i < count; ++i) {
            const MazeCell cell = model.route.get(i);
            walk.push_back({int(cell.column), int(cell.row), entered});
            // Carried over to the next pass: a cell left by DIR_UP gives the following step
            // DIR_UP.
            entered = int(cell.direction);
        }
        return walk;
    }
    for (int i = count - 1; i >= 0; --i) {
        const MazeCell cell = model.route.get(i);
        // Entered from the cell after it on the route, against that cell's way.
        const int entered = i == count - 1 ? DIR_NONE : oppositeDirection(int(cell.direction));
        walk.push_back({int(cell.column), int(cell.row), entered});
    }
    return walk;
}

int routeDirectionAt(const MazeModel& model, int column, int row, bool fromFinish) {
    const std::vector<RouteStep> walk = routeWalk(model, fromFinish);
    // The way out of step i is stored in step i + 1, so the last cell has none.
    for (size_t i = 0; i + 1 < walk.size(); ++i)
        if (walk[i].column == column && walk[i].row == row) return walk[i + 1].direction;
    return DIR_NONE;
}

}  // namespace maze
