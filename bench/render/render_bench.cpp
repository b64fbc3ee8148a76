// A dark-mode-like frame on the headless GL ES 2 surface: 3700 wall quads in
// one batch plus a full-screen darkness render texture with four mask holes,
// redrawn every frame. glFinish makes the time include the GPU's work.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Director.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/render/gl/GlRenderer.h"

using namespace engine;

namespace {

// Makes a white square texture, opaque or, when soft, with alpha falling linearly from the centre
// to zero at the inscribed circle. For size 64, pixel (32, 32) lies 0.71 from the centre and gets
// alpha 249; the corner pixel's distance ratio is 1.39, which the clamp turns into 0.
RefPtr<Texture2D> texture(int size, bool soft) {
    std::vector<uint8_t> px(size_t(size) * size * 4, 255);
    if (soft)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
                px[(size_t(y) * size + x) * 4 + 3] = uint8_t(255 * std::clamp(1 - d, 0.0f, 1.0f));
            }
    return Texture2D::createWithPixels(Texture2D::Format::RGBA8, size, size, std::move(px));
}

// Owns the surface, renderer and scene of one benchmark. The surface is declared first and so
// destroyed last, after the objects that draw on it.
struct DarkFrame {
    std::unique_ptr<HeadlessSurface> surface = HeadlessSurface::create(480, 800);
    std::unique_ptr<GlRenderer> renderer;
    RefPtr<Texture2D> white = texture(1, false), mask = texture(64, true);
    RefPtr<Scene> scene = Scene::create();
    std::vector<Sprite*> walls;
    RefPtr<RenderTexture> dark = RenderTexture::create(480, 800);
    std::vector<RefPtr<Sprite>> masks;

    DarkFrame() {
        surface->makeCurrent();
        renderer = std::make_unique<GlRenderer>();
        Director* d = Director::getInstance();
        d->setFrameSize(480, 800);
        d->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
        d->setFrameConsumer(renderer.get());
        // The largest maze: 37 x 49 cells of 13 points, about two walls a cell.
        RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(white.get(), 3700);
        for (int i = 0; i < 3700; ++i) {
            RefPtr<Sprite> s = Sprite::createWithTexture(white.get());
            // Two walls share a cell: i = 0 is horizontal at (6, 40), i = 1 vertical at (0, 46),
            // and i = 74 starts the next row at (6, 53).
            int c = (i / 2) % 37, r = (i / 2) / 37;
            bool horizontal = i % 2 == 0;
            s->setPosition(float(0 + c * 13 + (horizontal ? 6 : 0)),
                           float(40 + r * 13 + (horizontal ? 0 : 6)));
            // The texture is one pixel, so the scale is the wall's size. A length of 15 is the
            // 13-point step plus the thickness of 2, which makes neighbouring walls in a line
            // overlap.
            s->setScale(horizontal ? 15.f : 2.f, horizontal ? 2.f : 15.f);
            s->setColor(Color3B(255, 255, 255));
            batch->addChild(s.get());
            // Plain pointers: the sprites live on through the batch, not through this list.
            walls.push_back(s.get());
        }
        scene->addChild(batch.get());
        dark->getSprite()->setBlendFunc({BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
        dark->setPosition(240, 400);
        scene->addChild(dark.get(), 1);
        for (float scale : {4.2f, 1.7f, 3.1f, 3.1f}) {
            RefPtr<Sprite> m = Sprite::createWithTexture(mask.get());
            // Multiplies what is already in the target by one minus the mask's alpha: over
            // darkness of alpha 1, a mask alpha of 0.75 leaves 0.25.
            m->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
            m->setScale(scale);
            masks.push_back(m);
        }
        d->runWithScene(scene.get());
    }
    ~DarkFrame() {
        Director* d = Director::getInstance();
        // The director lets go of the scene and of the raw renderer pointer before either is
        // destroyed, and the renderer goes after the textures and sprites.
        d->reset();
        d->setFrameConsumer(nullptr);
        scene.reset();
        walls.clear();
        dark.reset();
        masks.clear();
        white.reset();
        mask.reset();
        renderer.reset();
    }
    // Fills the dark texture with opaque black, cuts the four holes into its alpha, then has the
    // director draw the scene that shows it. The first hole moves one point a frame, from x = 100
    // to 299, and then starts over.
    void frame(int n) {
        const Vec2 spots[4] = {{float(100 + n % 200), 300}, {460, 760}, {120, 600}, {480, 800}};
        dark->beginWithClear(0, 0, 0, 1);
        for (int i = 0; i < 4; ++i) {
            masks[size_t(i)]->setPosition(spots[i]);
            // The masks are not in the scene, so they are drawn by hand, and only between
            // beginWithClear() and end().
            dark->visitNode(masks[size_t(i)].get(), ColorMask::alphaOnly());
        }
        dark->end();
        Director::getInstance()->mainLoop(1.0f / 60);
        glFinish();
    }
};

// Reads the renderer after the loop, so the DarkFrame must still exist. The counters carry no rate
// or average flag and are shown as plain values.
void report(benchmark::State& state, const GlRenderer& r) {
    state.counters["draw_calls"] = r.stats().drawCalls;
    state.counters["vertices"] = r.stats().vertices;
    state.counters["batch_uploads"] = double(r.uploadStats().totalBatchUploads);
}

// Walls unchanged between frames: the batch's vertex buffer stays on the GPU.
void BM_DarkFrameStaticWalls(benchmark::State& state) {
    DarkFrame f;
    if (!f.surface) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    int n = 0;
    // One frame before the clock starts keeps the first drawing of the walls out of the measured
    // time.
    f.frame(n++);
    for (auto _ : state) f.frame(n++);
    report(state, *f.renderer);
}
BENCHMARK(BM_DarkFrameStaticWalls)->Unit(benchmark::kMillisecond);

// For comparison: one wall changes every frame, so the batch is rebuilt and uploaded.
void BM_DarkFrameChangingWalls(benchmark::State& state) {
    DarkFrame f;
    if (!f.surface) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // Goes through the walls in order, wrapping after 3700, while the green value wraps after
        // 256.
        f.walls[size_t(n) % f.walls.size()]->setColor(Color3B(255, uint8_t(n), 255));
        f.frame(n++);
    }
    report(state, *f.renderer);
}
BENCHMARK(BM_DarkFrameChangingWalls)->Unit(benchmark::kMillisecond);

}  // namespace
