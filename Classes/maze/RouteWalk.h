#pragma once

#include <vector>

#include "maze/Direction.h"

class MazeModel;

namespace maze {

// One cell of a walk along the route, with the direction code it is entered
// by (DIR_NONE for the gate the walk starts on).
struct RouteStep {
    int column = 0;
    int row = 0;
    int direction = DIR_NONE;
};

// The searched route (searchRoot) walked cell by cell: from the start gate to
// the finish gate, or backwards from the finish gate when `fromFinish`. Empty
// when the model holds no route.
std::vector<RouteStep> routeWalk(const MazeModel& model, bool fromFinish);

// The direction to take from (column, row) to follow that walk, DIR_NONE on its
// last cell or off the route.
int routeDirectionAt(const MazeModel& model, int column, int row, bool fromFinish);

}  // namespace maze
