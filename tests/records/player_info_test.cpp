/*
 * Checks the player's record in pi on its three ways out: the value in memory, the copy on disk,
 * and the message that host collects. Tests put values into the key/value store or a data file,
 * load them into pi, change them through its setters and look at all three. Saves are queued, so
 * files are touched only after the queue is drained, and the store is a single shared instance
 * that has to be destroyed before its file is read again. Grades, dark points and perfect flags
 * have data files of their own; counts, switches and achievement flags live in the store.
 */
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "RecordsFixture.h"

namespace {

// Adds a fixed time zone and helpers that change or inspect the saved files to the common fixture.
class PlayerInfoTest : public RecordsTest {
protected:
    void SetUp() override {
        // Attendance works with local dates, so the zone is pinned before the base SetUp() runs;
        // otherwise the day numbers would depend on the machine. tzset() makes the C library take
        // over the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        RecordsTest::SetUp();
    }
    // Returning the whole set lets a test notice flags that were raised wrongly as well as missing
    // ones.
    std::set<int> achievedSet() const {
        std::set<int> s;
        for (int i = 0; i < PlayerInfo::kAchievementCount; ++i)
            if (pi->isAchieved(i)) s.insert(i);
        return s;
    }
    // Both ends are included: range(0, 3) is {0, 1, 2, 3}.
    static std::set<int> range(int from, int to) {
        std::set<int> s;
        for (int i = from; i <= to; ++i) s.insert(i);
        return s;
    }
    // Files are changed behind the game's back once its own saves are on disk.
    void writeFile(const char* name, const std::vector<uint8_t>& bytes) {
        // A save still in the queue could land later and replace the bytes written here.
        engine::drainSaves();
        // A failed ASSERT leaves only this helper; the calling test goes on, though it is marked
        // as failed.
        ASSERT_TRUE(engine::writeFileAtomic(dir.file(name), bytes.data(), bytes.size()));
    }
    // Removes the file only. Tests that also want the loaded values gone call destroyInstance()
    // afterwards.
    void removeStore() { removeFile(engine::UserDefault::fileName()); }
    void removeFile(const char* name) {
        engine::drainSaves();
        // The result is ignored because the file may not exist yet, as in the first row of a
        // table.
        std::remove(dir.file(name).c_str());
    }
    bool storeWritten() const { return fileExists(engine::UserDefault::fileName()); }
};

// Builds noon of a calendar date in UTC. tm counts years from 1900 and months from 0, so March
// 2026 goes in as 126 and 2, and timegm() reads the fields as UTC whatever the local zone is.
time_t utc(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    return timegm(&tm);
}

TEST_F(PlayerInfoTest, FreshInstall) {
    pi->load();
    EXPECT_EQ(pi->getSearchItem(), 1);
    // -1 means that no attendance day has been recorded; it cannot clash with a real day, since
    // those count from 0.
    EXPECT_EQ(pi->getLastAttendanceDay(), -1);
    EXPECT_TRUE(pi->isSound());
    EXPECT_EQ(pi->getClearLevel(), 0);
    EXPECT_EQ(pi->getTotalStar(), 0);
    EXPECT_EQ(pi->getTotalDarkModePoint(), 0);
    EXPECT_EQ(pi->getTotalPerfectCount(), 0);
    EXPECT_EQ(pi->getBestTimeAttackTime(), 0.0f);
    EXPECT_TRUE(achievedSet().empty());
    // Loading with nothing on disk must not create the data files.
    EXPECT_FALSE(fileExists(PlayerInfo::levelDataFile()));
    EXPECT_FALSE(fileExists(PlayerInfo::darkModeDataFile()));
    EXPECT_FALSE(fileExists(PlayerInfo::darkModePerfectFile()));

    // The first main menu grants the attendance gift.
    EXPECT_TRUE(pi->checkAttendance());
    // The gift is one hint item on top of the one a new player starts with.
    EXPECT_EQ(pi->getSearchItem(), 2);
}

TEST_F(PlayerInfoTest, ClearLevelRaisesStageFlags) {
    struct Case {
        int from, to;
        std::set<int> want;
    };
    // Flags 0 to 9 belong to levels 1, 3, 5, 10, 30, 50, 100, 300, 500 and 1000. A jump raises the
    // flags it passes on the way: 0 to 10 gives flags 0 to 3. Going from 4 down to 3 raises none,
    // not even the one for level 3.
    const Case cases[] = {
        {0, 1, {0}},           {0, 2, {0}},           {0, 3, {0, 1}},         {0, 5, {0, 1, 2}},
        {0, 9, {0, 1, 2}},     {0, 10, range(0, 3)},  {0, 29, range(0, 3)},   {0, 40, range(0, 4)},
        {0, 50, range(0, 5)},  {0, 99, range(0, 5)},  {0, 100, range(0, 6)},  {0, 300, range(0, 7)},
        {0, 500, range(0, 8)}, {0, 999, range(0, 8)}, {0, 1000, range(0, 9)}, {4, 3, {}},
        {0, 30, range(0, 4)},
    };
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        removeStore();
        engine::UserDefault::destroyInstance();
        // The starting level comes in through the store because setClearLevel() would raise flags
        // itself and blur the result.
        if (c.from > 0) {
            engine::UserDefault::getInstance()->setIntegerForKey("clearLevel", c.from);
            pi->load();
        }
        // The store file is removed once more, so that finding one at the end proves that
        // setClearLevel() wrote it.
        removeStore();
        engine::UserDefault::destroyInstance();
        pi->setClearLevel(c.to);
        EXPECT_EQ(achievedSet(), c.want) << c.from << " -> " << c.to;
        // Only a higher level is worth a write; 4 to 3 must leave the disk alone.
        EXPECT_EQ(storeWritten(), c.to > c.from) << c.from << " -> " << c.to;
    }
}

