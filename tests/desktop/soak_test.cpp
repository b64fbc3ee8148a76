/*
 * Checks the parts behind a long unattended run: the stage ranges, the options that switch it on,
 * the frame time statistics, the record read from save files and the memory figures. Each test
 * drives one part by itself and no stage is played. The record test reads its temporary directory
 * twice, first empty and then with files it has written byte by byte, so it also fixes the layout
 * the reader expects.
 */
#include "Soak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunnerOptions.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TempDir.h"

using desktop::FrameTimes;
using desktop::parseSoakRange;

TEST(SoakTest, RangesOfStagesAndDarkStages) {
    struct Row {
        const char* text;
        int max;
        bool ok;
        int first, last;
    };
    // A single number n means n to n, and "0" alone is accepted as an empty choice, giving 0 and
    // 0. Zero cannot start a range, so "0-5" fails. A range that passes the maximum is refused,
    // not cut: "999-1001" does not become 999 to 1000. The zeros in refused rows are fillers and
    // are not compared.
    const Row rows[] = {
        {"1-1000", 1000, true, 1, 1000}, {"1000", 1000, true, 1000, 1000}, {"1001", 1000, false, 0, 0},
        {"999-1001", 1000, false, 0, 0}, {"600", 600, true, 600, 600},     {"601", 600, false, 0, 0},
        {"1-600", 600, true, 1, 600},    {"0", 600, true, 0, 0},           {"0-5", 600, false, 0, 0},
        {"5-3", 600, false, 0, 0},       {"3-3", 600, true, 3, 3},         {"", 600, false, 0, 0},
        {"-5", 600, false, 0, 0},        {"1-", 600, false, 0, 0},         {"a-b", 600, false, 0, 0},
        {"+2", 600, false, 0, 0},        {"1-2-3", 600, false, 0, 0},      {"9999999", 1000, false, 0, 0},
    };
    for (const Row& r : rows) {
        // No accepted row expects -1, so a parse that returned true without setting both ends
        // would be noticed.
        int first = -1, last = -1;
        EXPECT_EQ(parseSoakRange(r.text, r.max, first, last), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(first, r.first) << r.text;
            EXPECT_EQ(last, r.last) << r.text;
        }
    }
}

