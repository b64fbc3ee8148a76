// One frame of a play-like scene: 4000 static sprites in one batch (the maze
// walls) plus 66 sprites that each run an action, drawn by the null renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/NullRenderer.h"

using namespace engine;

namespace {

// Writes the two pictures the scenes draw into a temporary folder, which each benchmark then makes
// its only search path. It aborts when a file cannot be written, as timings without the pictures
// would mean nothing.
std::string makePictures() {
    std::string dir = std::filesystem::temp_directory_path().string() + "/tunnelry-bench/";
    std::filesystem::create_directories(dir);
    Image white;
    // One pixel square, so a wall's scale factors are also its width and height.
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    if (!savePngFile(dir + "white.png", white)) std::abort();
    Image bug;
    bug.width = bug.height = 30;
    bug.rgba.assign(30 * 30 * 4, 200);
    if (!savePngFile(dir + "bug.png", bug)) std::abort();
    return dir;
}

struct PlayScene {
    RefPtr<Scene> scene;
    RefPtr<SpriteBatchNode> batch;
};

// Lays the walls out in rows of 80, 6 apart across and 16 apart upwards, so 4000 walls make 50
// rows. Even ones are 2 x 16 uprights and odd ones 6 x 2 bars: wall 81 is a bar at (6, 16). The
// movers go on the scene itself, outside the batch.
PlayScene build(int walls, int movers) {
    PlayScene p;
    p.scene = Scene::create();
    p.batch = SpriteBatchNode::create("white.png", size_t(walls));
    p.scene->addChild(p.batch.get(), 1);
    for (int i = 0; i < walls; ++i) {
        auto s = Sprite::createWithTexture(p.batch->getTexture());
        s->setPosition(float(i % 80) * 6, float(i / 80) * 16);
        s->setScale(i % 2 ? 6.0f : 2.0f, i % 2 ? 2.0f : 16.0f);
        s->setColor(Color3B(120, 80, 25));
        p.batch->addChild(s.get());
    }
    for (int i = 0; i < movers; ++i) {
        auto s = Sprite::create("bug.png");
        s->setPosition(float(i * 7), 400);
        p.scene->addChild(s.get(), 3);
        // Each action is followed by its opposite, so a 1.6 s round (0.5 + 0.5 + 0.3 + 0.3) ends
        // where it began and repeating it does not make the sprite drift or grow.
        auto pulse = ScaleBy::create(0.5f, 1.1f);
        s->runAction(RepeatForever::create(
            Sequence::create({pulse, pulse->reverseFinite(), MoveBy::create(0.3f, Vec2(0, 5)),
                              MoveBy::create(0.3f, Vec2(0, -5))})));
    }
    return p;
}

void BM_PlayFrame(benchmark::State& state) {
    std::string dir = makePictures();
    FileUtils::getInstance()->setSearchPaths({dir});
    Director* d = Director::getInstance();
    d->reset();
    NullRenderer renderer;
    d->setFrameConsumer(&renderer);
    PlayScene p = build(int(state.range(0)), 66);
    d->runWithScene(p.scene.get());
    // One frame runs untimed first, to keep first-frame work out of the measurement.
    d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["vertices"] = renderer.stats().vertices;
    // Reported so that a batch rebuilt during the steady frames shows up in the results.
    state.counters["batchRebuilds"] = double(p.batch->getVersion());
    d->reset();
    // The renderer is a local variable, so the director must let go of it before this function
    // returns.
    d->setFrameConsumer(nullptr);
    TextureCache::getInstance()->removeAllTextures();
}
BENCHMARK(BM_PlayFrame)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The same scene when a wall changes every frame (the batch is rebuilt each time).
void BM_PlayFrameBatchRebuilt(benchmark::State& state) {
    std::string dir = makePictures();
    FileUtils::getInstance()->setSearchPaths({dir});
    Director* d = Director::getInstance();
    d->reset();
    NullRenderer renderer;
    d->setFrameConsumer(&renderer);
    PlayScene p = build(4000, 66);
    d->runWithScene(p.scene.get());
    d->mainLoop(1.0f / 60);
    Node* wall = p.batch->getChildren().front().get();
    uint8_t o = 0;
    for (auto _ : state) {
        // The value differs from the previous frame's each time, even where the byte wraps from
        // 255 to 0, so no frame repeats the opacity already set.
        wall->setOpacity(o++);
        d->mainLoop(1.0f / 60);
    }
    d->reset();
    d->setFrameConsumer(nullptr);
    TextureCache::getInstance()->removeAllTextures();
}
BENCHMARK(BM_PlayFrameBatchRebuilt)->Unit(benchmark::kMicrosecond);

// Building the walls once (what a play scene does at its start).
void BM_BuildWalls(benchmark::State& state) {
    std::string dir = makePictures();
    FileUtils::getInstance()->setSearchPaths({dir});
    Director::getInstance()->reset();
    // Each pass also times the release of the scene, since p goes out of scope inside the loop;
    // writing the pictures stays outside.
    for (auto _ : state) {
        PlayScene p = build(4000, 0);
        benchmark::DoNotOptimize(p.batch.get());
    }
    TextureCache::getInstance()->removeAllTextures();
}
BENCHMARK(BM_BuildWalls)->Unit(benchmark::kMillisecond);

}  // namespace
