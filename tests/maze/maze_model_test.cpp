// The records of the maze: cells and their byte, the route stack, the level
// table and the closed grid.

#include <gtest/gtest.h>

#include <ostream>

#include "maze/LevelTable.h"
#include "maze/MazeModel.h"

namespace {

// One row of the parse test: the input byte and the six flags it must give. From the lowest bit up
// they are up, down, left, right, start and finish, so 0x2D (1 + 4 + 8 + 32) means walls up, left
// and right plus the finish.
struct ByteCase {
    uint8_t byte;
    bool up, down, left, right, start, finish;
};

// GoogleTest finds this overload through the argument's namespace, so a failing case is reported
// by its byte in decimal instead of as a raw dump of the struct. The cast to int stops the uint8_t
// from printing as a character.
void PrintTo(const ByteCase& k, std::ostream* os) {
    *os << "byte " << int(k.byte);
}

class CellByte : public ::testing::TestWithParam<ByteCase> {};

TEST_P(CellByte, ParsesFlagsAndEncodesWithoutHighBits) {
    const ByteCase& k = GetParam();
    MazeCube cube;
    // Stale values go in first, so the checks below prove that parse resets the visited flag and
    // the centre instead of keeping what the cube held before.
    cube.visited = true;
    cube.centerX = 17;
    cube.centerY = 23;
    // The cast makes bytes from 0x80 up negative, so 0xC3 arrives as -61 and its flags must still
    // be read bit by bit, whatever the sign.
    EXPECT_EQ(cube.parse(static_cast<int8_t>(k.byte), 4, 9), 0);
    EXPECT_EQ(cube.wallUp, k.up);
    EXPECT_EQ(cube.wallDown, k.down);
    EXPECT_EQ(cube.wallLeft, k.left);
    EXPECT_EQ(cube.wallRight, k.right);
    EXPECT_EQ(cube.isStart, k.start);
    EXPECT_EQ(cube.isFinish, k.finish);
    EXPECT_FALSE(cube.visited);
    EXPECT_EQ(cube.column, 4);
    EXPECT_EQ(cube.row, 9);
    EXPECT_EQ(cube.centerX, 0);
    EXPECT_EQ(cube.centerY, 0);

    const int8_t encoded = cube.toString();
    // Bits 6 and 7 do not survive the round trip: 0xC3 comes back as 0x03, and 0x80 as 0.
    EXPECT_EQ(static_cast<uint8_t>(encoded), k.byte & 0x3F);
    EXPECT_EQ(cube.encoded, encoded);
}

// The name generator builds test names from the byte, and names must be unique, so a byte may
// appear only once in the list.
INSTANTIATE_TEST_SUITE_P(Bytes, CellByte,
                         ::testing::Values(ByteCase{0x00, false, false, false, false, false, false},
                                           ByteCase{0x1E, false, true, true, true, true,
                                                    false},  // start corner
                                           ByteCase{0x2D, true, false, true, true, false, true},
                                           ByteCase{0x3F, true, true, true, true, true, true},
                                           ByteCase{0xC3, true, true, false, false, false, false},
                                           ByteCase{0xFF, true, true, true, true, true, true},
                                           ByteCase{0x80, false, false, false, false, false, false}),
                         [](const auto& info) { return "Byte" + std::to_string(int(info.param.byte)); });

TEST(MazeCubeTest, WallCountAndVisit) {
    MazeCube cube;
    cube.parse(0x0F, 2, 3);
    EXPECT_EQ(cube.getWallCount(), 4);
    // The count follows the wall flags as they stand, so a wall opened by hand after parse is
    // reflected without another call.
    cube.wallLeft = false;
    EXPECT_EQ(cube.getWallCount(), 3);
    cube.wallUp = false;
    cube.wallDown = false;
    cube.wallRight = false;
    EXPECT_EQ(cube.getWallCount(), 0);

    // The second cell swaps column and row, which catches a comparison that mixes them up. isVisit
    // goes by position: it is true for the first cell although parse left the visited flag false.
    MazeCell same(2, 3, DIR_LEFT);
    MazeCell other(3, 2, DIR_NONE);
    EXPECT_TRUE(cube.isVisit(&same));
    EXPECT_FALSE(cube.isVisit(&other));
    EXPECT_FALSE(cube.isVisit(nullptr));
}

// With two or more entries top() gives the one before the newest, and last() the newest: after
// pushing 1, 2 and 3 they give 2 and 3.
TEST(StackTest, TopIsTheEntryBelowTheTop) {
    Stack<MazeCell> s;
    s.init();
    EXPECT_EQ(s.top(), nullptr);  // empty: slot 0, null after init
    EXPECT_TRUE(s.push(new MazeCell(1, 1)));
    ASSERT_NE(s.top(), nullptr);
    EXPECT_EQ(s.top()->column, 1);  // one entry: that entry
    EXPECT_TRUE(s.push(new MazeCell(2, 2)));
    EXPECT_TRUE(s.push(new MazeCell(3, 3)));
    EXPECT_EQ(s.top()->column, 2);
    EXPECT_EQ(s.last()->column, 3);
    EXPECT_EQ(s.get(0).column, 1);
    EXPECT_EQ(s.count(), 3);
}

TEST(StackTest, PopFreesAndEmptiesSlots) {
    Stack<MazeCell> s;
    s.init();
    EXPECT_TRUE(s.push(new MazeCell(5, 6, DIR_UP)));
    // The stack owns the cells pushed into it. pop hands the cell back by value because the heap
    // object is freed and its slot emptied, so the caller has nothing to delete.
    const MazeCell popped = s.pop();
    EXPECT_EQ(popped.column, 5);
    EXPECT_EQ(popped.row, 6);
    EXPECT_EQ(popped.direction, DIR_UP);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.top(), nullptr);
    // Popping an empty stack gives a default cell and keeps the count at 0.
    const MazeCell none = s.pop();
    EXPECT_EQ(none.column, 0);
    EXPECT_EQ(s.count(), 0);
    // An index without an entry yields a default cell, whose column 0 looks like a real one;
    // callers have to go by count() to tell them apart.
    EXPECT_EQ(s.get(0).column, 0);
    EXPECT_EQ(s.get(-1).column, 0);
}