TEST_F(PlayerInfoTest, ClearLevelIsSavedAndNotLowered) {
    pi->setClearLevel(40);
    reloadRecord();
    EXPECT_EQ(pi->getClearLevel(), 40);
    EXPECT_EQ(achievedSet(), range(0, 4));
    // With the file gone, a needless save of the equal or the lower level below would bring it
    // back.
    removeStore();
    engine::UserDefault::destroyInstance();
    pi->setClearLevel(40);
    pi->setClearLevel(12);
    EXPECT_EQ(pi->getClearLevel(), 40);
    EXPECT_FALSE(storeWritten());
}

TEST_F(PlayerInfoTest, ClearGradeKeepsTheBestAndWritesOnlyOnChange) {
    pi->setClearGrade(5, 3);
    EXPECT_EQ(pi->getClearGrade(5), 3);
    ASSERT_TRUE(fileExists(PlayerInfo::levelDataFile()));
    // Both files are deleted so that the calls below would give themselves away by creating one
    // again.
    removeFile(PlayerInfo::levelDataFile());
    removeStore();

    pi->setClearGrade(5, 2);  // worse
    pi->setClearGrade(5, 3);  // equal
    pi->setClearGrade(6, 0);  // a lost stage
    // Stages run from 1 to 1000; grades for other numbers are dropped, and reading such a stage
    // gives 0.
    pi->setClearGrade(0, 3);  // no such stages
    pi->setClearGrade(1001, 3);
    pi->setClearGrade(-4, 3);
    EXPECT_EQ(pi->getClearGrade(5), 3);
    EXPECT_EQ(pi->getClearGrade(6), 0);
    EXPECT_EQ(pi->getClearGrade(-4), 0);
    EXPECT_EQ(pi->getClearGrade(0), 0);
    EXPECT_EQ(pi->getTotalStar(), 3);
    EXPECT_FALSE(fileExists(PlayerInfo::levelDataFile()));
    EXPECT_FALSE(storeWritten());
}

TEST_F(PlayerInfoTest, StarFlagsFromTheTotal) {
    struct Case {
        int stagesAtThree;  // stages 1..n hold 3 stars in the file
        int stage;
        unsigned char grade;
        std::set<int> want;
    };
    // The total is three stars for each prepared stage plus the new grade: 33 * 3 + 1 = 100 for
    // the fourth row. Flags 10 to 16 belong to totals of 10, 100, 300, 500, 1000, 2000 and 3000.
    const Case cases[] = {
        {0, 1, 3, {}},
        {2, 3, 3, {}},                  // 9 stars
        {3, 4, 1, {10}},                // 10
        {33, 34, 1, {10, 11}},          // 100
        {99, 100, 3, {10, 11, 12}},     // 300
        {166, 167, 2, range(10, 13)},   // 500
        {333, 334, 1, range(10, 14)},   // 1000
        {666, 667, 2, range(10, 15)},   // 2000
        {999, 1000, 2, range(10, 15)},  // 2999
        {999, 1000, 3, range(10, 16)},  // 3000: stage 1000 counts
    };
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        std::vector<uint8_t> bytes(1000, 0);
        // Grades are indexed by the stage number itself, so byte 0 is left alone here. With 999
        // stages the file holds 2997 stars, and stage 1000 brings the rest.
        for (int s = 1; s <= c.stagesAtThree && s < 1000; ++s) bytes[static_cast<size_t>(s)] = 3;
        writeFile(PlayerInfo::levelDataFile(), bytes);
        // The prepared grades are loaded from the file, so only the last one passes through the
        // setter under test.
        pi->loadLevelData();
        pi->setClearGrade(c.stage, c.grade);
        EXPECT_EQ(achievedSet(), c.want) << c.stagesAtThree << " stages, then stage " << c.stage;
    }
}

TEST_F(PlayerInfoTest, LevelDataFileBytes) {
    pi->setClearGrade(1, 1);
    pi->setClearGrade(5, 3);
    pi->setClearGrade(999, 2);
    pi->setClearGrade(1000, 3);
    std::vector<uint8_t> want(1000, 0);
    want[1] = 1;
    want[5] = 3;
    want[999] = 2;
    want[0] = 3;  // stage 1000 lives in the byte no stage owns
    EXPECT_EQ(fileBytes(PlayerInfo::levelDataFile()), want);
    // 1 + 3 + 2 + 3 = 9, so the grade kept in byte 0 is part of the total.
    EXPECT_EQ(pi->getTotalStar(), 9);
    // Reading back proves that loading uses the same place for stage 1000 as saving does.
    reloadRecord();
    EXPECT_EQ(pi->getClearGrade(1000), 3);
    EXPECT_EQ(pi->getClearGrade(999), 2);
}

