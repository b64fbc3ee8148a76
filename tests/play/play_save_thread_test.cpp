// A stage clear saves the record without the engine thread waiting for the
// disk: every file sync of the clear happens on the save writer's thread.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveWriter.h"
#include "tests/play/PlayFixture.h"

namespace {

std::atomic<unsigned long> g_engineThread{0};
std::atomic<int> g_engineSyncs{0};
std::atomic<int> g_otherSyncs{0};

}  // namespace

// Every fsync of this test program comes here first (the engine is linked in
// statically), is counted by the thread it is made on, and then made.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (static_cast<unsigned long>(pthread_self()) == g_engineThread.load())
        ++g_engineSyncs;
    else
        ++g_otherSyncs;
    return real ? real(fd) : -1;
}

TEST_F(PlayTest, AStageClearSyncsNoFileOnTheEngineThread) {
    open(2);
    engine::drainSaves();
    g_engineThread = static_cast<unsigned long>(pthread_self());
    g_engineSyncs = 0;
    g_otherSyncs = 0;
    play->finishGame(true);
    for (int i = 0; i < 240 && resultLayers() == 0; ++i) rt.step();
    ASSERT_EQ(resultLayers(), 1);
    rt.advance(1.0f);
    engine::drainSaves();
    g_engineThread = 0;
    EXPECT_EQ(g_engineSyncs.load(), 0);
    // The clear is saved all the same: the grade file and the store, each
    // synced (and its folder) by the writer.
    EXPECT_GE(g_otherSyncs.load(), 4);
    std::vector<uint8_t> grades;
    ASSERT_TRUE(engine::readWholeFile(rt.writablePath() + "/" + PlayerInfo::levelDataFile(), grades));
    ASSERT_EQ(grades.size(), 1000u);
    EXPECT_GE(grades[2], 1);
    EXPECT_EQ(PlayerInfo::Instance()->getClearLevel(), 2);
}
