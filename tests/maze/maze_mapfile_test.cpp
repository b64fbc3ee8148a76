// Level files: reading through the resource search paths, writing to the next
// free builder file, and files that are missing, short, long or of another size.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "MazeFixtures.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "maze/MazeModel.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

// Writes files of known bytes into a temporary folder and compares what the model makes of them,
// cell by cell, with those bytes. The fixture makes that folder the only search path, so a level
// that a test did not put there is missing, and it collects the log lines in log_. putLevel places
// a file where readMapfile looks for it. The model needs its geometry and closed cells before it
// reads, since the file holds no size and a short one leaves the remaining cells as they were.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class MapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = engine::FileUtils::getInstance();
        savedPaths_ = files_->getSearchPaths();
        files_->setSearchPaths({dir_.path()});
        // The output stream creates no folders, so without this one putLevel would write nothing
        // and say nothing about it.
        ASSERT_TRUE(engine::makeDirectories(dir_.file("leveldata")));
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        files_->setSearchPaths(savedPaths_);
        // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    void putLevel(int level, const std::vector<uint8_t>& bytes) {
        writeBytes(dir_.file(MazeModel::levelResourceName(level)), bytes);
    }

    TempDir dir_;
    engine::FileUtils* files_ = nullptr;
    std::vector<std::string> savedPaths_;
    std::vector<std::string> log_;
};

// Byte k of a file of n bytes: a pattern that differs from cell to cell.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    // The values stay below 64, so a cell can give back every bit, and since 7 and 64 share no
    // factor they repeat only after 64 bytes. The first ones are 3, 10 and 17.
    for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>((k * 7 + 3) % 64);
    return bytes;
}

TEST_F(MapFileTest, ExactFileFillsEveryCellColumnMajorAndLogs) {
    const std::vector<uint8_t> bytes = pattern(130);
    putLevel(7, bytes);
    MazeModel m;
    m.setLevel(7);
    m.initMaze();
    ASSERT_TRUE(m.readMapfile(7));
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 13; ++r) {
            MazeCube* cube = m.cell(c, r);
            // The file goes up one column after another: cell (2, 5) is byte 2 * 13 + 5 = 31,
            // whose value is (31 * 7 + 3) % 64 = 28.
            EXPECT_EQ(static_cast<uint8_t>(cube->toString()), bytes[static_cast<size_t>(c * 13 + r)]);
            EXPECT_EQ(cube->column, c);
            EXPECT_EQ(cube->row, r);
        }
    }
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[0], "path : " + dir_.file("leveldata/level007.dat"));
    // These are the first two bytes of the pattern.
    EXPECT_EQ(log_[1], "buffer : 3,10");
    EXPECT_EQ(log_[2], "load");
}

TEST_F(MapFileTest, ExtraBytesChangeNothingAndShortFilesLeaveCellsClosed) {
    struct Case {
        size_t size;
        size_t cellsFromFile;
    };
    // One byte too many, as many bytes as a 37 x 49 level has, and two files that end early.
    for (const Case& k : {Case{131, 130}, Case{1813, 130}, Case{20, 20}, Case{1, 1}}) {
        SCOPED_TRACE(k.size);
        std::vector<uint8_t> bytes = pattern(k.size);
        putLevel(3, bytes);
        MazeModel m;
        m.setLevel(3);
        m.initMaze();
        ASSERT_TRUE(m.readMapfile(3));
        for (size_t p = 0; p < 130; ++p) {
            // In the 20-byte file the first cell left closed is p = 20, which is column 1, row 7.
            MazeCube* cube = m.cell(static_cast<int>(p / 13), static_cast<int>(p % 13));
            const uint8_t expected = p < k.cellsFromFile ? bytes[p] : 0x0F;  // closed box
            EXPECT_EQ(static_cast<uint8_t>(cube->toString()), expected) << "cell " << p;
        }
    }
}

TEST_F(MapFileTest, SmallFileInALargeGeometryFillsTheFirstColumnsOnly) {
    putLevel(600, pattern(130));
    MazeModel m;
    m.setLevel(600);
    m.initMaze();
    ASSERT_TRUE(m.readMapfile(600));
    // 130 bytes of 49-row columns: columns 0 and 1 whole, 32 cells of column 2.
    EXPECT_EQ(static_cast<uint8_t>(m.cell(2, 31)->toString()), pattern(130)[129]);
    // 130 = 2 * 49 + 32, so the last byte lands in (2, 31) and this is the first cell that gets
    // none.
    EXPECT_EQ(m.cell(2, 32)->getWallCount(), 4);
    EXPECT_EQ(m.cell(36, 48)->getWallCount(), 4);
}

