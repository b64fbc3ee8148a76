// A process killed in the middle of saving leaves every save file either as it
// was or as it was going to be, never torn.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RecordsFixture.h"
#include "engine/platform/SaveWriter.h"

namespace {

using CrashSafetyTest = RecordsTest;

// The child saves a growing record: stage s gets one star and dark stage s
// gets s points and a perfect clear, for s = 1, 2, ... So every state that was
// ever on disk has a prefix of ones / of s values and zeros after it.
// The saves go to the writer thread: the first step is waited for (so each
// child gets at least one step onto the disk), the others are not, so the
// kill lands anywhere in the writer's work while the child keeps saving.
// After each step it writes one byte to `progress`.
[[noreturn]] void saveForever(int progress) {
    engine::UserDefault::destroyInstance();
    PlayerInfo* pi = PlayerInfo::Instance();
    pi->resetToInitialValues();
    pi->load();
    for (int s = pi->getClearLevel() + 1;; ++s) {
        int stage = (s - 1) % 999 + 1;
        int dark = (s - 1) % 600 + 1;
        pi->setClearGrade(stage, static_cast<unsigned char>(1 + (s - 1) / 999 % 3));
        pi->setDarkModePoint(dark, s);
        pi->setDarkModePerfectClear(dark);
        pi->setClearLevel(s);
        static bool first = true;
        if (first) engine::drainSaves();
        first = false;
        char one = 1;
        if (write(progress, &one, 1) != 1) _exit(1);
    }
}

// Grades never decrease along a stage, so a valid file is non-increasing after byte 0.
::testing::AssertionResult validLevelData(const std::vector<uint8_t>& b) {
    if (b.size() != 1000) return ::testing::AssertionFailure() << "size " << b.size();
    for (size_t i = 2; i < 1000; ++i)
        if (b[i] > b[i - 1]) return ::testing::AssertionFailure() << "byte " << i << " above the one before";
    if (b[0] != 0) return ::testing::AssertionFailure() << "byte 0 written";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult validDarkData(const std::vector<uint8_t>& b) {
    if (b.size() != 2400) return ::testing::AssertionFailure() << "size " << b.size();
    bool zeros = false;
    for (size_t i = 0; i < 600; ++i) {
        int32_t v =
            static_cast<int32_t>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 | b[4 * i + 3] << 24);
        if (v == 0)
            zeros = true;
        else if (zeros || v < 0)
            return ::testing::AssertionFailure() << "entry " << i << " is " << v;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult validPerfect(const std::vector<uint8_t>& b) {
    if (b.size() != 600) return ::testing::AssertionFailure() << "size " << b.size();
    bool zeros = false;
    for (size_t i = 0; i < 600; ++i) {
        if (b[i] > 1) return ::testing::AssertionFailure() << "byte " << i << " is " << int(b[i]);
        if (b[i] == 0)
            zeros = true;
        else if (zeros)
            return ::testing::AssertionFailure() << "byte " << i << " after a zero";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(CrashSafetyTest, KilledWhileSavingLeavesOldOrNewFiles) {
    const int kKills = 40;
    int lastClearLevel = 0;
    for (int k = 0; k < kKills; ++k) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        engine::drainSaves();  // no write of this process in flight across the fork
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            saveForever(pipeFds[1]);
        }
        close(pipeFds[1]);
        // Once it has saved a step, let it go on for a varying while (0 to 5 ms)
        // and kill it wherever it is.
        char step;
        ASSERT_EQ(read(pipeFds[0], &step, 1), 1) << "kill " << k << ": the child did not save";
        usleep(static_cast<useconds_t>((k * 1931) % 5000));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        close(pipeFds[0]);

        bool levelFile = fileExists(PlayerInfo::levelDataFile());
        if (levelFile) {
            ASSERT_TRUE(validLevelData(fileBytes(PlayerInfo::levelDataFile()))) << "kill " << k;
        }
        if (fileExists(PlayerInfo::darkModeDataFile())) {
            ASSERT_TRUE(validDarkData(fileBytes(PlayerInfo::darkModeDataFile()))) << "kill " << k;
        }
        if (fileExists(PlayerInfo::darkModePerfectFile())) {
            ASSERT_TRUE(validPerfect(fileBytes(PlayerInfo::darkModePerfectFile()))) << "kill " << k;
        }
        // The store is never torn either: it loads without being set aside.
        engine::UserDefault::destroyInstance();
        PlayerInfo::Instance()->resetToInitialValues();
        logLines.clear();
        PlayerInfo::Instance()->load();
        ASSERT_FALSE(fileExists("UserDefault.kv.corrupt")) << "kill " << k;
        int level = PlayerInfo::Instance()->getClearLevel();
        ASSERT_GE(level, lastClearLevel) << "kill " << k << ": saved progress was lost";
        lastClearLevel = level;
        // What the store says was cleared is in the grade file too (it is written first).
        if (level > 0 && level < 999) {
            ASSERT_TRUE(levelFile);
            ASSERT_GE(PlayerInfo::Instance()->getClearGrade(level), 1) << "kill " << k;
        }
    }
    EXPECT_GE(lastClearLevel, kKills) << "each child saves at least one step";
}

}  // namespace
