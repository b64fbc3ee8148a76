// Cost of the record's immediate saves and of the bridge's text cut.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "records/PlayerInfo.h"
#include "records/TextCut.h"

namespace {

// Sets up one benchmark's record: mkdtemp fills in the X's of the template, and the writable path
// is pointed there. Declare it before PlayerInfo is used and keep it until the loop ends, since
// the destructor deletes the directory.
struct ScratchDir {
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tunnelry-bench-XXXXXX";
        path = mkdtemp(tmpl.data()) ? tmpl + "/" : "/tmp/";
        engine::FileUtils::getInstance()->setWritablePath(path);
        // Dropped after the path is set, so that the reset below does not go through a store
        // instance from an earlier path.
        engine::UserDefault::destroyInstance();
        engine::setLogToStderr(false);
        PlayerInfo::Instance()->resetToInitialValues();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// One key-value store save (all keys, flushed with a synced rename).
void BM_SaveRecord(benchmark::State& state) {
    ScratchDir dir;
    for (auto _ : state) PlayerInfo::Instance()->save();
}
BENCHMARK(BM_SaveRecord);

// A new best grade: "leveldata.dat" rewritten, stars counted, the store saved.
void BM_SetClearGrade(benchmark::State& state) {
    ScratchDir dir;
    int stage = 1;
    unsigned char grade = 1;
    for (auto _ : state) {
        PlayerInfo::Instance()->setClearGrade(stage, grade);
        // Stages 1 to 1000 get grade 1, then 2, then 3, so each call raises a grade. After 3000
        // calls the record is reset with the clock stopped.
        if (++stage > 1000) {
            stage = 1;
            if (++grade > 3) {
                state.PauseTiming();
                PlayerInfo::Instance()->resetToInitialValues();
                grade = 1;
                state.ResumeTiming();
            }
        }
    }
}
BENCHMARK(BM_SetClearGrade);

// The whole record read back at start-up.
void BM_LoadRecord(benchmark::State& state) {
    ScratchDir dir;
    PlayerInfo* pi = PlayerInfo::Instance();
    pi->setClearGrade(5, 3);
    pi->setDarkModePoint(3, 50);
    pi->setDarkModePerfectClear(3);
    for (auto _ : state) {
        // Keeps load() from reusing the instance of the round before; the drop itself is timed
        // too.
        engine::UserDefault::destroyInstance();
        pi->load();
    }
}
BENCHMARK(BM_LoadRecord);

void BM_CutText(benchmark::State& state) {
    std::string name;
    // 40 sequences of three bytes make 120 bytes; the 20-byte buffer ends inside the seventh
    // (bytes 19 to 21).
    for (int i = 0; i < 40; ++i) name += "\xEA\xB9\x80";
    char buf[20];
    for (auto _ : state) {
        benchmark::DoNotOptimize(cutTextInto(buf, name.c_str()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CutText);

}  // namespace