TEST_F(MapFileTest, MissingOrEmptyFileReadsNothing) {
    // Level 5 exists but has no bytes, and level 4 does not exist at all; both must be refused
    // with the cells still as initMaze left them.
    putLevel(5, {});
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        MazeModel m;
        m.setLevel(level);
        m.initMaze();
        EXPECT_FALSE(m.readMapfile(level));
        EXPECT_EQ(m.cell(0, 0)->getWallCount(), 4);
        EXPECT_FALSE(m.cell(0, 0)->isStart);
        // The route search then finds nothing.
        m.searchRoot();
        EXPECT_EQ(m.routeLength, 0);
        EXPECT_TRUE(m.route.empty());
    }
}

TEST_F(MapFileTest, HighBitsAreIgnored) {
    std::vector<uint8_t> bytes(130, 0x0F);
    // 0xC3 is 1100 0011: the top two bits are dropped and the low two are the up and down walls.
    bytes[0] = 0xC3;
    putLevel(2, bytes);
    MazeModel m;
    m.setLevel(2);
    m.initMaze();
    ASSERT_TRUE(m.readMapfile(2));
    const MazeCube* cube = m.cell(0, 0);
    EXPECT_TRUE(cube->wallUp && cube->wallDown);
    EXPECT_FALSE(cube->wallLeft || cube->wallRight || cube->isStart || cube->isFinish);
}

TEST_F(MapFileTest, WriteSkipsTakenNumbersAndReadsBackEveryFlag) {
    TempDir out;
    writeBytes(out.file("level001.dat"), {1});
    writeBytes(out.file("level002.dat"), {2});

    MazeModel written;
    maze_test::buildBranchMaze(written);
    written.cell(2, 2)->centerX = 99;  // not part of the file
    written.nextLevelFileNumber = 1;
    EXPECT_EQ(written.writeMapfile(out.path()), 3);
    // The number stays on the file just written; the next write finds it taken and moves on to 4.
    EXPECT_EQ(written.nextLevelFileNumber, 3);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(engine::readWholeFile(out.file("level003.dat"), bytes));
    ASSERT_EQ(bytes.size(), 20u);
    for (uint8_t b : bytes) EXPECT_EQ(b & 0xC0, 0);
    // Byte 1 is column 0, row 1. 0x10 marks the start, and the missing 0x08 is the opened right
    // wall.
    EXPECT_EQ(bytes[1], 0x10 | 0x01 | 0x02 | 0x04);  // start (0,1): open to the right only

    // Moved into the resource folder it plays as any level of its geometry.
    putLevel(9, bytes);
    MazeModel read;
    // Set by hand, because the file does not carry its size and must be read with the geometry it
    // was written in.
    read.setGeometry(5, 4);
    read.initMaze();
    ASSERT_TRUE(read.readMapfile(9));
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(read.cell(c, r)->toString(), written.cell(c, r)->toString()) << c << "," << r;
            EXPECT_EQ(read.cell(c, r)->centerX, 0);
        }
    }

    // The next write goes on after the file just written.
    EXPECT_EQ(written.writeMapfile(out.path()), 4);
    EXPECT_TRUE(files_->isFileExist(out.file("level004.dat")));
}

TEST_F(MapFileTest, WriteIntoAMissingFolderFails) {
    MazeModel m;
    m.initMaze();
    // The writer does not create folders, and 0, which is no file number here, reports the
    // failure.
    EXPECT_EQ(m.writeMapfile(dir_.file("no/such/folder")), 0);
}

TEST(MapFileNames, AtLeastThreeDigits) {
    EXPECT_EQ(MazeModel::levelResourceName(7), "leveldata/level007.dat");
    EXPECT_EQ(MazeModel::levelResourceName(1000), "leveldata/level1000.dat");
    EXPECT_EQ(MazeModel::levelFileName(42), "level042.dat");
}

}  // namespace