TEST(StackTest, ClearThenPushWithoutInit) {
    Stack<MazeCell> s;  // slots start empty even without init()
    s.clear();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(s.push(new MazeCell(i, i)));
    s.clear();
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.top(), nullptr);
    // After clear the next push lands in slot 0 again, so top() gives this single entry and none
    // of the ten old cells.
    EXPECT_TRUE(s.push(new MazeCell(7, 8)));
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(s.top()->column, 7);
}

TEST(StackTest, FullStackRefusesAndClearsEverySlot) {
    Stack<MazeCell> s;
    s.init();
    // Each cell's column equals its slot index, so the get() checks below show which slot was
    // read.
    for (int i = 0; i < Stack<MazeCell>::kCapacity; ++i) ASSERT_TRUE(s.push(new MazeCell(i, 0)));
    EXPECT_TRUE(s.full());
    EXPECT_FALSE(s.push(new MazeCell(-1, -1)));  // deleted, not stored
    EXPECT_EQ(s.count(), Stack<MazeCell>::kCapacity);
    // The refused push must leave the last slot alone: its column is still kCapacity - 1, not -1.
    EXPECT_EQ(s.get(Stack<MazeCell>::kCapacity - 1).column, Stack<MazeCell>::kCapacity - 1);
    EXPECT_EQ(s.get(Stack<MazeCell>::kCapacity).column, 0);  // past the slots: default
    s.clear();                                               // every slot used: all of them are freed
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.top(), nullptr);
}

// The level is the input; the other fields are what its table row must hold.
struct LevelCase {
    int level;
    int cellSize, columns, rows, offset;
    float threeStar, twoStar;
    int timeLimit, wallWidth;
    float moveRatio, cellMoveTime;
};

void PrintTo(const LevelCase& k, std::ostream* os) {
    *os << "level " << k.level;
}

class LevelRows : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelRows, RowOfTheFirstBoundThatHolds) {
    const LevelCase& k = GetParam();
    const LevelInfo& info = level_table::forLevel(k.level);
    EXPECT_EQ(info.cellSize, k.cellSize);
    EXPECT_EQ(info.columns, k.columns);
    EXPECT_EQ(info.rows, k.rows);
    EXPECT_EQ(info.offset, k.offset);
    EXPECT_FLOAT_EQ(info.threeStarRatio, k.threeStar);
    EXPECT_FLOAT_EQ(info.twoStarRatio, k.twoStar);
    EXPECT_EQ(info.timeLimit, k.timeLimit);
    EXPECT_EQ(info.wallWidth, k.wallWidth);
    EXPECT_FLOAT_EQ(info.moveLimitRatio, k.moveRatio);
    EXPECT_FLOAT_EQ(info.cellMoveTime, k.cellMoveTime);
}

