// The level-1 tutorial walk: its seven runs against the route, the check the
// level builder applies, and the maze built around the walk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "MazeChecks.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "maze/LevelBuilder.h"
#include "maze/MazeModel.h"
#include "maze/TutorialWalk.h"
#include "tests/support/TempDir.h"

namespace {

// Loads level-1 map bytes into a fresh model of level 1's geometry.
void loadLevelOne(MazeModel& m, const std::vector<uint8_t>& bytes) {
    m.setLevel(1);
    m.route.init();
    m.routeLength = 0;
    m.initMaze();
    m.loadMapBytes(bytes.data(), bytes.size());
    m.searchRoot();
}

// The source tree (ctest sets GAME_SOURCE_DIR).
std::string sourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return dir && *dir ? dir : ".";
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a first-time player must see, checked cell by cell: seven runs that
// together walk the route from the start gate to the finish gate, each going
// on from where the last one stopped, none entering a cell twice, none longer
// than a second of running (0.1 s a cell), only the last one on the finish.
void expectRunsWalkTheRoute(MazeModel& m) {
    ASSERT_GT(m.routeLength, 0);
    const std::vector<std::vector<MazeCell>> runs = maze::tutorialRuns(m);
    ASSERT_EQ(runs.size(), 7u) << "a drag was refused or the finish came early";
    std::set<std::pair<int, int>> visited;
    const MazeCell start = m.route.get(0);
    visited.insert({start.column, start.row});
    int along = 0;
    for (size_t step = 0; step < runs.size(); ++step) {
        SCOPED_TRACE(step);
        const std::vector<MazeCell>& run = runs[step];
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(run.front().direction, maze::kTutorialDirections[step]);
        EXPECT_LE(run.size() * 0.1, 1.0 + 1e-9) << run.size() << " cells";
        for (const MazeCell& cell : run) {
            EXPECT_TRUE(visited.insert({cell.column, cell.row}).second)
                << "cell (" << cell.column << ", " << cell.row << ") entered again";
            ++along;
            ASSERT_LT(along, m.route.count()) << "ran past the route";
            const MazeCell onRoute = m.route.get(along);
            EXPECT_TRUE(onRoute.column == cell.column && onRoute.row == cell.row)
                << "cell (" << cell.column << ", " << cell.row << ") is off the route";
        }
        EXPECT_EQ(m.cell(run.back().column, run.back().row)->isFinish, step == 6);
    }
    EXPECT_EQ(along, m.route.count() - 1) << "the runs skipped part of the route";
}

TEST(TutorialWalk, ShippedLevelOneWalksTheRouteToTheFinish) {
    MazeModel m;
    loadLevelOne(m, readFile(testing_support::assetsDir() + "/leveldata/level001.dat"));
    expectRunsWalkTheRoute(m);
    EXPECT_TRUE(maze::followsTutorialWalk(m));
    // Still a whole perfect maze with the gates on their borders.
    EXPECT_EQ(m.untouchedCellCount(), 0);
    maze_test::expectWellFormed(m, true);
}

TEST(TutorialWalk, ABackAndForthWalkIsRefused) {
    // Reaches the finish with the seven drags, but the first run winds 30
    // cells, the second runs them back to the start gate, and so on.
    MazeModel m;
    loadLevelOne(m, readFile(sourceDir() + "/tests/maze/data/tutorial_back_and_forth.dat"));
    const std::vector<std::vector<MazeCell>> runs = maze::tutorialRuns(m);
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_TRUE(m.cell(runs.back().back().column, runs.back().back().row)->isFinish);
    EXPECT_FALSE(maze::followsTutorialWalk(m));
}

TEST(TutorialWalk, BuiltMazesCarryTheWalk) {
    int accepted = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        MazeModel m;
        m.setLevel(1);
        m.route.init();
        m.initMaze();
        engine::random48().seed(seed);
        ASSERT_TRUE(maze::makeTutorialMaze(m));
        m.searchRoot();
        maze_test::expectWellFormed(m, false);
        if (!maze::followsTutorialWalk(m)) continue;
        ++accepted;
        expectRunsWalkTheRoute(m);
    }
    EXPECT_GE(accepted, 20);  // the builder tries seed after seed; most take the first
}

TEST(TutorialWalk, BuilderWritesTheShippedLevelOne) {
    // The command of tools/levelbuilder/make_levels.sh for level 1.
    testing_support::TempDir out;
    MazeModel m;
    m.setLevel(1);
    LevelBuilder::Options options;
    options.count = 1;
    options.folder = out.path();
    options.fixedSeed = true;
    options.seedBase = 1;
    options.requireWholeMaze = true;
    options.requireTutorialWalk = true;
    LevelBuilder builder(options);
    ASSERT_EQ(builder.build(m), 1);
    const std::vector<uint8_t> built = readFile(out.file("level001.dat"));
    MazeModel again;
    loadLevelOne(again, built);
    expectRunsWalkTheRoute(again);
    EXPECT_EQ(built, readFile(testing_support::assetsDir() + "/leveldata/level001.dat"));
}

TEST(TutorialWalk, NoRouteFitsTheLargestMaze) {
    // Seven runs of ten cells cannot cross 37 columns.
    MazeModel m;
    m.setLevel(1000);
    m.route.init();
    m.initMaze();
    engine::random48().seed(3);
    EXPECT_FALSE(maze::makeTutorialMaze(m));
    EXPECT_EQ(m.untouchedCellCount(), m.columns * m.rows);
}

}  // namespace
