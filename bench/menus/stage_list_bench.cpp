// The stage lists: building one, and a glide across the whole numbered list
// (stage 1 to stage 1000 and back) by flings, as frames on the null renderer.
// GAME_ASSETS_DIR overrides where the content is found (default: the source
// tree's assets).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "menus/StageScene_dark.h"
#include "menus/StageScene_myscroll.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "tests/support/TestRuntime.h"

namespace {

void prepare(int clearLevel) {
    engine::setLogToStderr(false);
    GameManager::Instance()->resetToInitialValues();
    PlayerInfo* pi = PlayerInfo::Instance();
    pi->resetToInitialValues();
    pi->setClearLevel(clearLevel);
    pi->setClearLevelDarkMode(clearLevel * 3 / 5);
}

engine::RefPtr<engine::Scene> build(bool dark) {
    return dark ? StageScene_dark::createScene() : StageScene_myscroll::createScene();
}

// Arg 0: the numbered list, 1: the dark-mode list.
void BM_BuildStageList(benchmark::State& state) {
    testing_support::TestRuntime rt;
    prepare(500);
    const bool dark = state.range(0) == 1;
    for (auto _ : state) {
        engine::RefPtr<engine::Scene> scene = build(dark);
        benchmark::DoNotOptimize(scene.get());
    }
}
BENCHMARK(BM_BuildStageList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One iteration: from the bottom of the list to the top and back, a fling of
// `speed` points a frame whenever the glide has stopped, until the path rests
// at the far end. Time per frame = iteration time / frames (items_per_second
// is frames per second).
void BM_GlideAcrossList(benchmark::State& state) {
    testing_support::TestRuntime rt;
    const bool dark = state.range(0) == 1;
    const float speed = float(state.range(1));
    prepare(1000);
    engine::RefPtr<engine::Scene> scene = build(dark);
    rt.run(scene.get());
    auto* list = static_cast<StageListCore*>(scene->getChildren().front().get());
    uint64_t frames = 0, drawCalls = 0, maxDrawCalls = 0, vertices = 0, flings = 0;
    double slowest = 0;
    auto frame = [&] {
        const auto start = std::chrono::steady_clock::now();
        rt.step();
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        const engine::RenderStats& s = rt.renderer().stats();
        drawCalls += s.drawCalls;
        maxDrawCalls = std::max<uint64_t>(maxDrawCalls, s.drawCalls);
        vertices += s.vertices;
        ++frames;
    };
    auto resting = [&] {
        return list->getVelocity() == 0 && !list->slot(0)->button->getNumberOfRunningActions();
    };
    // Start resting at the bottom.
    while (!resting() || list->getScrollPosition() < 0) {
        if (resting()) list->setVelocity(300);
        rt.step();
    }
    for (auto _ : state) {
        for (int leg = 0; leg < 2; ++leg) {
            const bool up = leg == 0;
            for (;;) {
                const bool atEnd = up ? list->getScrollPosition() <= list->table().lowerLimit
                                      : list->getScrollPosition() >= 0;
                if (resting()) {
                    if (atEnd) break;
                    list->setVelocity(up ? -speed : speed);
                    ++flings;
                }
                frame();
            }
        }
    }
    state.SetItemsProcessed(int64_t(frames));
    const double n = double(frames ? frames : 1);
    state.counters["frames_per_trip"] = double(frames) / double(state.iterations());
    state.counters["flings_per_trip"] = double(flings) / double(state.iterations());
    state.counters["draw_calls_per_frame"] = double(drawCalls) / n;
    state.counters["max_draw_calls"] = double(maxDrawCalls);
    state.counters["vertices_per_frame"] = double(vertices) / n;
    state.counters["slowest_frame_us"] = slowest;
}
BENCHMARK(BM_GlideAcrossList)->Args({0, 100})->Args({0, 300})->Args({1, 100})->Unit(benchmark::kMillisecond);

}  // namespace
