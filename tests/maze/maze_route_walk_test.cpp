// Walking the searched route cell by cell, both ways: what the race robot
// walks and what the runner's `walk` steers by.
#include <gtest/gtest.h>

#include <vector>

#include "MazeFixtures.h"
#include "maze/MazeModel.h"
#include "maze/RouteWalk.h"

namespace {

using maze::RouteStep;

TEST(RouteWalk, ForwardAndBackwardOnTheBranchMaze) {
    MazeModel m;
    maze_test::buildBranchMaze(m);
    m.searchRoot();
    ASSERT_TRUE(m.routeFound);
    // A step's direction is the move that entered the cell, so the first step has none and (1, 1,
    // DIR_RIGHT) was reached from (0, 1). The model's own route stores the move out of the cell
    // instead.
    const std::vector<RouteStep> forward = {{0, 1, DIR_NONE},  {1, 1, DIR_RIGHT}, {1, 2, DIR_UP},
                                            {2, 2, DIR_RIGHT}, {3, 2, DIR_RIGHT}, {4, 2, DIR_RIGHT},
                                            {4, 1, DIR_DOWN}};
    // The same cells in reverse with each move turned round: the forward move down from (4, 2) to
    // (4, 1) becomes an up into (4, 2).
    const std::vector<RouteStep> backward = {{4, 1, DIR_NONE}, {4, 2, DIR_UP},   {3, 2, DIR_LEFT},
                                             {2, 2, DIR_LEFT}, {1, 2, DIR_LEFT}, {1, 1, DIR_DOWN},
                                             {0, 1, DIR_LEFT}};
    for (bool fromFinish : {false, true}) {
        const std::vector<RouteStep>& expected = fromFinish ? backward : forward;
        const std::vector<RouteStep> walk = maze::routeWalk(m, fromFinish);
        // Must stop the test on a mismatch, because the loop indexes both vectors with the same i.
        ASSERT_EQ(walk.size(), expected.size());
        for (size_t i = 0; i < walk.size(); ++i) {
            EXPECT_EQ(walk[i].column, expected[i].column) << fromFinish << " " << i;
            EXPECT_EQ(walk[i].row, expected[i].row) << fromFinish << " " << i;
            EXPECT_EQ(walk[i].direction, expected[i].direction) << fromFinish << " " << i;
        }
    }
    // The way on from a cell is the direction of the walk's next cell.
    EXPECT_EQ(maze::routeDirectionAt(m, 0, 1, false), DIR_RIGHT);
    EXPECT_EQ(maze::routeDirectionAt(m, 1, 2, false), DIR_RIGHT);
    EXPECT_EQ(maze::routeDirectionAt(m, 4, 2, false), DIR_DOWN);
    EXPECT_EQ(maze::routeDirectionAt(m, 4, 1, false), DIR_NONE);  // the goal
    // The cell (4, 1) ends the forward walk but begins the backward one, so it has a way on only
    // here.
    EXPECT_EQ(maze::routeDirectionAt(m, 4, 1, true), DIR_UP);
    EXPECT_EQ(maze::routeDirectionAt(m, 1, 1, true), DIR_LEFT);
    EXPECT_EQ(maze::routeDirectionAt(m, 0, 1, true), DIR_NONE);
    EXPECT_EQ(maze::routeDirectionAt(m, 2, 0, false), DIR_NONE);  // off the route
}

TEST(RouteWalk, NoRouteNoWalk) {
    MazeModel m;
    m.setGeometry(3, 3);
    // This leaves all cells closed and no gates set, so the search finds no route and both walks
    // must be empty, without even a first cell.
    m.initMaze();
    m.searchRoot();
    EXPECT_TRUE(maze::routeWalk(m, false).empty());
    EXPECT_TRUE(maze::routeWalk(m, true).empty());
    EXPECT_EQ(maze::routeDirectionAt(m, 0, 0, false), DIR_NONE);
}

}  // namespace