TEST_F(PlayerInfoTest, DarkModeFileBytes) {
    // Four different bytes make the byte order visible: the lowest one, 0x04, comes first in the
    // file.
    pi->setDarkModePoint(1, 0x01020304);
    pi->setDarkModePoint(600, 70000);
    pi->setDarkModePerfectClear(2);
    pi->setDarkModePerfectClear(600);
    // Four bytes for each of 600 stages, starting at 4 * (stage - 1), which puts stage 600 at byte
    // 2396.
    std::vector<uint8_t> points(2400, 0);
    points[0] = 0x04;
    points[1] = 0x03;
    points[2] = 0x02;
    points[3] = 0x01;
    points[2396] = 0x70;  // 70000 = 0x00011170
    points[2397] = 0x11;
    points[2398] = 0x01;
    EXPECT_EQ(fileBytes(PlayerInfo::darkModeDataFile()), points);
    // One byte for each stage at index stage - 1, so stage 2 is byte 1. The stage grades differ:
    // there the index is the stage number.
    std::vector<uint8_t> perfect(600, 0);
    perfect[1] = 1;
    perfect[599] = 1;
    EXPECT_EQ(fileBytes(PlayerInfo::darkModePerfectFile()), perfect);
    reloadRecord();
    EXPECT_EQ(pi->getDarkModeBestPoint(1), 0x01020304);
    EXPECT_EQ(pi->getDarkModeBestPoint(600), 70000);
    EXPECT_EQ(pi->getDarkModePerfectClear(2), 1);
    EXPECT_EQ(pi->getTotalPerfectCount(), 2);
}

