// Gate look-up, route search, junction count and corridor runs on small
// hand-made mazes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "MazeFixtures.h"
#include "engine/platform/Random.h"
#include "maze/MazeModel.h"

namespace {

using maze_test::Cell;

std::vector<MazeCell> routeOf(const MazeModel& m) {
    std::vector<MazeCell> cells;
    for (int i = 0; i < m.route.count(); ++i) cells.push_back(m.route.get(i));
    return cells;
}

TEST(RouteSearch, FindsThePathWithDirectionsFromStartToFinish) {
    MazeModel m;
    maze_test::buildBranchMaze(m);
    m.searchRoot();
    ASSERT_TRUE(m.routeFound);
    const std::vector<MazeCell> expected = {{0, 1, DIR_RIGHT}, {1, 1, DIR_UP},    {1, 2, DIR_RIGHT},
                                            {2, 2, DIR_RIGHT}, {3, 2, DIR_RIGHT}, {4, 2, DIR_DOWN},
                                            {4, 1, DIR_NONE}};
    const std::vector<MazeCell> route = routeOf(m);
    ASSERT_EQ(route.size(), expected.size());
    EXPECT_EQ(m.routeLength, 7);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(route[i].column, expected[i].column) << i;
        EXPECT_EQ(route[i].row, expected[i].row) << i;
        EXPECT_EQ(route[i].direction, expected[i].direction) << i;
    }
}

TEST(RouteSearch, UnreachableFinishLeavesAnEmptyRoute) {
    MazeModel m;
    maze_test::buildBranchMaze(m);
    // Wall off the finish from the junction side.
    m.cell(4, 2)->wallDown = true;
    m.cell(4, 1)->wallUp = true;
    m.searchRoot();
    EXPECT_FALSE(m.routeFound);
    EXPECT_EQ(m.routeLength, 0);
    EXPECT_TRUE(m.route.empty());
    m.searchJunction();
    EXPECT_EQ(m.minimumMoves, 1);
    EXPECT_EQ(m.moveLimit, 0);
}

TEST(RouteSearch, RouteMustFitTheStack) {
    // One corridor through all 37 x 49 cells; the finish k steps along it gives
    // a route of k + 1 cells.
    struct Case {
        int finishIndex;
        int routeLength;  // 0: not found
    };
    for (const Case& k : {Case{998, 999}, Case{999, 1000}, Case{1000, 0}, Case{1812, 0}}) {
        SCOPED_TRACE(k.finishIndex);
        MazeModel m;
        maze_test::buildSerpentine(m, 37, 49, k.finishIndex);
        m.route.init();
        m.routeLength = 0;
        m.searchRoot();
        EXPECT_EQ(m.routeLength, k.routeLength);
        EXPECT_EQ(m.route.count(), k.routeLength);
        EXPECT_EQ(m.routeFound, k.routeLength > 0);
        if (k.routeLength > 0) {
            EXPECT_EQ(m.route.last()->direction, DIR_NONE);
        }
    }
}

TEST(RouteSearch, OpenGridWithLoopsStillEnds) {
    // A damaged file with every inner wall open: the search must not go round
    // the loops for ever.
    MazeModel m;
    m.setLevel(1000);
    std::vector<uint8_t> bytes(1813);
    for (int c = 0; c < 37; ++c) {
        for (int r = 0; r < 49; ++r) {
            uint8_t b = 0;
            if (r == 48) b |= 0x01;
            if (r == 0) b |= 0x02;
            if (c == 0) b |= 0x04;
            if (c == 36) b |= 0x08;
            bytes[static_cast<size_t>(c * 49 + r)] = b;
        }
    }
    bytes[20] |= 0x10;           // start (0, 20)
    bytes[36 * 49 + 5] |= 0x20;  // finish (36, 5)
    m.loadMapBytes(bytes.data(), bytes.size());
    m.searchRoot();
    ASSERT_TRUE(m.routeFound);
    EXPECT_EQ(m.route.get(0).column, 0);
    EXPECT_EQ(m.route.get(0).row, 20);
    EXPECT_EQ(m.route.last()->column, 36);
    EXPECT_EQ(m.route.last()->row, 5);
    EXPECT_LE(m.routeLength, Stack<MazeCell>::kCapacity);
}

