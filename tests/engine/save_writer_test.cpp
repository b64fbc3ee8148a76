// The save writer: saves handed over on the engine thread are written on the
// writer thread, in order, each atomically; the newest contents win.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "tests/support/TempDir.h"

namespace {

// What is on the disk, read past the writer's queue.
std::string onDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readBack(const std::string& path) {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(path, data)) return "<missing>";
    return std::string(data.begin(), data.end());
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SaveWriterTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::drainSaves();
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    testing_support::TempDir dir;
};

TEST_F(SaveWriterTest, ASaveIsReadBackAtOnceAndOnDiskAfterTheDrain) {
    const std::string path = dir.file("level.dat");
    engine::saveFileAtomic(path, std::string("first"));
    EXPECT_EQ(readBack(path), "first");  // the game reads what it saved, written or not
    engine::drainSaves();
    EXPECT_EQ(onDisk(path), "first");
    engine::saveFileAtomic(path, std::string("second, longer"));
    engine::drainSaves();
    EXPECT_EQ(onDisk(path), "second, longer");
    // Replaced through a temporary file that is gone again.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"level.dat"});
}

TEST_F(SaveWriterTest, TheNewestContentsOfEachFileWin) {
    const std::string a = dir.file("a.dat"), b = dir.file("b.dat");
    for (int i = 0; i < 500; ++i) {
        const std::string value = std::to_string(i);
        engine::saveFileAtomic(i % 2 ? b : a, value);
        ASSERT_EQ(readBack(i % 2 ? b : a), value) << i;
    }
    engine::drainSaves();
    EXPECT_EQ(onDisk(a), "498");
    EXPECT_EQ(onDisk(b), "499");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(SaveWriterTest, AFailedSaveIsLoggedAndCountedOffTheCallingThread) {
    std::mutex m;
    std::vector<std::pair<std::string, std::thread::id>> lines;
    engine::setLogToStderr(false);
    engine::setLogSink([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        lines.emplace_back(line, std::this_thread::get_id());
    });
    const uint64_t failedBefore = engine::failedSaves();
    const std::string bad = dir.file("no-such-folder/save.dat");
    engine::saveFileAtomic(bad, std::string("x"));
    engine::saveFileAtomic(dir.file("good.dat"), std::string("y"));
    engine::drainSaves();
    EXPECT_EQ(engine::failedSaves(), failedBefore + 1);
    EXPECT_EQ(onDisk(dir.file("good.dat")), "y");  // the queue goes on
    EXPECT_EQ(readBack(bad), "<missing>");
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "cannot write " + bad);
    EXPECT_NE(lines[0].second, std::this_thread::get_id());  // written by the writer thread
}

TEST_F(SaveWriterTest, AForkedChildSavesWithAWriterOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not start threads in a forked child";
#endif
#if defined(GAME_TEST_UNDER_EMULATOR)
    GTEST_SKIP() << "qemu-user does not start threads in a forked child of a threaded process";
#endif
    // The parent's writer thread exists (idle) when the child is forked; the
    // child has no such thread and must start its own.
    engine::saveFileAtomic(dir.file("parent.dat"), std::string("p"));
    engine::drainSaves();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(10);  // a child that never drains fails instead of hanging the suite
        engine::saveFileAtomic(dir.file("child.dat"), std::string("c"));
        engine::drainSaves();
        _exit(onDisk(dir.file("child.dat")) == "c" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    engine::saveFileAtomic(dir.file("parent.dat"), std::string("p2"));  // and the parent's goes on
    engine::drainSaves();
    EXPECT_EQ(onDisk(dir.file("parent.dat")), "p2");
}

}  // namespace