// The dark points of a finished dark play, as the play state hands them over,
// reach darkmodedata.dat on the disk (read past the save queue) and the total
// goes to the leaderboard; a lower result changes neither.
TEST_F(PlayerInfoTest, ANewBestDarkTotalReachesItsFile) {
    // Reads the file directly instead of asking pi, so a value that is only in memory cannot pass.
    auto pointsOnDisk = [&](int stage) {
        engine::drainSaves();
        std::ifstream in(dir.file(PlayerInfo::darkModeDataFile()), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing or incomplete file gives -1, which matches none of the expected points.
        if (bytes.size() != 2400u) return -1;
        const uint8_t* p = &bytes[4 * (stage - 1)];
        // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        return int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    };
    // Only in this mode does setClearGrade() hand its argument on as dark points.
    gm->setGameMode(GameMode::DARK);
    struct Play {
        int stage, points;
        int best;                        // the stage's best on the disk afterwards
        std::vector<std::string> board;  // what the leaderboard was sent
    };
    // The rows build on each other and their order matters. The board gets the total over the
    // stages, not the single result: 1235 + 70000 = 71235, then one more point from stage 1 makes
    // 71236.
    const Play plays[] = {
        {9, 1234, 1234, {"int 108 1234"}},
        {9, 1000, 1234, {}},
        {9, 1234, 1234, {}},  // equal is no new best
        {9, 1235, 1235, {"int 108 1235"}},
        {600, 70000, 70000, {"int 108 71235"}},
        {1, 1, 1, {"int 108 71236"}},
    };
    for (const Play& p : plays) {
        gm->setCurrentLevelDarkMode(p.stage);
        gm->setClearGrade(p.points);
        EXPECT_EQ(host.take(), p.board) << p.stage << ": " << p.points;
        EXPECT_EQ(pointsOnDisk(p.stage), p.best) << p.stage << ": " << p.points;
    }
    // Stage 9 is read again after the saves for stages 600 and 1, which must not have disturbed
    // it.
    EXPECT_EQ(pointsOnDisk(9), 1235);
    reloadRecord();
    EXPECT_EQ(pi->getTotalDarkModePoint(), 71236);
}

TEST_F(PlayerInfoTest, DarkModePointKeepsTheBest) {
    pi->setDarkModePoint(3, -5);  // 0 is not more than 0
    EXPECT_FALSE(fileExists(PlayerInfo::darkModeDataFile()));
    EXPECT_FALSE(pi->isNewRecord());
    EXPECT_TRUE(host.take().empty());

    pi->setDarkModePoint(3, 120);
    pi->setDarkModePoint(4, 80);
    EXPECT_TRUE(pi->isNewRecord());
    // One message for each new best, with the total at that moment: 120, then 120 + 80 = 200.
    EXPECT_EQ(host.take(), (std::vector<std::string>{"int 108 120", "int 108 200"}));
    EXPECT_FALSE(storeWritten());  // the points are in the files only

    // Cleared by hand, so that a flag found set afterwards must come from one of the next four
    // calls.
    pi->setNewRecord(false);
    pi->setDarkModePoint(3, 120);
    pi->setDarkModePoint(3, 90);
    // Dark stages run from 1 to 600, so 0 and 601 are both just outside and are ignored.
    pi->setDarkModePoint(0, 500);
    pi->setDarkModePoint(601, 500);
    EXPECT_FALSE(pi->isNewRecord());
    EXPECT_TRUE(host.take().empty());
    EXPECT_EQ(pi->getTotalDarkModePoint(), 200);
}

TEST_F(PlayerInfoTest, DarkStageAndPerfectFlags) {
    struct Case {
        int stage;
        std::set<int> want;
    };
    // Flags 22, 23 and 24 belong to dark stages 2, 100 and 300. Dark stage 1 raises nothing,
    // unlike level 1 of the normal stages.
    const Case cases[] = {{1, {}}, {2, {22}}, {99, {22}}, {100, {22, 23}}, {300, {22, 23, 24}}};
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        pi->setClearLevelDarkMode(c.stage);
        EXPECT_EQ(achievedSet(), c.want) << "dark stage " << c.stage;
        EXPECT_EQ(pi->getClearLevelDarkMode(), c.stage);
    }
    pi->setClearLevelDarkMode(300);
    // The level is 300 at this point; the file is removed so that a save caused by the lower 250
    // would show.
    removeStore();
    pi->setClearLevelDarkMode(250);
    EXPECT_FALSE(storeWritten());

    struct Perfect {
        int alreadyPerfect;  // stages 1..n perfect in the file
        int stage;
        std::set<int> want;
    };
    // Flags 25, 26 and 27 need 1, 100 and 300 perfect stages. What counts is their number, not the
    // stage: 98 stages plus stage 100 make only 99. In the last row the stage was perfect already,
    // and the flags are still expected.
    const Perfect perfects[] = {{0, 1, {25}},
                                {98, 100, {25}},
                                {99, 100, {25, 26}},
                                {299, 300, range(25, 27)},
                                {300, 300, range(25, 27)}};
    for (const Perfect& c : perfects) {
        pi->resetToInitialValues();
        // The points file has to exist, even if it is all zeros, because without it the perfect
        // file is not read.
        writeFile(PlayerInfo::darkModeDataFile(), std::vector<uint8_t>(2400, 0));
        std::vector<uint8_t> bytes(600, 0);
        for (int s = 0; s < c.alreadyPerfect; ++s) bytes[static_cast<size_t>(s)] = 1;
        writeFile(PlayerInfo::darkModePerfectFile(), bytes);
        pi->loadDarkmodeData();
        pi->setDarkModePerfectClear(c.stage);
        EXPECT_EQ(achievedSet(), c.want) << c.alreadyPerfect << " perfect, then stage " << c.stage;
    }
}

TEST_F(PlayerInfoTest, BestTimeAttackTime) {
    struct Case {
        float before, time;
        float wantBest;
        bool wantNewRecord;
        std::vector<std::string> wantSent;
    };
    // A smaller time is better, and an equal one is no new record. The best time is sent even when
    // the new result is worse, so 10.0 goes out again after 12.5. Milliseconds are cut, not
    // rounded: 33.3339 s becomes 33333. A time of 0 counts as a new record when there is no best,
    // but is not sent.
    const Case cases[] = {
        {0.0f, 12.5f, 12.5f, true, {"int 97 12500"}},
        {10.0f, 12.5f, 10.0f, false, {"int 97 10000"}},
        {10.0f, 9.75f, 9.75f, true, {"int 97 9750"}},
        {10.0f, 10.0f, 10.0f, false, {"int 97 10000"}},
        {0.0f, 0.0f, 0.0f, true, {}},
        {33.3339f, 40.0f, 33.3339f, false, {"int 97 33333"}},
    };
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        // Rows without an earlier best skip the load, since the store may still hold the time of
        // the row before.
        if (c.before > 0) {
            engine::UserDefault::getInstance()->setFloatForKey("bestTimeAttackTime", c.before);
            pi->load();
        }
        // Empties the list, so that only messages from the next call are compared.
        host.take();
        pi->setBestTimeAttackTime(c.time);
        EXPECT_FLOAT_EQ(pi->getBestTimeAttackTime(), c.wantBest) << c.before << " then " << c.time;
        EXPECT_EQ(pi->isNewRecord(), c.wantNewRecord) << c.before << " then " << c.time;
        EXPECT_EQ(host.take(), c.wantSent) << c.before << " then " << c.time;
    }
    pi->setBestTimeAttackTime(8.5f);
    reloadRecord();
    EXPECT_FLOAT_EQ(pi->getBestTimeAttackTime(), 8.5f);
}