TEST(GateLookUp, FirstFlaggedCellColumnByColumn) {
    MazeModel m;
    m.setGeometry(4, 3);
    m.initMaze();
    EXPECT_EQ(m.findStart().column, 0.0f);
    EXPECT_EQ(m.findFinish().row, 0.0f);
    m.cell(2, 1)->isStart = true;
    m.cell(1, 2)->isStart = true;
    m.cell(3, 0)->isFinish = true;
    EXPECT_EQ(m.findStart().column, 1.0f);
    EXPECT_EQ(m.findStart().row, 2.0f);
    EXPECT_EQ(m.findFinish().column, 3.0f);
    // The route search starts from the start cell in the highest column.
    m.searchRoot();
    EXPECT_EQ(m.routeLength, 0);
    m.route.init();
    maze_test::carve(m, {{2, 1}, {3, 1}, {3, 0}});
    m.searchRoot();
    EXPECT_EQ(m.routeLength, 3);
    EXPECT_EQ(m.route.get(0).column, 2);
}

struct JunctionCase {
    int branches;
    float ratio;
    int moveLimit;
    int crossings = 0;  // of the branches, how many are four-way crossings
};

void PrintTo(const JunctionCase& k, std::ostream* os) {
    *os << k.branches << " junctions (" << k.crossings << " crossings), ratio " << k.ratio;
}

class JunctionCount : public ::testing::TestWithParam<JunctionCase> {};

TEST_P(JunctionCount, MoveBudgetFromJunctionsOnTheRoute) {
    // A corridor along row 1 from the start (0,1) to the finish; each of the
    // first `branches` inner cells has a dead end above it, making it a
    // T-junction (one wall), and the first `crossings` of those one below it
    // too, making a four-way crossing (no wall).
    const JunctionCase& k = GetParam();
    const int columns = k.branches + 2;
    MazeModel m;
    m.setGeometry(columns, 3);
    m.initMaze();
    for (int c = 0; c + 1 < columns; ++c) maze_test::carve(m, {{c, 1}, {c + 1, 1}});
    for (int c = 1; c <= k.branches; ++c) maze_test::carve(m, {{c, 1}, {c, 2}});
    for (int c = 1; c <= k.crossings; ++c) maze_test::carve(m, {{c, 1}, {c, 0}});
    m.cell(0, 1)->isStart = true;
    m.cell(columns - 1, 1)->isFinish = true;
    m.moveLimitRatio = k.ratio;
    m.searchRoot();
    ASSERT_EQ(m.routeLength, columns);
    for (int c = 1; c <= k.crossings; ++c) ASSERT_EQ(m.cell(c, 1)->getWallCount(), 0);
    EXPECT_EQ(m.searchJunction(), k.branches);
    EXPECT_EQ(m.minimumMoves, k.branches + 1);
    EXPECT_EQ(m.moveLimit, k.moveLimit);
}

INSTANTIATE_TEST_SUITE_P(Budgets, JunctionCount,
                         ::testing::Values(JunctionCase{4, 1.65f, 6}, JunctionCase{7, 1.7f, 11},
                                           JunctionCase{20, 1.65f, 33}, JunctionCase{10, 1.7f, 17},
                                           JunctionCase{0, 1.7f, 0}, JunctionCase{1, 1.7f, 1, 1},
                                           JunctionCase{4, 1.65f, 6, 2}, JunctionCase{3, 1.7f, 5, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.branches) + "Junctions" +
                                    std::to_string(info.param.crossings) + "Crossings";
                         });

struct RunCase {
    const char* name;
    Cell from;
    int direction;
    std::vector<MazeCell> run;  // cell and the direction it was entered by
    int directionAfter;
};

void PrintTo(const RunCase& k, std::ostream* os) {
    *os << k.name;
}

class CorridorRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(CorridorRun, FollowsTheCorridorToTheNextStop) {
    const RunCase& k = GetParam();
    MazeModel m;
    maze_test::buildBranchMaze(m);
    Character me;
    me.column = k.from.first;
    me.row = k.from.second;
    int direction = k.direction;
    m.findNextJunction(me, direction);
    ASSERT_EQ(m.runLength, static_cast<int>(k.run.size()));
    for (size_t i = 0; i < k.run.size(); ++i) {
        EXPECT_EQ(m.runColumn[i], k.run[i].column) << i;
        EXPECT_EQ(m.runRow[i], k.run[i].row) << i;
        EXPECT_EQ(m.runDirection[i], k.run[i].direction) << i;
    }
    EXPECT_EQ(direction, k.directionAfter);
}

