// The maze generator and the level builder loop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "MazeChecks.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "maze/LevelBuilder.h"
#include "maze/MazeModel.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

// Makes mazes from known seeds, checks their shape, their gates and the order in which random
// numbers are used, then runs the builder that tries mazes until one is accepted and written. All
// of it draws from the one shared random48() generator, so tests that expect a particular maze
// seed it right before initMaze and makeMaze; an extra draw in between would give another maze.
// The builder tests rely on the same fact: the seed in a report is enough to make the file's maze
// again.
struct Geometry {
    int columns, rows;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Geometry; a
// failure then shows 10x13 instead of raw bytes.
void PrintTo(const Geometry& g, std::ostream* os) {
    *os << g.columns << "x" << g.rows;
}

class GeneratedMaze : public ::testing::TestWithParam<Geometry> {};

TEST_P(GeneratedMaze, IsWellFormedForManySeeds) {
    const Geometry g = GetParam();
    MazeModel m;
    m.setGeometry(g.columns, g.rows);
    for (long seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        engine::random48().seed(seed);
        m.initMaze();
        m.makeMaze();
        // Not `whole`: the generator may leave cells untouched, and those stay closed boxes
        // outside the tree.
        maze_test::expectWellFormed(m, false);
        // The model is reused from seed to seed, so the route of the previous maze is cleared
        // before the search.
        m.route.init();
        m.routeLength = 0;
        m.searchRoot();
        // A tree over the touched cells: the finish is reached unless one gate
        // cell was left untouched.
        const MazePoint s = m.findStart(), f = m.findFinish();
        const bool gatesTouched = m.cell(int(s.column), int(s.row))->getWallCount() < 4 &&
                                  m.cell(int(f.column), int(f.row))->getWallCount() < 4;
        // In a 1 x 1 maze the start is also the finish and keeps its four border walls, so
        // gatesTouched is false there and says nothing about the route.
        if (g.columns * g.rows > 1) {
            EXPECT_EQ(m.routeFound, gatesTouched);
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedMaze,
                         ::testing::Values(Geometry{1, 1}, Geometry{1, 6}, Geometry{6, 1}, Geometry{2, 2},
                                           Geometry{10, 13}, Geometry{22, 29}, Geometry{37, 49}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

TEST(Generator, OneColumnOrOneRowPutsBothGatesThere) {
    MazeModel m;
    m.setGeometry(1, 5);
    engine::random48().seed(3);
    m.initMaze();
    m.makeMaze();
    EXPECT_EQ(m.findStart().column, 0.0f);
    EXPECT_EQ(m.findFinish().column, 0.0f);
    m.setGeometry(5, 1);
    m.initMaze();
    m.makeMaze();
    EXPECT_EQ(m.findStart().row, 0.0f);
    EXPECT_EQ(m.findFinish().row, 0.0f);
    EXPECT_EQ(m.findFinish().column, 4.0f);
}

TEST(Generator, SameSeedSameMaze) {
    MazeModel a, b;
    a.setLevel(700);
    b.setLevel(700);
    engine::random48().seed(12345);
    a.initMaze();
    a.makeMaze();
    // Making the first maze has used up draws; without a new seed b would go on from there in the
    // sequence and come out different.
    engine::random48().seed(12345);
    b.initMaze();
    b.makeMaze();
    EXPECT_EQ(a.encodeMap(), b.encodeMap());
    engine::random48().seed(12346);
    b.initMaze();
    b.makeMaze();
    EXPECT_NE(a.encodeMap(), b.encodeMap());
}

TEST(Generator, GatesComeFromTheFirstTwoDraws) {
    for (long seed : {1L, 99L, 4242L}) {
        engine::random48().seed(seed);
        // Takes the two draws ahead of time; seeding again below lets makeMaze receive the same
        // ones. Level 1000 has 49 rows, and 36 is its last column.
        const int startRow = static_cast<int>(engine::random48().next() % 49);
        const int finishRow = static_cast<int>(engine::random48().next() % 49);
        MazeModel m;
        m.setLevel(1000);
        engine::random48().seed(seed);
        m.initMaze();
        m.makeMaze();
        EXPECT_TRUE(m.cell(0, startRow)->isStart) << seed;
        EXPECT_TRUE(m.cell(36, finishRow)->isFinish) << seed;
    }
}

TEST(RandomPath, PicksOnlyUntouchedNeighboursInCandidateOrder) {
    MazeModel m;
    m.setGeometry(3, 3);
    m.initMaze();
    // Centre cell: candidates left 4, right 2, down 3, up 1 in that order.
    const int order[] = {4, 2, 3, 1};
    for (long seed = 1; seed <= 20; ++seed) {
        engine::random48().seed(seed);
        const long draw = engine::random48().next();
        engine::random48().seed(seed);
        // The remainder picks the candidate: a draw of 6 gives 6 % 4 = 2, the third entry, which
        // is down (3).
        EXPECT_EQ(m.getRandomPath(1, 1), order[draw % 4]) << seed;
    }
    // Touch the left and the top neighbour: only right and down remain.
    m.cell(0, 1)->wallRight = false;
    // Opening one wall on the neighbour's own side is enough, since a cell counts as touched once
    // it has fewer than four walls.
    m.cell(1, 2)->wallDown = false;
    for (long seed = 1; seed <= 20; ++seed) {
        engine::random48().seed(seed);
        const long draw = engine::random48().next();
        engine::random48().seed(seed);
        EXPECT_EQ(m.getRandomPath(1, 1), draw % 2 == 0 ? 2 : 3) << seed;
    }
    // A corner whose two neighbours are touched is stuck; with one left it takes it.
    m.initMaze();
    m.cell(1, 0)->wallUp = false;
    EXPECT_EQ(m.getRandomPath(0, 0), 1);  // only up (0, 1) is untouched
    m.cell(0, 1)->wallUp = false;
    // 0 is not a direction: it tells the caller that there is no way on from this cell.
    EXPECT_EQ(m.getRandomPath(0, 0), 0);
}

TEST(LevelBuilderSeed, ClockMillisecondsPlusFileAndAttempt) {
    // 1 000 000 s and 123 456 us: base 1 000 000 123, wrapping in 32 bits.
    const int64_t base = int64_t{1000000} * 1000 + 123;
    EXPECT_EQ(LevelBuilder::seedFor(base, 1, 1), static_cast<int32_t>(1000000125));
    // 2147483647 + 1 + 0 is one above the largest int32_t and wraps to the smallest.
    EXPECT_EQ(LevelBuilder::seedFor(int64_t{2147483647}, 1, 0), INT32_MIN);
    // 1774000000999 + 2 + 3 = 1774000001004, of which the low 32 bits are 178507756.
    EXPECT_EQ(
        LevelBuilder::seedFor(int64_t{1774000000} * 1000 + 999, 2, 3),
        static_cast<int32_t>(static_cast<uint32_t>((uint64_t{1774000000} * 1000 + 999 + 5) & 0xffffffffu)));
}

TEST(LevelBuilderRun, SeedsFromTheClockAndWritesAcceptedMazes) {
    TempDir out;
    engine::FixedClock fixed;
    fixed.setMicros(int64_t{1800000000} * 1000000 + 250000);
    engine::setClock(&fixed);

    MazeModel m;
    m.setLevel(201);
    m.nextLevelFileNumber = 1;
    LevelBuilder::Options options;
    options.count = 3;
    options.folder = out.path();
    LevelBuilder builder(options);
    std::vector<LevelBuilder::FileReport> reports;
    EXPECT_EQ(builder.build(m, [&](const LevelBuilder::FileReport& r) { reports.push_back(r); }), 3);
    // The global clock must let go of the local `fixed` before the first ASSERT, which could
    // return from the test and leave it pointing at a dead object.
    engine::setClock(nullptr);

    ASSERT_EQ(reports.size(), 3u);
    const int64_t base = int64_t{1800000000} * 1000 + 250;
    int64_t attempts = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        const LevelBuilder::FileReport& r = reports[i];
        // A report counts the attempts for its own file, but the seed uses the running total. If
        // file 1 takes two attempts and file 2 takes one, their seeds are base + 1 + 2 and base +
        // 2 + 3.
        attempts += r.attempts;
        EXPECT_EQ(r.fileNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(r.seed, LevelBuilder::seedFor(base, static_cast<int>(i) + 1, attempts));

        // The file is the maze of that seed, and it passes the checks.
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(engine::readWholeFile(out.file(MazeModel::levelFileName(r.fileNumber)), bytes));
        MazeModel again;
        again.setLevel(201);
        engine::random48().seed(r.seed);
        again.initMaze();
        again.makeMaze();
        EXPECT_EQ(again.encodeMap(), bytes);
        again.searchRoot();
        EXPECT_EQ(again.routeLength, r.routeLength);
        EXPECT_GT(r.routeLength, 0);
        EXPECT_LE(r.longestRun, MazeModel::kRunCapacity);
        EXPECT_EQ(again.longestCorridorRun(), r.longestRun);
    }
    EXPECT_EQ(builder.attempts(), attempts);
}

TEST(LevelBuilderRun, RejectedMazesAreNeverWritten) {
    // The tutorial walk is not found in a few large mazes: nothing is written.
    TempDir out;
    MazeModel m;
    m.setLevel(1000);
    LevelBuilder::Options options;
    options.count = 1;
    options.folder = out.path();
    // With a fixed base the same mazes are tried on every run, so the outcome does not depend on
    // the clock.
    options.fixedSeed = true;
    options.seedBase = 5;
    options.requireTutorialWalk = true;
    options.maxAttempts = 15;
    LevelBuilder builder(options);
    EXPECT_EQ(builder.build(m), 0);
    EXPECT_EQ(builder.attempts(), 15);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(out.file("level001.dat")));
}

TEST(LevelBuilderRun, FixedSeedIsReproducibleAndContinuesNumbering) {
    TempDir a, b;
    std::vector<uint8_t> first, second;
    for (TempDir* dir : {&a, &b}) {
        MazeModel m;
        m.setLevel(31);
        m.nextLevelFileNumber = 31;
        LevelBuilder::Options options;
        options.count = 2;
        options.folder = dir->path();
        options.fixedSeed = true;
        options.seedBase = 777;
        options.requireWholeMaze = true;
        EXPECT_EQ(LevelBuilder(options).build(m), 2);
        // The number stays on the last file written, 31 and then 32, and not on the next free one.
        EXPECT_EQ(m.nextLevelFileNumber, 32);
        std::vector<uint8_t>& bytes = dir == &a ? first : second;
        ASSERT_TRUE(engine::readWholeFile(dir->file("level032.dat"), bytes));
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(dir->file("level031.dat")));
    }
    EXPECT_EQ(first, second);
    // One byte for each cell: level 31 is 14 x 19, which makes 266 bytes.
    EXPECT_EQ(first.size(), 14u * 19u);
}

}  // namespace