// A stored best time that is not a positive finite number is no best yet: the
// next time-attack result replaces it and is sent, nothing is sent before.
TEST_F(PlayerInfoTest, DamagedStoredBestTimeCountsAsNoBest) {
    // Left as they are, these values would spoil the comparison with a new time: 12.5 is not less
    // than -5, and no comparison with NaN is true.
    for (float stored : {-5.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(stored);
        pi->resetToInitialValues();
        engine::UserDefault::getInstance()->setFloatForKey("bestTimeAttackTime", stored);
        pi->load();
        // -0.0f and 0.0f compare equal, so this check does not tell them apart.
        EXPECT_EQ(pi->getBestTimeAttackTime(), 0.0f);
        host.take();
        // With no flags raised and no valid best time there is nothing to send.
        pi->sendAllAchievement();
        EXPECT_TRUE(host.take().empty());
        pi->setBestTimeAttackTime(12.5f);
        EXPECT_FLOAT_EQ(pi->getBestTimeAttackTime(), 12.5f);
        EXPECT_TRUE(pi->isNewRecord());
        EXPECT_EQ(host.take(), (std::vector<std::string>{"int 97 12500"}));
    }
}

TEST_F(PlayerInfoTest, StoredClearLevelsOutsideTheirRangeReadAsTheNearestValidOne) {
    struct Case {
        int stored;
        // The two levels have different limits, 1000 and 600. A stored 601 is therefore kept for
        // the stages and lowered to 600 for dark mode.
        int stage, dark;  // read as
    } cases[] = {
        {std::numeric_limits<int>::min(), 0, 0},
        {-1, 0, 0},
        {0, 0, 0},
        {1, 1, 1},
        {600, 600, 600},
        {601, 601, 600},
        {1000, 1000, 600},
        {1001, 1000, 600},
        {std::numeric_limits<int>::max(), 1000, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        pi->resetToInitialValues();
        // The same number goes under both keys, so one load shows both limits.
        engine::UserDefault::getInstance()->setIntegerForKey("clearLevel", c.stored);
        engine::UserDefault::getInstance()->setIntegerForKey("clearLeveldarkmode", c.stored);
        pi->load();
        EXPECT_EQ(pi->getClearLevel(), c.stage);
        EXPECT_EQ(pi->getClearLevelDarkMode(), c.dark);
        // The next clear counts from there.
        pi->setClearLevel(c.stage + 1);
        // From 1000 the next clear would be 1001, which must not get past the last stage.
        EXPECT_EQ(pi->getClearLevel(), std::min(c.stage + 1, 1000));
    }
}

TEST_F(PlayerInfoTest, WinAndLose) {
    gm->setEnemyWinCount(2);
    gm->setEnemyLoseCount(7);
    pi->win();
    // The first win sends code 51 and the board pair, which is wins followed by losses.
    EXPECT_EQ(host.take(), (std::vector<std::string>{"int 51 1", "int2 56 1 0"}));
    // A win for the player is a loss for the opponent, so the manager's count goes from 7 to 8;
    // lose() raises the opponent's wins in the same way.
    EXPECT_EQ(gm->getEnemyLoseCount(), 8);
    EXPECT_EQ(achievedSet(), std::set<int>{17});
    pi->lose();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"int2 56 1 1"}));
    EXPECT_EQ(gm->getEnemyWinCount(), 3);
    reloadRecord();
    EXPECT_EQ(pi->getWinCount(), 1);
    EXPECT_EQ(pi->getLoseCount(), 1);

    // Wins go from 1 to 99, while the one local loss stays because the cloud has fewer.
    pi->loadCloud(99, 0);
    EXPECT_EQ(achievedSet(), std::set<int>{17});  // the cloud raises no flag
    pi->achievementComplete(51);
    host.take();
    pi->win();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"int2 56 100 1"}));  // 51 confirmed: not sent
    // The flags are judged at the win itself, so the 100th win catches up on those the cloud count
    // had passed over; flag 21 needs more.
    EXPECT_EQ(achievedSet(), range(17, 20));
    EXPECT_FALSE(pi->isAchieved(21));
}

TEST_F(PlayerInfoTest, CloudRecordOnlyRaisesCounts) {
    struct Case {
        int localWins, localLosses, cloudWins, cloudLosses, wantWins, wantLosses;
    };
    // Wins and losses are compared separately, and the larger number of each is kept: 5/2 with 3/9
    // gives 5/9. Negative cloud values therefore change nothing.
    const Case cases[] = {{5, 2, 3, 9, 5, 9}, {0, 0, 4, 4, 4, 4}, {7, 7, -1, -100, 7, 7}, {1, 1, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        engine::UserDefault::getInstance()->setIntegerForKey("winCount", c.localWins);
        engine::UserDefault::getInstance()->setIntegerForKey("loseCount", c.localLosses);
        pi->load();
        removeStore();
        engine::UserDefault::destroyInstance();
        pi->loadCloud(c.cloudWins, c.cloudLosses);
        // The record is saved even when the cloud brought nothing new, as in the last row.
        EXPECT_TRUE(storeWritten());
        reloadRecord();
        EXPECT_EQ(pi->getWinCount(), c.wantWins);
        EXPECT_EQ(pi->getLoseCount(), c.wantLosses);
    }
}

TEST_F(PlayerInfoTest, HintItems) {
    struct Case {
        int start, delta, want;
    };
    // The argument is added to the count and not stored in its place, with 3 as the upper limit: 2
    // + 5 gives 3.
    const Case cases[] = {{3, 1, 3}, {1, 1, 2}, {2, 5, 3}, {1, -1, 0}, {0, -2, -2}};
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        engine::UserDefault::getInstance()->setIntegerForKey("searchItem", c.start);
        pi->load();
        removeStore();
        engine::UserDefault::destroyInstance();
        pi->setSearchItem(c.delta);
        EXPECT_EQ(pi->getSearchItem(), c.want) << c.start << " + " << c.delta;
        // A full count is saved as well: 3 + 1 stays 3 and the store is still written.
        EXPECT_TRUE(storeWritten());
    }
}