// Neighbouring levels test the bounds: 10 still gets 10 x 13 cells while 11 gets 13 x 17, and 70
// and 71 differ in the same way. Levels 501 and 1000 share one row.
INSTANTIATE_TEST_SUITE_P(Levels, LevelRows,
                         ::testing::Values(LevelCase{1, 47, 10, 13, 5, 0.24f, 0.5f, 80, 8, 1.7f, 0.1f},
                                           LevelCase{10, 47, 10, 13, 5, 0.24f, 0.5f, 80, 8, 1.7f, 0.1f},
                                           LevelCase{11, 36, 13, 17, 6, 0.21f, 0.5f, 80, 6, 1.7f, 0.1f},
                                           LevelCase{50, 33, 14, 19, 10, 0.25f, 0.5f, 80, 6, 1.7f, 0.1f},
                                           LevelCase{70, 32, 15, 20, 0, 0.22f, 0.5f, 96, 6, 1.7f, 0.1f},
                                           LevelCase{71, 26, 18, 24, 5, 0.24f, 0.5f, 104, 4, 1.7f, 0.08f},
                                           LevelCase{200, 22, 22, 29, 0, 0.3f, 0.6f, 120, 2, 1.7f, 0.08f},
                                           LevelCase{500, 16, 30, 40, 0, 0.48f, 0.6f, 150, 2, 1.65f, 0.07f},
                                           LevelCase{501, 13, 37, 49, 0, 0.78f, 0.88f, 180, 2, 1.65f, 0.05f},
                                           LevelCase{1000, 13, 37, 49, 0, 0.78f, 0.88f, 180, 2, 1.65f,
                                                     0.05f}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(LevelTableTest, ClassesCoverEveryLevelOnce) {
    // Carries the first level not yet covered from class to class, so a gap or an overlap between
    // neighbours fails the next comparison.
    int expected = level_table::kFirstLevel;
    for (int c = 0; c < level_table::kClassCount; ++c) {
        EXPECT_EQ(level_table::firstLevelOfClass(c), expected);
        EXPECT_EQ(level_table::sizeClass(level_table::firstLevelOfClass(c)), c);
        EXPECT_EQ(level_table::sizeClass(level_table::lastLevelOfClass(c)), c);
        expected = level_table::lastLevelOfClass(c) + 1;
    }
    EXPECT_EQ(expected, level_table::kLastLevel + 1);
    // The largest row is the grid's capacity.
    EXPECT_EQ(level_table::forLevel(1000).columns, MazeModel::kMaxColumns);
    EXPECT_EQ(level_table::forLevel(1000).rows, MazeModel::kMaxRows);
}

TEST(MazeModelTest, InitMazeGivesClosedBoxesWithTheirCoordinates) {
    MazeModel m;
    // Level 501 uses the full 37 x 49 grid, so the loops reach every cell the model can hold.
    m.setLevel(501);
    m.initMaze();
    for (int c = 0; c < m.columns; ++c) {
        for (int r = 0; r < m.rows; ++r) {
            const MazeCube* cube = m.cell(c, r);
            ASSERT_NE(cube, nullptr);
            EXPECT_EQ(cube->getWallCount(), 4);
            EXPECT_FALSE(cube->isStart || cube->isFinish || cube->visited);
            EXPECT_EQ(cube->column, c);
            EXPECT_EQ(cube->row, r);
            EXPECT_EQ(cube->centerX, 0);
        }
    }
    // Valid indices here are 0 to 36 and 0 to 48; one step outside must give null, not a
    // neighbouring cell.
    EXPECT_EQ(m.cell(37, 0), nullptr);
    EXPECT_EQ(m.cell(0, 49), nullptr);
    EXPECT_EQ(m.cell(-1, 0), nullptr);
}

TEST(MazeModelTest, GeometryIsClampedToTheGrid) {
    MazeModel m;
    // Each dimension is clamped on its own: 100 x 100 becomes 37 x 49, and 0 and -3 both become 1,
    // so at least one cell remains.
    m.setGeometry(100, 100);
    EXPECT_EQ(m.columns, MazeModel::kMaxColumns);
    EXPECT_EQ(m.rows, MazeModel::kMaxRows);
    m.setGeometry(0, -3);
    EXPECT_EQ(m.columns, 1);
    EXPECT_EQ(m.rows, 1);
    // setLevel replaces the clamped size with that of the level's row and takes the move ratio
    // from it too.
    m.setLevel(11);
    EXPECT_EQ(m.columns, 13);
    EXPECT_EQ(m.rows, 17);
    EXPECT_FLOAT_EQ(m.moveLimitRatio, 1.7f);
}

}  // namespace