INSTANTIATE_TEST_SUITE_P(
    BranchMaze, CorridorRun,
    ::testing::Values(RunCase{"BendsToJunction",
                              {0, 1},
                              DIR_RIGHT,
                              {{1, 1, DIR_RIGHT}, {1, 2, DIR_UP}, {2, 2, DIR_RIGHT}, {3, 2, DIR_RIGHT}},
                              DIR_RIGHT},
                      RunCase{"WallRefuses", {0, 1}, DIR_UP, {}, DIR_NONE},
                      RunCase{"NoDirection", {3, 2}, DIR_NONE, {}, DIR_NONE},
                      RunCase{"UnknownDirection", {3, 2}, 7, {}, DIR_NONE},
                      RunCase{"IntoDeadEnd", {3, 2}, DIR_UP, {{3, 3, DIR_UP}, {2, 3, DIR_LEFT}}, DIR_LEFT},
                      RunCase{"StopsOnFinishThoughCorridorGoesOn",
                              {3, 2},
                              DIR_RIGHT,
                              {{4, 2, DIR_RIGHT}, {4, 1, DIR_DOWN}},
                              DIR_DOWN},
                      RunCase{"StraightBendDeadEnd",
                              {3, 2},
                              DIR_DOWN,
                              {{3, 1, DIR_DOWN}, {3, 0, DIR_DOWN}, {2, 0, DIR_LEFT}},
                              DIR_LEFT},
                      RunCase{"BackToTheStartGate",
                              {3, 2},
                              DIR_LEFT,
                              {{2, 2, DIR_LEFT}, {1, 2, DIR_LEFT}, {1, 1, DIR_DOWN}, {0, 1, DIR_LEFT}},
                              DIR_LEFT},
                      RunCase{"FromFinishOnwards", {4, 1}, DIR_DOWN, {{4, 0, DIR_DOWN}}, DIR_DOWN},
                      RunCase{"MarkerOutsideGrid", {5, 1}, DIR_LEFT, {}, DIR_LEFT}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(CorridorRunLimit, LongCorridorEndsAfterOneHundredCells) {
    MazeModel m;
    maze_test::buildSerpentine(m, 37, 49, 1812);
    Character me;  // (0, 0), the start, corridor going up
    int direction = DIR_UP;
    m.findNextJunction(me, direction);
    ASSERT_EQ(m.runLength, MazeModel::kRunCapacity);
    // Cell k of the run is step k + 1 of the serpentine: up column 0, then column 1 down.
    EXPECT_EQ(m.runColumn[0], 0);
    EXPECT_EQ(m.runRow[0], 1);
    EXPECT_EQ(m.runColumn[47], 0);
    EXPECT_EQ(m.runRow[47], 48);
    EXPECT_EQ(m.runColumn[48], 1);
    EXPECT_EQ(m.runDirection[48], DIR_RIGHT);
    EXPECT_EQ(m.runColumn[99], 2);
    EXPECT_EQ(m.runRow[99], 2);
    EXPECT_EQ(m.runDirection[99], DIR_UP);
    // Uncapped, the same corridor is 1812 cells long.
    EXPECT_EQ(m.corridorRunLength(0, 0, DIR_UP), 1812);
    EXPECT_EQ(m.longestCorridorRun(), 1812);
}

TEST(CorridorRunLimit, OpenBorderInADamagedFileEndsTheRun) {
    MazeModel m;
    m.setGeometry(3, 1);
    m.initMaze();
    maze_test::carve(m, {{0, 0}, {1, 0}, {2, 0}});
    m.cell(2, 0)->wallRight = false;  // nothing beyond the last column
    m.cell(0, 0)->isStart = true;
    Character me;
    int direction = DIR_RIGHT;
    m.findNextJunction(me, direction);
    ASSERT_EQ(m.runLength, 2);
    EXPECT_EQ(m.runColumn[1], 2);
    me.column = 2;
    direction = DIR_RIGHT;
    m.findNextJunction(me, direction);
    EXPECT_EQ(m.runLength, 0);
}

}  // namespace

namespace {

TEST(CorridorRunTurns, DirectionLeftOnEnteringAJunctionFollowsTheTurnOrder) {
    // Entering the centre of a 3 x 3 grid whose side straight ahead is walled
    // (a T-junction): the run ends there, and `direction` is the first open
    // turn: right when moving up or down, up when moving left or right. At a
    // four-way crossing (no wall) the run ends too, `direction` straight on.
    struct Case {
        int entering;
        int expected;
        bool crossing;
    };
    for (const Case& k :
         {Case{DIR_UP, DIR_RIGHT, false}, Case{DIR_DOWN, DIR_RIGHT, false}, Case{DIR_LEFT, DIR_UP, false},
          Case{DIR_RIGHT, DIR_UP, false}, Case{DIR_UP, DIR_UP, true}, Case{DIR_DOWN, DIR_DOWN, true},
          Case{DIR_LEFT, DIR_LEFT, true}, Case{DIR_RIGHT, DIR_RIGHT, true}}) {
        SCOPED_TRACE(::testing::Message() << k.entering << (k.crossing ? " crossing" : " T-junction"));
        MazeModel m;
        m.setGeometry(3, 3);
        m.initMaze();
        for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
            if (d == k.entering && !k.crossing) continue;  // the side straight ahead stays walled
            maze_test::carve(m, {{1, 1}, {1 + maze::columnStep(d), 1 + maze::rowStep(d)}});
        }
        Character me;
        me.column = 1 - maze::columnStep(k.entering);
        me.row = 1 - maze::rowStep(k.entering);
        int direction = k.entering;
        m.findNextJunction(me, direction);
        ASSERT_EQ(m.runLength, 1);
        EXPECT_EQ(m.runColumn[0], 1);
        EXPECT_EQ(m.runRow[0], 1);
        EXPECT_EQ(direction, k.expected);
    }
}

TEST(CorridorRunTurns, GatesInTheMiddleOfACorridorStopTheRun) {
    // A straight corridor of six cells along row 0; a gate on (2, 0).
    for (bool start : {true, false}) {
        SCOPED_TRACE(start ? "start" : "finish");
        MazeModel m;
        m.setGeometry(6, 1);
        m.initMaze();
        maze_test::carve(m, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        (start ? m.cell(2, 0)->isStart : m.cell(2, 0)->isFinish) = true;
        Character me;
        me.column = 5;
        int direction = DIR_LEFT;
        m.findNextJunction(me, direction);
        ASSERT_EQ(m.runLength, 3);
        EXPECT_EQ(m.runColumn[2], 2);
        // Without a gate the same run goes on to the dead end.
        (start ? m.cell(2, 0)->isStart : m.cell(2, 0)->isFinish) = false;
        direction = DIR_LEFT;
        m.findNextJunction(me, direction);
        EXPECT_EQ(m.runLength, 5);
        EXPECT_EQ(m.corridorRunLength(5, 0, DIR_LEFT), 5);
    }
}

}  // namespace

namespace {

// The longest run by its definition: every cell a run can start on, every direction.
int longestRunByDefinition(const MazeModel& m) {
    int longest = 0;
    for (int c = 0; c < m.getColumns(); ++c) {
        for (int r = 0; r < m.getRows(); ++r) {
            const MazeCube* cube = m.cell(c, r);
            if (cube->getWallCount() == 2 && !cube->isStart && !cube->isFinish) continue;
            for (int d = DIR_UP; d <= DIR_RIGHT; ++d)
                longest = std::max(longest, m.corridorRunLength(c, r, d));
        }
    }
    return longest;
}

}  // namespace

TEST(CorridorRunLongest, SameAsEveryRunFromEveryStop) {
    // Generated mazes of several sizes, and damaged grids with random walls
    // (loops, rings, open borders).
    for (int level : {2, 101, 501, 1000}) {
        for (long seed : {1L, 7L, 12345L}) {
            MazeModel m;
            m.setLevel(level);
            engine::random48().seed(seed);
            m.initMaze();
            m.makeMaze();
            ASSERT_EQ(m.longestCorridorRun(), longestRunByDefinition(m)) << level << " " << seed;

            MazeModel damaged;
            damaged.setLevel(level);
            std::vector<uint8_t> bytes(size_t(damaged.getColumns() * damaged.getRows()));
            for (uint8_t& b : bytes) b = uint8_t(engine::random48().next() & (seed == 7 ? 0x3F : 0x0F));
            damaged.loadMapBytes(bytes.data(), bytes.size());
            ASSERT_EQ(damaged.longestCorridorRun(), longestRunByDefinition(damaged)) << level << " " << seed;
        }
    }
}