TEST_F(PlayerInfoTest, AttendanceAtYearEnds) {
    struct Case {
        const char* name;
        int lastYear, lastDay;  // year -1: a record kept before the year was stored
        time_t today;
        bool due;
    };
    // Days count from 0, so December 31 is day 364, or 365 in a leap year. The year is compared
    // first: day 0 of 2026 comes after day 364 of 2025, and a clock set back to 2025 earns nothing
    // although its day number is higher. A record without a year goes by the day number, and in
    // these rows a different day is enough, even an earlier one.
    const Case cases[] = {
        {"first start", -1, -1, utc(2026, 3, 1), true},
        {"same day", 2025, 364, utc(2025, 12, 31), false},
        {"next day", 2025, 363, utc(2025, 12, 31), true},
        {"new year's day", 2025, 364, utc(2026, 1, 1), true},
        {"new year's day twice", 2026, 0, utc(2026, 1, 1), false},
        {"after a leap year's last day", 2024, 365, utc(2025, 1, 1), true},
        {"leap year's last day", 2024, 364, utc(2024, 12, 31), true},
        {"year changed, earlier day number", 2025, 363, utc(2026, 1, 2), true},
        {"clock set back a year", 2026, 10, utc(2025, 12, 31), false},
        {"old record, later day", -1, 100, utc(2026, 5, 1), true},
        {"old record, new year's day", -1, 364, utc(2026, 1, 1), true},
        {"old record, day 0 again", -1, 0, utc(2026, 1, 1), false},
    };
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        engine::UserDefault* ud = engine::UserDefault::getInstance();
        ud->setIntegerForKey("attendance", c.lastDay);
        ud->setIntegerForKey("attendanceYear", c.lastYear);
        // Starting with one item leaves room below the limit of 3, so the gift is visible as 2.
        ud->setIntegerForKey("searchItem", 1);
        pi->load();
        clock.setSeconds(c.today);
        EXPECT_EQ(pi->checkAttendance(), c.due) << c.name;
        EXPECT_EQ(pi->getSearchItem(), c.due ? 2 : 1) << c.name;
        if (c.due) {
            // After a reload the second check can only refuse if both the day and the year reached
            // the disk.
            reloadRecord();
            EXPECT_EQ(pi->getLastAttendanceDay(), engine::localDate(c.today).yearDay) << c.name;
            EXPECT_EQ(pi->getLastAttendanceYear(), engine::localDate(c.today).year) << c.name;
            EXPECT_FALSE(pi->checkAttendance()) << c.name << ": granted twice on one day";
        }
    }
}

TEST_F(PlayerInfoTest, StartCounterAndSwitchesAreSaved) {
    pi->load();
    pi->appStart();
    // Two starts, so that a counter merely set to 1 would not pass.
    pi->appStart();
    pi->setSound(false);
    pi->setUseDarkMode(true);
    reloadRecord();
    EXPECT_EQ(pi->appStartCount(), 2);
    EXPECT_FALSE(pi->isSound());
    EXPECT_TRUE(pi->getUseDarkModeSetting());
}

TEST_F(PlayerInfoTest, UseDarkModeNeedsFiftyWinsAndTheSwitch) {
    // Returns the share of yes answers among 2000 calls, each made at a different second of the
    // test clock.
    auto share = [&](int wins, bool on) {
        pi->resetToInitialValues();
        engine::UserDefault::getInstance()->setIntegerForKey("winCount", wins);
        engine::UserDefault::getInstance()->setBoolForKey("useDarkMode", on);
        pi->load();
        // A bool adds as 0 or 1, so the sum is the number of yes answers.
        int yes = 0;
        for (int s = 0; s < 2000; ++s) {
            clock.setSeconds(1700000000 + s * 31);
            yes += pi->isUseDarkMode();
        }
        return yes / 2000.0;
    };
    // 49 wins is one too few, and even 500 wins do not help while the switch is off; in both cases
    // not one yes is allowed.
    EXPECT_EQ(share(49, true), 0.0);
    EXPECT_EQ(share(500, false), 0.0);
    double on = share(50, true);
    // The answer is drawn by chance, so a band is checked: more than 1160 and fewer than 1360 of
    // the 2000 calls.
    EXPECT_GT(on, 0.58);
    EXPECT_LT(on, 0.68);
}

