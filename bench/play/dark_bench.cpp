// The frame of the largest maze (level 1000) in dark mode (dark stage 600)
// beside the same maze in stage mode: draw calls, render-texture passes and
// the cost of a frame, on the null renderer (the game's own work: update,
// actions, draw list) and on the headless GL ES 2 renderer (with glFinish, so
// the GPU's work counts too). The dark frame has the darkness fully down and
// all three torches placed, so every light is drawn.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/render/gl/GlRenderer.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "tests/support/TestRuntime.h"

namespace {

enum Variant { kStage = 0, kDark = 1 };

GameScene* openPlay(testing_support::TestRuntime& rt, int variant) {
    engine::setLogToStderr(false);
    GameManager* gm = GameManager::Instance();
    gm->resetToInitialValues();
    PlayerInfo::Instance()->resetToInitialValues();
    gm->setNetWork(false);
    gm->setStartStartPosition();
    if (variant == kDark) {
        gm->setGameMode(GameMode::DARK);
        gm->setCurrentLevelDarkMode(600);
        gm->setCurrentLevel(DARK_MODE_LEVEL[599]);
    } else {
        gm->setGameMode(GameMode::STAGE);
        gm->setCurrentLevel(1000);
    }
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    rt.run(scene.get());
    auto* play = static_cast<GameScene*>(scene->getChildren().front().get());
    rt.advance(6.0f);  // the opening is over, the darkness fully down
    if (variant == kDark) {
        const float spots[3][2] = {{120, 200}, {240, 420}, {380, 560}};
        for (const auto& s : spots) {
            rt.touchDown(378, 680);
            rt.step();
            rt.touchMove(s[0], s[1]);
            rt.step();
            rt.touchUp(s[0], s[1]);
            rt.step();
        }
    }
    return play;
}

void report(benchmark::State& state, const engine::RenderStats& stats, int variant) {
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["target_passes"] = stats.targetPasses;
    state.counters["vertices"] = stats.vertices;
    state.SetLabel(variant == kDark ? "dark stage 600 (level 1000)" : "stage 1000");
}

// The game's own work per frame, drawn by the null renderer.
void BM_Level1000Frame_Null(benchmark::State& state) {
    testing_support::TestRuntime rt;
    const int variant = int(state.range(0));
    GameScene* play = openPlay(rt, variant);
    if (variant == kDark && play->getTorchesUsed() != 3) state.SkipWithError("torches not placed");
    for (auto _ : state) rt.step();
    if (GameManager::Instance()->isFinishGame()) state.SkipWithError("the play ended while measured");
    report(state, rt.renderer().stats(), variant);
    rt.director().reset();
}
// 3000 frames (50 s of play): the stage's 180 s clock has not run out, so
// both variants measure a running play, not the result overlay.
BENCHMARK(BM_Level1000Frame_Null)->Arg(kStage)->Arg(kDark)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The whole frame on the GL ES 2 renderer into a 480 x 800 pbuffer.
void BM_Level1000Frame_Gl(benchmark::State& state) {
    testing_support::TestRuntime rt;
    std::unique_ptr<engine::HeadlessSurface> surface = engine::HeadlessSurface::create(480, 800);
    if (!surface || !surface->makeCurrent()) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    auto gl = std::make_unique<engine::GlRenderer>();
    gl->setFramebufferSize(480, 800);
    rt.director().setFrameConsumer(gl.get());
    const int variant = int(state.range(0));
    GameScene* play = openPlay(rt, variant);
    if (variant == kDark && play->getTorchesUsed() != 3) state.SkipWithError("torches not placed");
    for (auto _ : state) {
        rt.step();
        glFinish();
    }
    if (GameManager::Instance()->isFinishGame()) state.SkipWithError("the play ended while measured");
    report(state, gl->stats(), variant);
    rt.director().reset();
    rt.director().setFrameConsumer(&rt.renderer());
}
BENCHMARK(BM_Level1000Frame_Gl)->Arg(kStage)->Arg(kDark)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
