// What a picture costs to read from the app's package (an APK built by
// scripts/make-package.sh: pictures stored, as aapt stores them) against the
// same file in the content folder, through FileUtils::getDataFromFile as the
// texture cache reads it: a small picture (the typical one, ~10 KB), the
// largest one, and a deflated level file; and the first read of each from a
// package just opened. Run by hand:
//   build/release/bench/platform/package_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Log.h"
#include "engine/platform/ZipPackage.h"

namespace {

const char* const kFiles[] = {"ingame/button_menu.png", "mainmenu/shine.png", "leveldata/level500.dat"};

void useFolder() {
    engine::FileUtils::getInstance()->setSearchPaths({ASSETS_DIR});
}

void usePackage() {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({});
    if (!files->addSearchPackage(CONTENT_PACKAGE, "assets/")) std::abort();
}

template <bool kPackage>
void BM_Read(benchmark::State& state) {
    kPackage ? usePackage() : useFolder();
    const std::string name = kFiles[state.range(0)];
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<uint8_t> data;
    if (!files->getDataFromFile(name, data)) {
        state.SkipWithError("missing");
        return;
    }
    const size_t size = data.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(files->getDataFromFile(name, data));
        benchmark::DoNotOptimize(data.data());
    }
    state.SetLabel(name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The first read of an entry from a package just opened (the texture cache
// reads each picture once): for a stored entry, its CRC is checked then.
void BM_FirstReadFromPackage(benchmark::State& state) {
    usePackage();
    const std::string name = std::string("assets/") + kFiles[state.range(0)];
    std::vector<uint8_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<engine::ZipPackage> package = engine::ZipPackage::open(CONTENT_PACKAGE);
        state.ResumeTiming();
        if (!package->read(name, data)) state.SkipWithError("missing");
        benchmark::DoNotOptimize(data.data());
        state.PauseTiming();
        package.reset();
        state.ResumeTiming();
    }
    state.SetLabel(name);
}

// Read and decode, as the texture cache loads a picture.
template <bool kPackage>
void BM_ReadAndDecode(benchmark::State& state) {
    kPackage ? usePackage() : useFolder();
    const std::string name = kFiles[state.range(0)];
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<uint8_t> data;
    engine::Image image;
    for (auto _ : state) {
        benchmark::DoNotOptimize(files->getDataFromFile(name, data));
        benchmark::DoNotOptimize(engine::decodePng(data.data(), data.size(), image));
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.SetLabel(name);
}

// Every picture of the game read once, as a run that shows every screen does.
template <bool kPackage>
void BM_ReadEveryPicture(benchmark::State& state) {
    kPackage ? usePackage() : useFolder();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> names;
        usePackage();
        // The package's own list of its pictures (the same files as the folder's).
        for (const std::string& entry : engine::ZipPackage::open(CONTENT_PACKAGE)->entryNames())
            if (entry.size() > 11 && entry.compare(entry.size() - 4, 4, ".png") == 0)
                names.push_back(entry.substr(7));
        return names;
    }();
    kPackage ? usePackage() : useFolder();
    std::vector<uint8_t> data;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& name : pictures) {
            benchmark::DoNotOptimize(files->getDataFromFile(name, data));
            bytes += data.size();
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetLabel(std::to_string(pictures.size()) + " pictures");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

BENCHMARK_TEMPLATE(BM_ReadEveryPicture, false)->Name("ReadEveryPicture/folder");
BENCHMARK_TEMPLATE(BM_ReadEveryPicture, true)->Name("ReadEveryPicture/package");
BENCHMARK_TEMPLATE(BM_Read, false)->Name("Read/folder")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Read, true)->Name("Read/package")->Arg(0)->Arg(1)->Arg(2);
// A fixed count: each iteration also opens the package, outside the timing.
BENCHMARK(BM_FirstReadFromPackage)->Name("FirstRead/package")->Arg(0)->Arg(1)->Arg(2)->Iterations(300);
BENCHMARK_TEMPLATE(BM_ReadAndDecode, false)->Name("ReadAndDecode/folder")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_ReadAndDecode, true)->Name("ReadAndDecode/package")->Arg(0)->Arg(1);

}  // namespace