TEST_F(PlayerInfoTest, SendAllAchievementInTableOrderUntilConfirmed) {
    pi->setClearLevel(10);
    // Drops what setClearLevel() may have sent, leaving only the answer of sendAllAchievement().
    host.take();
    pi->sendAllAchievement();
    EXPECT_EQ(host.take(), (std::vector<std::string>{"code 30", "code 31", "code 32", "code 33"}));
    pi->sendAllAchievement();  // again: nothing was confirmed
    EXPECT_EQ(host.take(), (std::vector<std::string>{"code 30", "code 31", "code 32", "code 33"}));

    // A confirmed code is left out from now on, which is why 31 is missing from the last list.
    pi->achievementComplete(31);
    pi->setClearLevelDarkMode(2);
    pi->setBestTimeAttackTime(61.5f);
    pi->save();
    // These two flags go straight into the store, so no win is counted and no message is sent for
    // them here.
    engine::UserDefault::getInstance()->setBoolForKey("achi_1000win", true);  // never sent by code alone
    engine::UserDefault::getInstance()->setBoolForKey("achi_10win", true);
    // The new keys must be on disk before the record is read again.
    engine::UserDefault::getInstance()->flush();
    reloadRecord();
    host.take();
    pi->sendAllAchievement();
    // The best time comes after the codes, in milliseconds: 61.5 * 1000 = 61500.
    EXPECT_EQ(host.take(), (std::vector<std::string>{"code 30", "code 32", "code 33", "code 49", "code 102",
                                                     "int 97 61500"}));
}

TEST_F(PlayerInfoTest, NoBestTimeSendsNoTimeBoard) {
    // A best time of 0 means none, and it must not reach the board as a result of 0.
    pi->sendAllAchievement();
    EXPECT_TRUE(host.take().empty());
}

TEST_F(PlayerInfoTest, AchievementCompleteSetsOnlyItsFlagAndSaves) {
    for (int i = 0; i < PlayerInfo::kAchievementCount; ++i) {
        pi->resetToInitialValues();
        // The index is turned into its code and the code has to lead back to the same index.
        // Looking at the other flags as well shows that no two codes share one.
        pi->achievementComplete(PlayerInfo::achievementCode(i));
        for (int j = 0; j < PlayerInfo::kAchievementCount; ++j)
            EXPECT_EQ(pi->isCompleted(j), i == j) << "code " << PlayerInfo::achievementCode(i);
    }
    reloadRecord();
    // The last round was not reset, so its flag, index 27, must still be there after the reload.
    EXPECT_TRUE(pi->isCompleted(27));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("achi_dark_perfect300_complete"));

    pi->resetToInitialValues();
    removeStore();
    engine::UserDefault::destroyInstance();
    // None of these codes belongs to an achievement. They set no flag, but the call still saves.
    for (int code : {60, 29, 52, 101, 108, -1}) pi->achievementComplete(code);
    for (int j = 0; j < PlayerInfo::kAchievementCount; ++j) EXPECT_FALSE(pi->isCompleted(j));
    EXPECT_TRUE(storeWritten());
}

TEST_F(PlayerInfoTest, StoreKeys) {
    // The keys are spelled out because existing saves are found by them; a renamed key would make
    // a player's old value unreadable.
    pi->setClearLevel(3);
    pi->setClearLevelDarkMode(2);
    pi->setSearchItem(1);
    pi->attendance(17);
    pi->appStart();
    // Without this the values could come from memory; the new instance has to read them from the
    // file.
    engine::UserDefault::destroyInstance();
    engine::UserDefault* ud = engine::UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("clearLevel"), 3);
    EXPECT_EQ(ud->getIntegerForKey("clearLeveldarkmode"), 2);
    // One item at the start, one from setSearchItem() and one as the attendance gift make 3.
    EXPECT_EQ(ud->getIntegerForKey("searchItem"), 3);
    EXPECT_EQ(ud->getIntegerForKey("attendance"), 17);
    EXPECT_EQ(ud->getIntegerForKey("appStartCounter"), 1);
    // The default given is false, so true can only come from a stored key.
    EXPECT_TRUE(ud->getBoolForKey("sound", false));
    // These keys must be present even when they still hold their initial values.
    for (const char* key :
         {"bestTimeAttackTime", "winCount", "loseCount", "showReviewPopup", "useDarkMode", "achi_1stage",
          "achi_3stage_complete", "achi_dark_2stage", "achi_1000win_complete"})
        EXPECT_TRUE(ud->hasKey(key)) << key;
    EXPECT_TRUE(ud->getBoolForKey("achi_3stage"));
    EXPECT_TRUE(ud->getBoolForKey("achi_dark_2stage"));
}