TEST(SoakTest, SoakAndAutoplayOptions) {
    desktop::RunnerOptions o;
    std::string err;
    // "--soak" takes two ranges, stages first and dark stages second. The "0" here leaves the dark
    // stages out while 998 to 1000 are played.
    ASSERT_TRUE(
        desktop::parseRunnerOptions({"--headless", "--soak", "998-1000", "0", "--renderer", "null"}, o, err))
        << err;
    EXPECT_TRUE(o.soak);
    EXPECT_TRUE(o.autoplay);  // the soak plays by the robot
    EXPECT_TRUE(o.nullRenderer);
    EXPECT_EQ(o.soakFirstStage, 998);
    EXPECT_EQ(o.soakLastStage, 1000);
    EXPECT_EQ(o.soakFirstDark, 0);
    EXPECT_EQ(o.soakLastDark, 0);

    // The same object again: autoplay is now asked for directly, and soak and nullRenderer must
    // have dropped back to false.
    ASSERT_TRUE(desktop::parseRunnerOptions({"--play", "dark", "5", "--autoplay"}, o, err)) << err;
    EXPECT_TRUE(o.autoplay);
    EXPECT_FALSE(o.soak);
    EXPECT_FALSE(o.nullRenderer);

    const std::vector<std::vector<std::string>> bad = {
        {"--soak", "0", "0"},                            // nothing to play
        {"--soak", "1-1000"},                            // the dark range is missing
        {"--soak", "1-1000", "1-601"},                   // past the last dark stage
        {"--soak", "1-3", "1", "--play", "stage", "2"},  // the soak opens its own plays
        {"--renderer", "vulkan"},
        {"--renderer"},
    };
    for (const auto& args : bad) {
        desktop::RunnerOptions r;
        // The last row has one word, hence the size check before args[1].
        EXPECT_FALSE(desktop::parseRunnerOptions(args, r, err))
            << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

TEST(SoakTest, FrameTimePercentiles) {
    FrameTimes times;
    // With no samples the answer is 0, so the percentile must not depend on a sample being there.
    EXPECT_EQ(times.percentile(0.5), 0.0);
    // 1 to 100 microseconds, once each.
    for (int us = 100; us >= 1; --us) times.add(us * 1e-6 - 1e-9);
    // The samples went in from longest to shortest, so the result cannot rest on the order of
    // arrival. With 100 of them, percentile 0.95 is the 95th smallest, about 95 microseconds.
    EXPECT_EQ(times.count(), 100u);
    EXPECT_NEAR(times.percentile(0.50), 50e-6, 1e-9);
    EXPECT_NEAR(times.percentile(0.95), 95e-6, 1e-9);
    EXPECT_NEAR(times.percentile(0.99), 99e-6, 1e-9);
    EXPECT_NEAR(times.percentile(1.0), 100e-6, 1e-8);
    EXPECT_NEAR(times.max(), 100e-6, 1e-8);

    // Frames past the histogram's end are reported at the longest one.
    FrameTimes slow;
    // With 98 short frames and two long ones, the 99th smallest is the 0.25 frame. The expected
    // 0.75 shows that frames past the end share one place and lose their own values.
    for (int i = 0; i < 98; ++i) slow.add(0.001);
    slow.add(0.25);
    slow.add(0.75);
    EXPECT_NEAR(slow.percentile(0.5), 0.001, 2e-6);
    EXPECT_NEAR(slow.percentile(0.99), 0.75, 1e-12);
    EXPECT_NEAR(slow.max(), 0.75, 1e-12);
    slow.add(-1.0);  // a clock that went back counts as 0
    EXPECT_NEAR(slow.max(), 0.75, 1e-12);
}

TEST(SoakTest, StoredRecordFromTheSaveFiles) {
    testing_support::TempDir dir;
    // Missing files are not an error. The levels are 0 and both lists already have their full
    // length, so they can be indexed by stage without a size check.
    const desktop::StoredRecord fresh = desktop::readStoredRecord(dir.path());
    EXPECT_EQ(fresh.clearLevel, 0);
    EXPECT_EQ(fresh.clearLevelDark, 0);
    ASSERT_EQ(fresh.grades.size(), 1000u);
    ASSERT_EQ(fresh.darkPoints.size(), 600u);

    // Each entry is a type, a key and a value separated by tabs, and the last line carries the
    // number of entries, 4. clearLevelX begins with the name of a wanted key, so a reader that
    // compared just the beginning could return 99 in place of 17.
    ASSERT_TRUE(
        engine::writeFileAtomic(dir.file("UserDefault.kv"),
                                "# key-value store v1\ni\tclearLevel\t17\ni\tclearLeveldarkmode\t600\n"
                                "i\tclearLevelX\t99\nf\tbestTimeAttackTime\t12.5\nend\t\t4\n"));
    // One byte per stage, 1000 in all, read back at the same index as in the file.
    std::string grades(1000, '\0');
    grades[0] = 3;  // stage 1000
    grades[17] = 2;
    ASSERT_TRUE(engine::writeFileAtomic(dir.file("leveldata.dat"), grades));
    // Four bytes per dark stage, lowest byte first: 600 * 4 = 2400, and 0x2c 0x01 is 44 + 256 =
    // 300. The value 198 does not fit a signed char, so the reader has to take the bytes as
    // unsigned or it would come out negative.
    std::string points(2400, '\0');
    points[0] = char(198);                                         // dark stage 1: 198
    points[4 * 599 + 0] = char(0x2c), points[4 * 599 + 1] = 0x01;  // dark stage 600: 300
    ASSERT_TRUE(engine::writeFileAtomic(dir.file("darkmodedata.dat"), points));

    // Without the trailing slash too.
    const desktop::StoredRecord r = desktop::readStoredRecord(dir.path().substr(0, dir.path().size() - 1));
    EXPECT_EQ(r.clearLevel, 17);
    EXPECT_EQ(r.clearLevelDark, 600);
    EXPECT_EQ(r.grades[0], 3);
    EXPECT_EQ(r.grades[17], 2);
    // The untouched neighbour must stay 0, which catches an index that is off by one.
    EXPECT_EQ(r.grades[16], 0);
    EXPECT_EQ(r.darkPoints[0], 198);
    EXPECT_EQ(r.darkPoints[599], 300);
    EXPECT_EQ(r.darkPoints[1], 0);
}

TEST(SoakTest, MemoryOfThisProcess) {
    const desktop::MemoryUse use = desktop::readMemoryUse();
    // The figures change from run to run, so only their relations are checked: the peak is the
    // highest resident size so far and cannot be below the present one.
    EXPECT_GT(use.rssKiB, 0);
    EXPECT_GE(use.peakKiB, use.rssKiB);
    EXPECT_GE(use.heapKiB, 0);  // 0 under a sanitizer's allocator
}
