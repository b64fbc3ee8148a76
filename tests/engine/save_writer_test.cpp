// The save writer: saves handed over on the engine thread are written on the
// writer thread, in order, each atomically; the newest contents win.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

// A disk step the test holds back: each write waits until the test lets it
// through, then goes to the disk as the writer's own step would, and is
// recorded in the order it was made.
class HeldDisk {
public:
    HeldDisk() {
        engine::setSaveDiskStep([this](const std::string& path, const std::vector<uint8_t>& data) {
            std::unique_lock<std::mutex> lock(m_);
            ++entered_;
            cv_.notify_all();
            cv_.wait(lock, [this] { return open_ || allowed_ > 0; });
            if (!open_) --allowed_;
            writes_.push_back(std::filesystem::path(path).filename().string() + "=" +
                              std::string(data.begin(), data.end()));
            lock.unlock();
            const bool ok = engine::writeFileAtomic(path, data.data(), data.size());
            lock.lock();
            ++finished_;
            cv_.notify_all();
            return ok;
        });
    }
    ~HeldDisk() {
        openAll();
        engine::drainSaves();
        engine::setSaveDiskStep(nullptr);
    }
    // Waits until the writer has started `n` writes in all.
    void waitEntered(int n) {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return entered_ >= n; });
    }
    void letThrough(int n) {
        std::lock_guard<std::mutex> lock(m_);
        allowed_ += n;
        cv_.notify_all();
    }
    void openAll() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    int finished() {
        std::lock_guard<std::mutex> lock(m_);
        return finished_;
    }
    std::vector<std::string> writes() {
        std::lock_guard<std::mutex> lock(m_);
        return writes_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int entered_ = 0, finished_ = 0, allowed_ = 0;
    bool open_ = false;
    std::vector<std::string> writes_;
};

TEST_F(SaveWriterTest, FilesSavedInOrderReachTheDiskInThatOrder) {
    HeldDisk disk;
    const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
    engine::saveFileAtomic(a, std::string("1"));
    disk.waitEntered(1);  // a=1 is being written; the rest waits behind it
    engine::saveFileAtomic(b, std::string("1"));
    engine::saveFileAtomic(c, std::string("1"));
    engine::saveFileAtomic(c, std::string("2"));  // replaces c=1, which waits last
    engine::saveFileAtomic(a, std::string("2"));  // a=1 is not last: queued again
    engine::saveFileAtomic(b, std::string("2"));
    EXPECT_EQ(engine::queuedSaves(), 4u);
    disk.letThrough(2);
    disk.waitEntered(3);
    // Each file on the disk is as the game saved it at one moment: b=1 and
    // nothing saved after it is there yet.
    EXPECT_EQ(onDisk(a), "1");
    EXPECT_EQ(onDisk(b), "1");
    EXPECT_EQ(onDisk(c), "<missing>");
    disk.openAll();
    engine::drainSaves();
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"a=1", "b=1", "c=2", "a=2", "b=2"}));
    EXPECT_EQ(onDisk(a), "2");
    EXPECT_EQ(onDisk(b), "2");
    EXPECT_EQ(onDisk(c), "2");
}

TEST_F(SaveWriterTest, DrainingWaitsForTheWriteInFlight) {
    HeldDisk disk;
    const std::string a = dir.file("a");
    engine::saveFileAtomic(a, std::string("in flight"));
    disk.waitEntered(1);
    ASSERT_EQ(engine::queuedSaves(), 0u);  // taken off the queue, not yet on the disk
    // The write is let through only once the drain has returned, or after a
    // while: a drain that does not wait for it returns with the write unmade.
    std::atomic<bool> drained{false};
    std::mutex m;
    std::condition_variable cv;
    std::thread opener([&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return drained.load(); });
        disk.openAll();
    });
    engine::drainSaves();
    const int finishedAtDrain = disk.finished();
    const std::string atDrain = onDisk(a);
    {
        std::lock_guard<std::mutex> lock(m);
        drained = true;
    }
    cv.notify_all();
    opener.join();
    EXPECT_EQ(finishedAtDrain, 1);
    EXPECT_EQ(atDrain, "in flight");
}

TEST_F(SaveWriterTest, AFloodWaitsAtTheBoundAndEveryFileEndsNewest) {
    std::mutex m;
    std::vector<std::string> lines;
    engine::setLogToStderr(false);
    engine::setLogSink([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(line);
    });
    auto fullLines = [&] {
        std::lock_guard<std::mutex> lock(m);
        return std::count(lines.begin(), lines.end(), "save queue full: waiting for the disk");
    };
    HeldDisk disk;
    // Three files in turn (none ever last in the queue when saved again) and
    // one saved over and over, which keeps a single copy.
    const int kSaves = 3 * int(engine::kMaxQueuedSaves) + 7;
    const std::string files[] = {dir.file("f0"), dir.file("f1"), dir.file("f2")};
    std::atomic<int> saved{0};
    std::thread game([&] {
        for (int i = 0; i < kSaves; ++i) {
            engine::saveFileAtomic(files[i % 3], std::to_string(i));
            ++saved;
        }
    });
    disk.waitEntered(1);
    // The game thread stops at the bound: the first save is in flight, the
    // queue is full and the next save waits.
    const int bound = int(engine::kMaxQueuedSaves);
    auto waitSaved = [&](int n) {
        while (saved.load() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(saved.load(), n);  // and no further
    };
    waitSaved(bound + 1);
    EXPECT_EQ(engine::queuedSaves(), engine::kMaxQueuedSaves);
    EXPECT_EQ(fullLines(), 1);
    // One write at a time: each lets exactly one more save in, and the line
    // is not repeated while the queue stays full.
    for (int n = bound + 2; n <= kSaves; ++n) {
        disk.letThrough(1);
        while (saved.load() < n) std::this_thread::yield();
        EXPECT_LE(engine::queuedSaves(), engine::kMaxQueuedSaves);
    }
    game.join();
    disk.openAll();
    engine::drainSaves();
    EXPECT_EQ(fullLines(), 1);
    // Every save was written, in the order made.
    const std::vector<std::string> writes = disk.writes();
    ASSERT_EQ(int(writes.size()), kSaves);
    for (int i = 0; i < kSaves; ++i)
        EXPECT_EQ(writes[i], "f" + std::to_string(i % 3) + "=" + std::to_string(i));
    for (int i = kSaves - 3; i < kSaves; ++i) EXPECT_EQ(onDisk(files[i % 3]), std::to_string(i));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"f0", "f1", "f2"}));

    // One file saved many times while a write is held keeps one copy queued.
    HeldDisk again;
    const std::string one = dir.file("one");
    engine::saveFileAtomic(one, std::string("first"));
    again.waitEntered(1);
    for (int i = 0; i < 10000; ++i) engine::saveFileAtomic(one, std::to_string(i));
    EXPECT_EQ(engine::queuedSaves(), 1u);
    again.openAll();
    engine::drainSaves();
    EXPECT_EQ(again.writes(), (std::vector<std::string>{"one=first", "one=9999"}));
    EXPECT_EQ(onDisk(one), "9999");
}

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