// Bad save files fill what they cover and never crash.
TEST_F(PlayerInfoTest, BadLevelDataFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int stage;
        int want;
    };
    // Byte 1200 lies beyond the 1000 bytes of the table, so its 9 has no stage to go to.
    std::vector<uint8_t> longFile(1700, 2);
    longFile[1200] = 9;
    // The table is filled with ones beforehand, so a 1 means that the file did not reach that
    // stage. Three bytes cover index 0 to 2: stage 2 becomes 3 and stage 5 keeps its 1. Grades
    // above 3 are not cut, so 0xEE is read back as it is.
    const Case cases[] = {
        {"empty", {}, 1, 1},
        {"short: covered entry", {0, 3, 3}, 2, 3},
        {"short: uncovered entry keeps its value", {0, 3, 3}, 5, 1},
        {"long: only the first 1000 bytes", longFile, 999, 2},
        {"garbage bytes taken as they are", std::vector<uint8_t>(1000, 0xEE), 7, 0xEE},
    };
    for (const Case& c : cases) {
        pi->resetToInitialValues();
        // A full file is loaded first, as this is the way to give each stage a known value in one
        // step.
        writeFile(PlayerInfo::levelDataFile(),
                  std::vector<uint8_t>(1000, 1));  // values the file may overwrite
        pi->loadLevelData();
        writeFile(PlayerInfo::levelDataFile(), c.bytes);
        pi->loadLevelData();
        EXPECT_EQ(pi->getClearGrade(c.stage), c.want) << c.name;
    }
}

TEST_F(PlayerInfoTest, BadDarkModeFiles) {
    // Brings back the same start for each block: 5 points on each dark stage and only stage 600
    // perfect. Later checks recognise untouched values by these numbers.
    auto preset = [&] {
        pi->resetToInitialValues();
        std::vector<uint8_t> fives;
        for (int i = 0; i < 600; ++i) fives.insert(fives.end(), {5, 0, 0, 0});
        writeFile(PlayerInfo::darkModeDataFile(), fives);
        std::vector<uint8_t> lastPerfect(600, 0);
        lastPerfect[599] = 1;
        writeFile(PlayerInfo::darkModePerfectFile(), lastPerfect);
        pi->loadDarkmodeData();
    };
    // Short: two whole integers and half a third.
    preset();
    // Ten bytes hold 7, 8 and two bytes of a third integer. The incomplete one is dropped, so
    // stage 3 keeps its 5.
    writeFile(PlayerInfo::darkModeDataFile(), {7, 0, 0, 0, 8, 0, 0, 0, 9, 9});
    writeFile(PlayerInfo::darkModePerfectFile(), {1, 0, 1});
    pi->loadDarkmodeData();
    EXPECT_EQ(pi->getDarkModeBestPoint(1), 7);
    EXPECT_EQ(pi->getDarkModeBestPoint(2), 8);
    EXPECT_EQ(pi->getDarkModeBestPoint(3), 5);
    EXPECT_EQ(pi->getDarkModeBestPoint(600), 5);
    EXPECT_EQ(pi->getDarkModePerfectClear(1), 1);
    // The perfect file covers stages 1 to 3 only, so stage 600 stays perfect from the preset.
    EXPECT_EQ(pi->getDarkModePerfectClear(600), 1);

    // Long files: only the table's size is read.
    preset();
    std::vector<uint8_t> points(4000, 0xFF);
    writeFile(PlayerInfo::darkModeDataFile(), points);
    writeFile(PlayerInfo::darkModePerfectFile(), std::vector<uint8_t>(5000, 0));
    pi->loadDarkmodeData();
    // Four bytes of 0xFF read as -1. Negative points are taken into the total as they are, which
    // makes 600 * -1 = -600.
    EXPECT_EQ(pi->getDarkModeBestPoint(600), -1);
    EXPECT_EQ(pi->getTotalDarkModePoint(), -600);
    // The zeros replaced the preset's perfect stage 600, so the first 600 bytes were used.
    EXPECT_EQ(pi->getTotalPerfectCount(), 0);

    // No points file: the perfect file is not read either.
    preset();
    removeFile(PlayerInfo::darkModeDataFile());
    writeFile(PlayerInfo::darkModePerfectFile(), std::vector<uint8_t>(600, 1));
    pi->loadDarkmodeData();
    // The 1 is the preset's stage 600; reading the new file would have given 600.
    EXPECT_EQ(pi->getTotalPerfectCount(), 1);
    EXPECT_EQ(pi->getDarkModeBestPoint(1), 5);

    // Huge values do not overflow the total.
    preset();
    std::vector<uint8_t> big;
    // The bytes are 0x7FFFFFFF with the lowest first, the largest int, so two stages would already
    // overflow an int sum. The total has to stop at that value.
    for (int i = 0; i < 600; ++i) big.insert(big.end(), {0xFF, 0xFF, 0xFF, 0x7F});
    writeFile(PlayerInfo::darkModeDataFile(), big);
    pi->loadDarkmodeData();
    EXPECT_EQ(pi->getTotalDarkModePoint(), 2147483647);
}

TEST_F(PlayerInfoTest, CorruptStoreGivesDefaults) {
    std::string junk = "\x01\x02 not a store \xFF\n\n";
    ASSERT_TRUE(engine::writeFileAtomic(dir.file(engine::UserDefault::fileName()), junk));
    // Drops the loaded store, so that load() has to work from the junk on disk.
    engine::UserDefault::destroyInstance();
    pi->load();
    // The same values as on a fresh install: an unreadable store counts as no store.
    EXPECT_EQ(pi->getSearchItem(), 1);
    EXPECT_EQ(pi->getLastAttendanceDay(), -1);
    EXPECT_TRUE(pi->isSound());
}

}  // namespace
