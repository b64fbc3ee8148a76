// Every shipped level file: its size, a well-formed perfect maze, a route that
// fits the stack, no corridor run beyond the run arrays, and the tutorial walk
// on level 1.

#include <gtest/gtest.h>

#include <vector>

#include "MazeChecks.h"
#include "engine/platform/FileUtils.h"
#include "maze/LevelTable.h"
#include "maze/MazeModel.h"
#include "tests/support/TempDir.h"

namespace {

// Points the file search at the shipped assets, loads levels through it and puts each model
// through its own searches. The parameterised test takes one size class at a time and checks the
// raw file, then the maze, then the route found in it; the other test walks a character through
// level 1. Both call load() first, which sizes the model, closes its cells and only then reads the
// file. The search paths belong to a shared object, so the fixture saves them before a test and
// puts them back after it.
class ShippedLevels : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        files_ = engine::FileUtils::getInstance();
        saved_ = files_->getSearchPaths();
        files_->setSearchPaths({testing_support::assetsDir() + "/"});
    }
    void TearDown() override { files_->setSearchPaths(saved_); }

    // Reads level `level` as the play scene does; false when missing.
    bool load(MazeModel& m, int level, size_t& fileSize) {
        // The bytes are read here as well as in readMapfile because the model ignores high bits
        // and accepts files that are too short or too long, so only the raw data can show either.
        std::vector<uint8_t> bytes;
        if (!files_->getDataFromFile(MazeModel::levelResourceName(level), bytes)) return false;
        fileSize = bytes.size();
        for (uint8_t b : bytes) EXPECT_EQ(b & 0xC0, 0) << "high bits set";
        m.setLevel(level);
        m.route.init();
        m.routeLength = 0;
        m.initMaze();
        return m.readMapfile(level);
    }

    engine::FileUtils* files_ = nullptr;
    std::vector<std::string> saved_;
};

TEST_P(ShippedLevels, EveryLevelOfTheClassIsAPlayablePerfectMaze) {
    const int sizeClass = GetParam();
    for (int level = level_table::firstLevelOfClass(sizeClass);
         level <= level_table::lastLevelOfClass(sizeClass); ++level) {
        SCOPED_TRACE(MazeModel::levelResourceName(level));
        MazeModel m;
        size_t size = 0;
        ASSERT_TRUE(load(m, level, size));
        const LevelInfo& info = level_table::forLevel(level);
        EXPECT_EQ(size, static_cast<size_t>(info.columns * info.rows));

        maze_test::expectWellFormed(m, true);

        m.searchRoot();
        EXPECT_TRUE(m.routeFound);
        EXPECT_GT(m.routeLength, 0);
        EXPECT_LE(m.routeLength, Stack<MazeCell>::kCapacity);
        if (m.routeLength > 0) {
            const MazeCell first = m.route.get(0);
            EXPECT_TRUE(m.cell(first.column, first.row)->isStart);
            EXPECT_TRUE(m.cell(m.route.last()->column, m.route.last()->row)->isFinish);
            // Each route cell's direction leads to the next one through an open side.
            for (int i = 0; i + 1 < m.route.count(); ++i) {
                const MazeCell a = m.route.get(i), b = m.route.get(i + 1);
                EXPECT_FALSE(m.cell(a.column, a.row)->hasWall(a.direction));
                EXPECT_EQ(a.column + maze::columnStep(a.direction), b.column);
                EXPECT_EQ(a.row + maze::rowStep(a.direction), b.row);
            }
        }
        EXPECT_LE(m.longestCorridorRun(), MazeModel::kRunCapacity);
        if (HasFailure()) return;  // one broken file is enough to read
    }
}

// The end of Range is exclusive, so the classes run from 0 to kClassCount - 1. Each is a test of
// its own, so an early return in one does not hide the others.
INSTANTIATE_TEST_SUITE_P(SizeClasses, ShippedLevels, ::testing::Range(0, level_table::kClassCount),
                         [](const auto& info) { return "SizeClass" + std::to_string(info.param); });

// Runs once, outside the parameterised set, so it must not call GetParam().
TEST_F(ShippedLevels, LevelOneCarriesTheTutorialWalk) {
    MazeModel m;
    size_t size = 0;
    ASSERT_TRUE(load(m, 1, size));
    const MazePoint start = m.findStart();
    Character me;
    me.column = static_cast<int>(start.column);
    me.row = static_cast<int>(start.row);
    // The tutorial allows exactly one direction per step.
    const int steps[] = {DIR_DOWN, DIR_DOWN, DIR_DOWN, DIR_RIGHT, DIR_DOWN, DIR_RIGHT, DIR_UP};
    for (int step = 0; step < 7; ++step) {
        SCOPED_TRACE(step);
        int direction = steps[step];
        m.findNextJunction(me, direction);
        ASSERT_GT(m.runLength, 0) << "the step's direction is walled";
        EXPECT_EQ(m.runDirection[0], steps[step]);
        me.column = m.runColumn[m.runLength - 1];
        me.row = m.runRow[m.runLength - 1];
        // The finish must come at the end of the seventh run and not at the end of an earlier one.
        EXPECT_EQ(m.cell(me.column, me.row)->isFinish, step == 6);
    }
}

}  // namespace
