/*
 * Checks the key-value store and the file helpers it is built on. The store is one shared instance
 * that reads its file when it is created, so destroying it and asking again stands for a restart
 * of the program. Its saves pass through the save writer's queue, which is why tests drain that
 * queue before they replace the file by hand or drop its directory. The remaining tests work on
 * plain temporary directories: search order, atomic replacement of one file, and batches that put
 * several files in place together.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/TempDir.h"

using engine::FileUtils;
using engine::UserDefault;

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is set before the old instance is destroyed, so the next one loads from this
        // test's own empty directory.
        FileUtils::getInstance()->setWritablePath(dir.path());
        UserDefault::destroyInstance();
    }
    void TearDown() override {
        // A save still queued would otherwise be written after the temporary directory, a member
        // of the fixture, is gone.
        engine::drainSaves();
        UserDefault::destroyInstance();
    }
    // Drops the values held in memory without flushing them; the next getInstance() starts from
    // what was saved.
    void reopen() { UserDefault::destroyInstance(); }
    std::string storePath() const { return dir.file(UserDefault::fileName()); }
    testing_support::TempDir dir;
};

TEST_F(StoreTest, MissingKeysGiveTheirDefaults) {
    auto* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("searchItem", 1), 1);
    EXPECT_EQ(s->getIntegerForKey("attendance", -1), -1);
    EXPECT_TRUE(s->getBoolForKey("sound", true));
    EXPECT_FLOAT_EQ(s->getFloatForKey("bestTimeAttackTime", 0.0f), 0.0f);
}

TEST_F(StoreTest, FlushedValuesSurviveAReload) {
    auto* s = UserDefault::getInstance();
    s->setIntegerForKey("clearLevel", 417);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // direct literal.
    s->setIntegerForKey("negative", -2147483647 - 1);
    s->setFloatForKey("bestTimeAttackTime", 83.25f);
    s->setBoolForKey("sound", false);
    ASSERT_TRUE(s->flush());
    reopen();
    s = UserDefault::getInstance();
    // Each default differs from the value stored, so a key lost in the reload cannot pass
    // unnoticed.
    EXPECT_EQ(s->getIntegerForKey("clearLevel", 0), 417);
    EXPECT_EQ(s->getIntegerForKey("negative", 0), -2147483647 - 1);
    EXPECT_FLOAT_EQ(s->getFloatForKey("bestTimeAttackTime", 0.0f), 83.25f);
    EXPECT_FALSE(s->getBoolForKey("sound", true));
}

TEST_F(StoreTest, UnflushedValuesAreNotOnDisk) {
    UserDefault::getInstance()->setIntegerForKey("clearLevel", 5);
    reopen();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("clearLevel", 0), 0);
}

TEST_F(StoreTest, CorruptFileGivesDefaultsAndIsKeptAside) {
    // A whole file has the header line, one line of type, key and value split by tabs for each
    // entry, and an end line with the number of entries. The last row holds one entry but declares
    // 2.
    const char* cases[] = {
        "garbage\x01\x02",
        "# key-value store v1\ni\tclearLevel\t12\n",             // no end line: torn
        "# key-value store v1\ni\tclearLevel\tabc\nend\t\t1\n",  // bad number
        "# key-value store v1\ni\tclearLevel\t12\nend\t\t2\n",   // count mismatch
    };
    for (const char* content : cases) {
        SCOPED_TRACE(content);
        { std::ofstream(storePath(), std::ios::binary) << content; }
        std::string logged;
        engine::setLogSink([&](const std::string& l) { logged += l; });
        reopen();
        // The default 7 is not the 12 in the file, so an entry taken from a file that is refused
        // as a whole would show.
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("clearLevel", 7), 7);
        // The sink refers to a string local to this round and must be removed before that string
        // dies.
        engine::setLogSink(nullptr);
        EXPECT_NE(logged.find("unreadable"), std::string::npos);
        std::ifstream aside(storePath() + ".corrupt", std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, content);
    }
}

// A value that parses but does not fit the slot it is read into counts as
// absent; the other keys keep their values, the file is copied aside and a
// line is logged. Rows sit on the edges of int and float.
TEST_F(StoreTest, ValuesThatDoNotFitTheirSlotCountAsAbsent) {
    struct Case {
        const char* line;  // one stored entry for the key "k"
        char read;         // 'i', 'f' or 'b': the getter used
        bool kept;         // the value is taken (no copy aside, no log)
        double expected;   // what the getter gives when kept
    };
    // An entry must fit its own type as well as the getter's: 9999999999 stored as i is refused
    // even when read as a float, which could hold it roughly. A float read as an int must be
    // whole, so 2.5 is refused and not cut to 2, while 2147483647 is taken and 2147483648, one
    // past the largest int, is not.
    const Case cases[] = {
        {"f\tk\t1e300", 'i', false, 0},       {"f\tk\tnan", 'i', false, 0},
        {"f\tk\tnan", 'f', false, 0},         {"f\tk\t-nan", 'b', false, 0},
        {"f\tk\tinf", 'f', false, 0},         {"f\tk\t-inf", 'i', false, 0},
        {"f\tk\t1e300", 'f', false, 0},       {"f\tk\t3.4028235e38", 'f', true, 3.4028235e38},
        {"f\tk\t2.5", 'i', false, 0},         {"f\tk\t2147483647", 'i', true, 2147483647.0},
        {"f\tk\t2147483648", 'i', false, 0},  {"f\tk\t-2147483648", 'i', true, -2147483648.0},
        {"f\tk\t-2147483649", 'i', false, 0}, {"i\tk\t2147483647", 'i', true, 2147483647.0},
        {"i\tk\t2147483648", 'i', false, 0},  {"i\tk\t-2147483648", 'i', true, -2147483648.0},
        {"i\tk\t-2147483649", 'i', false, 0}, {"i\tk\t9999999999", 'f', false, 0},
        {"f\tk\t83.25", 'f', true, 83.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " read as " + c.read);
        // A copy left by an earlier row would hide whether this row made one.
        std::filesystem::remove(storePath() + ".corrupt");
        // The end line counts 2 entries, the row's own and "other", so the file itself is well
        // formed and only the value can be at fault.
        const std::string content =
            std::string("# key-value store v1\n") + c.line + "\ni\tother\t5\nend\t\t2\n";
        engine::drainSaves();  // the last round's save is on disk before the file is replaced
        { std::ofstream(storePath(), std::ios::binary) << content; }
        std::string logged;
        engine::setLogSink([&](const std::string& l) { logged += l; });
        reopen();
        auto* s = UserDefault::getInstance();
        // All three getters are brought to one number: a default gives 7 in each case, with true
        // standing for 7 in the bool rows, so one comparison below serves them all.
        double got = c.read == 'i'   ? double(s->getIntegerForKey("k", 7))
                     : c.read == 'f' ? double(s->getFloatForKey("k", 7.0f))
                                     : (s->getBoolForKey("k", true) ? 7.0 : 0.0);
        EXPECT_EQ(s->getIntegerForKey("other", 0), 5);
        engine::setLogSink(nullptr);
        if (c.kept) {
            // The float getter has already rounded, so the expected number is rounded the same
            // way: 3.4028235e38 as a double is not exactly the largest float.
            EXPECT_DOUBLE_EQ(got, c.read == 'f' ? double(float(c.expected)) : c.expected);
            EXPECT_TRUE(logged.empty()) << logged;
            EXPECT_FALSE(std::filesystem::exists(storePath() + ".corrupt"));
            continue;
        }
        EXPECT_EQ(got, 7);
        EXPECT_NE(logged.find("do not fit"), std::string::npos) << logged;
        std::ifstream aside(storePath() + ".corrupt", std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, content);
        // The next save writes the default, never a wrapped number.
        s->setIntegerForKey("other", 6);
        ASSERT_TRUE(s->flush());
        reopen();
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k", 7), 7);
    }
}

// A process killed while it flushes over and over leaves a store that is
// either the old or the new one, never a torn mix.
TEST_F(StoreTest, KilledDuringFlushLeavesAWholeFile) {
    // The kill comes after 3000 microseconds in the first round and 19500 in the last, so it
    // strikes at different points of the child's work.
    for (int round = 0; round < 12; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto* s = UserDefault::getInstance();
            for (int i = 0;; ++i) {
                // One pass gives all 40 keys the same number, so a file mixed from two passes
                // shows as keys that differ.
                for (int k = 0; k < 40; ++k) s->setIntegerForKey("key" + std::to_string(k), i);
                s->flush();
            }
        }
        usleep(static_cast<useconds_t>(3000 + round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        // The child must be gone before the store is read again, or it could still be replacing
        // the file.
        waitpid(pid, &status, 0);

        reopen();
        auto* s = UserDefault::getInstance();
        // If the child died before its first write reached the disk, every key reads -1, which
        // also counts as whole.
        int first = s->getIntegerForKey("key0", -1);
        for (int k = 1; k < 40; ++k) ASSERT_EQ(s->getIntegerForKey("key" + std::to_string(k), -1), first);
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(storePath() + ".corrupt"));
    }
}

TEST(FileUtilsTest, ResourcesAreSearchedInOrder) {
    testing_support::TempDir a, b;
    { std::ofstream(a.file("x.txt")) << "from a"; }
    { std::ofstream(b.file("x.txt")) << "from b"; }
    std::ofstream(b.file("only-b.txt")) << "b";
    auto* fu = FileUtils::getInstance();
    // The search paths belong to the shared instance, so later tests need them back.
    auto saved = fu->getSearchPaths();
    fu->setSearchPaths({a.path(), b.path()});
    EXPECT_EQ(fu->getStringFromFile("x.txt"), "from a");
    EXPECT_EQ(fu->fullPathForFilename("only-b.txt"), b.file("only-b.txt"));
    EXPECT_EQ(fu->fullPathForFilename("missing.txt"), "");
    EXPECT_FALSE(fu->isFileExist("missing.txt"));
    // Filled beforehand to show that a failed read empties the buffer and leaves no old bytes in
    // it.
    std::vector<uint8_t> data{1, 2, 3};
    EXPECT_FALSE(fu->getDataFromFile("missing.txt", data));
    EXPECT_TRUE(data.empty());
    fu->setSearchPaths(saved);
}

TEST(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    testing_support::TempDir d;
    std::string path = d.file("save.dat");
    ASSERT_TRUE(engine::writeFileAtomic(path, std::string("old contents")));
    // The new text is shorter than the old, so a write over the old file in place would leave a
    // tail behind.
    ASSERT_TRUE(engine::writeFileAtomic(path, std::string("new")));
    std::vector<uint8_t> data;
    ASSERT_TRUE(engine::readWholeFile(path, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "new");
    EXPECT_FALSE(engine::writeFileAtomic(d.file("no-such-dir/save.dat"), std::string("x")));
    // Counts what is left after two good writes and a failed one: only save.dat, with no temporary
    // file beside it.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(d.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentsOf(const std::string& path) {
    std::vector<uint8_t> data;
    // The marker keeps a file that cannot be read apart from an empty one.
    if (!engine::readWholeFile(path, data)) return "<missing>";
    return std::string(data.begin(), data.end());
}

TEST(FileUtilsTest, ABatchPutsItsFilesInPlaceOnCommitOnly) {
    testing_support::TempDir d;
    ASSERT_TRUE(engine::writeFileAtomic(d.file("a.dat"), std::string("old a")));
    {
        engine::AtomicFileBatch batch;
        // More files than the batch keeps open, so some are settled on the way.
        for (int i = 0; i < 300; ++i) {
            // The names run from level1000.dat to level1299.dat, and each file holds its own name,
            // so contents put under the wrong name would show.
            const std::string name = "level" + std::to_string(1000 + i) + ".dat";
            ASSERT_TRUE(batch.add(d.file(name), name.data(), name.size()));
        }
        ASSERT_TRUE(batch.add(d.file("a.dat"), "new a", 5));
        EXPECT_TRUE(batch.has(d.file("a.dat")));
        EXPECT_FALSE(batch.has(d.file("b.dat")));
        EXPECT_EQ(contentsOf(d.file("a.dat")), "old a");  // not yet in place
        ASSERT_TRUE(batch.commit());
    }
    const std::vector<std::string> names = namesIn(d.path());
    // The 300 level files and a.dat.
    EXPECT_EQ(names.size(), 301u);  // no temporary file left
    EXPECT_EQ(contentsOf(d.file("a.dat")), "new a");
    EXPECT_EQ(contentsOf(d.file("level1299.dat")), "level1299.dat");
}

TEST(FileUtilsTest, ABatchThatFailsOrIsNotCommittedLeavesTheOldFiles) {
    testing_support::TempDir d;
    ASSERT_TRUE(engine::writeFileAtomic(d.file("a.dat"), std::string("old a")));
    {
        engine::AtomicFileBatch batch;
        ASSERT_TRUE(batch.add(d.file("a.dat"), "new a", 5));
        EXPECT_FALSE(batch.add(d.file("no-such-dir/b.dat"), "b", 1));
        EXPECT_FALSE(batch.add(d.file("c.dat"), "c", 1));  // the batch has failed
        // One failed add spoils the whole batch: a.dat was accepted, yet it is not replaced
        // either.
        EXPECT_FALSE(batch.commit());
    }
    {
        engine::AtomicFileBatch forgotten;
        // This batch has not failed; it goes out of scope without a commit, which must discard its
        // file.
        ASSERT_TRUE(forgotten.add(d.file("a.dat"), "newer a", 7));
    }
    EXPECT_EQ(contentsOf(d.file("a.dat")), "old a");
    // The listing covers both batches: neither c.dat nor a temporary file may remain.
    EXPECT_EQ(namesIn(d.path()), std::vector<std::string>{"a.dat"});
}

}  // namespace
