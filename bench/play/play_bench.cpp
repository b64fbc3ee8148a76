// The play scene of the largest maze (level 1000): building it, and frames of
// play with the marker steered along the route by drags. GAME_ASSETS_DIR
// overrides where the content is found (default: the source tree's assets).
#include <benchmark/benchmark.h>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "maze/Direction.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/SoundManager.h"
#include "tests/support/TestRuntime.h"

namespace {

constexpr int kLevel = 1000;
constexpr int kFrames = 600;

void preparePlay() {
    engine::setLogToStderr(false);
    GameManager* gm = GameManager::Instance();
    gm->resetToInitialValues();
    PlayerInfo::Instance()->resetToInitialValues();
    gm->setGameMode(GameMode::STAGE);
    gm->setNetWork(false);
    gm->setCurrentLevel(kLevel);
    gm->setStartStartPosition();
}

int routeDirectionAt(GameScene* play) {
    MazeModel& m = play->maze();
    for (int i = 0; i < m.route.count(); ++i) {
        const MazeCell c = m.route.get(i);
        if (c.column == play->getMe().column && c.row == play->getMe().row) return c.direction;
    }
    return DIR_NONE;
}

void BM_BuildPlayScene(benchmark::State& state) {
    testing_support::TestRuntime rt;
    preparePlay();
    for (auto _ : state) {
        engine::RefPtr<engine::Scene> scene = GameScene::createScene();
        benchmark::DoNotOptimize(scene.get());
    }
}
BENCHMARK(BM_BuildPlayScene)->Unit(benchmark::kMillisecond);

// 600 frames (10 s at 60 fps) of play after the opening animation: the marker
// follows the route, one drag per run.
// Arg 1: the hint route is shown from the first frame (route marks fading,
// the button's wobble and sparkles, one set per route entry).
void BM_PlayFrames(benchmark::State& state) {
    testing_support::TestRuntime rt;
    const bool hint = state.range(0) == 1;
    uint64_t drawCalls = 0, frames = 0, runs = 0, routeEntries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        preparePlay();
        engine::RefPtr<engine::Scene> scene = GameScene::createScene();
        rt.run(scene.get());
        auto* play = static_cast<GameScene*>(scene->getChildren().front().get());
        rt.advance(1.3f);
        if (hint) {
            PlayerInfo::Instance()->setSearchItem(1);
            play->drawRoad();
        }
        routeEntries = uint64_t(play->maze().routeLength);
        state.ResumeTiming();
        // Time per frame is the iteration time / 600 (items_per_second = frames per second).
        bool held = false;
        for (int f = 0; f < kFrames; ++f) {
            if (!held && play->getMe().ready && play->getMoveDirection() == DIR_NONE) {
                const int d = routeDirectionAt(play);
                rt.touchDown(240, 400);
                rt.touchMove(240 + 40.0f * float(maze::columnStep(d)), 400 + 40.0f * float(maze::rowStep(d)));
                held = true;
                ++runs;
            } else if (held && !play->getMe().ready) {
                rt.touchUp(240, 400);
                held = false;
            }
            rt.step();
            drawCalls += rt.renderer().stats().drawCalls;
            ++frames;
        }
        if (held) rt.touchUp(240, 400);
    }
    state.SetItemsProcessed(int64_t(frames));  // items = frames
    state.counters["draw_calls_per_frame"] = double(drawCalls) / double(frames ? frames : 1);
    state.counters["runs"] = double(runs) / double(state.iterations());
    state.counters["route_entries"] = double(routeEntries);
}
BENCHMARK(BM_PlayFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
