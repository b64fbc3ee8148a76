/*
 * Draws small scenes with GlRenderer into a headless surface, reads the pixels back and compares
 * them, and the renderer's draw and upload counters, with values worked out by hand. The fixture
 * makes the renderer the director's frame consumer, so rt_.step() draws a frame and frame() then
 * captures it. Most pictures come from a single white pixel that is scaled and tinted, which keeps
 * the expected colours exact. At 480 x 800 one design point is one pixel, with y counted from the
 * bottom, so sprite positions serve as pixel positions too. The strip test hands the renderer a
 * draw list directly, and the letterbox tests open other surface sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/render/gl/GlRenderer.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

struct Px {
    int r, g, b;
};

// Image rows run from the top while the tests count y from the bottom, so the row is flipped: in
// an 800 high image y = 200 reads row 599. Coordinates are not checked and must lie inside the
// image.
Px at(const Image& img, int x, int yFromBottom) {
    const int y = img.height - 1 - yFromBottom;
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// A picture made in code: `fill(x, y)` gives each pixel (rows from the top).
RefPtr<Texture2D> makeTexture(int w, int h, const std::function<Color4B(int, int)>& fill) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fill(x, y);
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return Texture2D::createWithPixels(Texture2D::Format::RGBA8, w, h, std::move(px));
}

RefPtr<Texture2D> whiteTexture() {
    return makeTexture(1, 1, [](int, int) { return Color4B(255, 255, 255, 255); });
}

// A soft round light: alpha 255 at the centre falling linearly to 0 at the rim.
RefPtr<Texture2D> softMask(int size) {
    return makeTexture(size, size, [size](int x, int y) {
        float r = float(size) / 2;
        // Adding 0.5 measures from the pixel's centre, and dividing by r makes the rim 1. In the
        // corners d exceeds 1, so the clamp keeps the alpha from going negative before the cast to
        // uint8_t. With size 64, pixel (48, 32) has d of about 0.516 and alpha 123.
        float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
        return Color4B(255, 255, 255, uint8_t(std::lround(255 * std::clamp(1 - d, 0.0f, 1.0f))));
    });
}

// The size is set through the scale, so w and h are in points only when the texture is 1 x 1. The
// position is the centre: (100, 200) with 80 x 40 covers x 60 to 140 and y 180 to 220.
RefPtr<Sprite> rect(Texture2D* white, float x, float y, float w, float h, Color3B color) {
    RefPtr<Sprite> s = Sprite::createWithTexture(white);
    s->setPosition(x, y);
    s->setScale(w, h);
    s->setColor(color);
    return s;
}

class GlRendererTest : public ::testing::Test {
protected:
    // The context must be current before the renderer is built, because it creates its GL objects
    // there. The renderer and the director are both given the same size, and the renderer becomes
    // the consumer before the scene runs.
    void open(int width, int height) {
        surface_ = HeadlessSurface::create(width, height);
        ASSERT_NE(surface_, nullptr);
        ASSERT_TRUE(surface_->makeCurrent());
        gl_ = std::make_unique<GlRenderer>();
        ASSERT_TRUE(gl_->isReady());
        gl_->setFramebufferSize(width, height);
        rt_.director().setFrameSize(float(width), float(height));
        rt_.director().setFrameConsumer(gl_.get());
        scene_ = Scene::create();
        rt_.run(scene_.get());
    }
    void SetUp() override { open(480, 800); }
    // The director gets the runtime's renderer back before gl_ is destroyed, so it never holds a
    // dangling pointer. surface_ is still alive at that point, so the GL objects are released
    // while their context exists.
    void TearDown() override {
        rt_.director().setFrameConsumer(&rt_.renderer());
        gl_.reset();
    }
    // Captures what was drawn last and draws nothing itself, so a change to the scene shows up
    // only after a step.
    Image frame() {
        Image img;
        EXPECT_TRUE(captureFrame(*surface_, img));
        return img;
    }
    void expectNear(const Image& img, int x, int y, Px want, int tolerance = 2) {
        Px got = at(img, x, y);
        SCOPED_TRACE(testing::Message()
                     << "at (" << x << ", " << y << ") got " << got.r << "," << got.g << "," << got.b
                     << " want " << want.r << "," << want.g << "," << want.b);
        EXPECT_NEAR(got.r, want.r, tolerance);
        EXPECT_NEAR(got.g, want.g, tolerance);
        EXPECT_NEAR(got.b, want.b, tolerance);
    }

    testing_support::TestRuntime rt_;
    std::unique_ptr<HeadlessSurface> surface_;
    std::unique_ptr<GlRenderer> gl_;
    RefPtr<Scene> scene_;
    RefPtr<Texture2D> white_ = whiteTexture();
};

TEST_F(GlRendererTest, TintedSpriteCoversItsRectangleOnly) {
    scene_->addChild(rect(white_.get(), 100, 200, 80, 40, Color3B(200, 40, 10)).get());
    rt_.step();
    Image img = frame();
    expectNear(img, 100, 200, {200, 40, 10});
    // This point and the next lie just inside opposite corners of the rectangle, so a wrong size
    // or offset shows up here and not only at the centre.
    expectNear(img, 62, 182, {200, 40, 10});
    expectNear(img, 138, 218, {200, 40, 10});
    expectNear(img, 100, 225, {0, 0, 0});  // above
    expectNear(img, 145, 200, {0, 0, 0});  // right of it
    expectNear(img, 100, 600, {0, 0, 0});  // the mirrored place: not drawn upside down
}

TEST_F(GlRendererTest, OpacityBlendsOverWhatIsBelow) {
    scene_->addChild(rect(white_.get(), 240, 400, 100, 100, Color3B(0, 0, 255)).get());
    RefPtr<Sprite> top = rect(white_.get(), 240, 400, 100, 100, Color3B(255, 0, 0));
    top->setOpacity(128);
    scene_->addChild(top.get());
    rt_.step();
    // Opacity 128 leaves 255 * 128 / 255 = 128 of the red and lets through 255 - 128 = 127 of the
    // blue below.
    expectNear(frame(), 240, 400, {128, 0, 127});
}

TEST_F(GlRendererTest, BatchIsOneDrawCallAndUploadedOnlyWhenChanged) {
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(white_.get());
    const Color3B colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<RefPtr<Sprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(rect(white_.get(), 100 + 100 * i, 300, 60, 60, colours[i]));
        batch->addChild(sprites.back().get());
    }
    scene_->addChild(batch.get());
    rt_.step();
    EXPECT_EQ(gl_->stats().drawCalls, 1u);
    EXPECT_EQ(gl_->stats().vertices, 12u);
    EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 1u);
    Image img = frame();
    expectNear(img, 100, 300, {255, 0, 0});
    expectNear(img, 200, 300, {0, 255, 0});
    expectNear(img, 300, 300, {0, 0, 255});

    rt_.step(5);
    EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 1u) << "unchanged batch uploaded again";
    // stats() covers the last frame only, hence 1 after five steps, while the totals in
    // uploadStats() keep adding up over the renderer's life.
    EXPECT_EQ(gl_->stats().uploadsSkipped, 1u);
    EXPECT_EQ(gl_->uploadStats().totalTextureUploads, 1u) << "texture uploaded more than once";

    sprites[1]->setColor(Color3B(255, 255, 0));
    rt_.step();
    EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 2u);
    expectNear(frame(), 200, 300, {255, 255, 0});
}

// A batch slid by its parent keeps its uploaded vertices and is drawn moved;
// what is drawn after it is not moved with it.
TEST_F(GlRendererTest, ABatchSlidByItsParentIsDrawnMovedWithoutAnUpload) {
    RefPtr<Node> path = Node::create();
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(white_.get());
    batch->addChild(rect(white_.get(), 100, 300, 60, 60, Color3B(255, 0, 0)).get());
    path->addChild(batch.get());
    scene_->addChild(path.get());
    // Drawn after the batch from the same texture. If the batch's offset stayed in force, this
    // square would turn up at the moved height too, which the check at (300, moved) rules out.
    scene_->addChild(rect(white_.get(), 300, 300, 60, 60, Color3B(0, 0, 255)).get());
    rt_.step();
    ASSERT_EQ(gl_->uploadStats().totalBatchUploads, 1u);
    for (float y : {150.5f, 200.25f}) {
        path->setPosition(0, y);
        rt_.step();
        EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 1u) << "a slide uploaded the batch again";
        Image img = frame();
        // Offsets 150.5 and 200.25 put the square's centre at 450.5 and 500.25, sampled at 450 and
        // 500. The square reaches 30 points each way, so the dropped fraction does not matter.
        const int moved = int(300 + y);
        expectNear(img, 100, moved, {255, 0, 0});
        expectNear(img, 100, 300, {0, 0, 0});
        expectNear(img, 300, 300, {0, 0, 255});
        expectNear(img, 300, moved, {0, 0, 0});
    }
    // At rest it is built again where it stands, once, and looks the same.
    rt_.step();
    // This step is the first one without a change of position, and it brings the second upload.
    // The three steps after it must add none.
    EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 2u);
    rt_.step(3);
    EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 2u);
    Image img = frame();
    expectNear(img, 100, 500, {255, 0, 0});
    expectNear(img, 100, 300, {0, 0, 0});
    expectNear(img, 300, 300, {0, 0, 255});
}

TEST_F(GlRendererTest, ThousandsOfWallQuadsInOneBatchAreOneDrawCall) {
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(white_.get(), 3700);
    // The integer division i / 74 makes 50 rows of 74 quads, with centres from x = 5 to 479.5 and
    // y = 20 to 755. The second frame drawn below shows that even a batch of this size is uploaded
    // once.
    for (int i = 0; i < 3700; ++i)
        batch->addChild(rect(white_.get(), float(5 + (i % 74) * 6.5), float(20 + (i / 74) * 15), 2, 15,
                             Color3B(255, 255, 255))
                            .get());
    scene_->addChild(batch.get());
    rt_.step(2);
    EXPECT_EQ(gl_->stats().drawCalls, 1u);
    EXPECT_EQ(gl_->stats().vertices, 3700u * 4);
    EXPECT_EQ(gl_->uploadStats().totalBatchUploads, 1u);
}

TEST_F(GlRendererTest, LabelTextIsDrawnInItsColourAndRedrawnWhenChanged) {
    RefPtr<Label> label = Label::create("HIH", "Arial", 60);
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B(0, 255, 0));
    label->setPosition(240, 400);
    scene_->addChild(label.get());
    rt_.step();
    Image img = frame();
    Size s = label->getContentSize();
    int lit = 0, wrongColour = 0;
    for (int y = int(400 - s.height / 2); y < int(400 + s.height / 2); ++y)
        for (int x = int(240 - s.width / 2); x < int(240 + s.width / 2); ++x) {
            Px p = at(img, x, y);
            // Smoothed glyph edges are a darker green, so only nearly full pixels count as lit.
            // The colour check looks at red and blue alone and therefore holds for the edges too.
            if (p.g > 200) ++lit;
            if (p.r > 10 || p.b > 10) ++wrongColour;
        }
    EXPECT_GT(lit, 300) << "text not drawn";
    EXPECT_EQ(wrongColour, 0);
    // The middle of the H's bar and the gap above it (glyph shapes: H I H).
    int litOutside = 0;
    for (int y = 0; y < 800; y += 4)
        for (int x = 0; x < 480; x += 4)
            if ((std::abs(x - 240) > s.width / 2 + 2 || std::abs(y - 400) > s.height / 2 + 2) &&
                at(img, x, y).g > 0)
                ++litOutside;
    EXPECT_EQ(litOutside, 0);

    uint64_t uploads = gl_->uploadStats().totalTextureUploads;
    rt_.step();
    EXPECT_EQ(gl_->uploadStats().totalTextureUploads, uploads);
    // A new string must cost exactly one texture upload, whereas the unchanged frame before it
    // cost none.
    label->setString("I");
    rt_.step();
    EXPECT_EQ(gl_->uploadStats().totalTextureUploads, uploads + 1);
    // The left H is gone: nothing lit left of the narrow I.
    Image after = frame();
    // s is still the size of the old text "HIH", so this scans from the old left edge to x = 224,
    // where the left H stood. The new "I" is centred on 240 and stays clear of it.
    int leftLit = 0;
    for (int y = 380; y < 420; ++y)
        for (int x = int(240 - s.width / 2); x < 225; ++x) leftLit += at(after, x, y).g > 100;
    EXPECT_EQ(leftLit, 0);
}

TEST_F(GlRendererTest, BarTimerAtHalfShowsTheLeftHalf) {
    RefPtr<Sprite> bar = rect(white_.get(), 0, 0, 1, 1, Color3B(0, 128, 255));
    bar->setTextureRect(Rect(0, 0, 1, 1));
    RefPtr<Texture2D> wide = makeTexture(200, 20, [](int, int) { return Color4B(0, 128, 255, 255); });
    RefPtr<ProgressTimer> timer = ProgressTimer::create(Sprite::createWithTexture(wide.get()).get());
    // Midpoint x = 0 anchors the bar at its left end, and change rate (1, 0) lets only the width
    // follow the percentage. The 200 wide picture centred on 240 spans 140 to 340, so 50 percent
    // ends at x = 240.
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(50);
    timer->setPosition(240, 500);
    scene_->addChild(timer.get());
    rt_.step();
    Image img = frame();
    expectNear(img, 145, 500, {0, 128, 255});  // near the left end
    expectNear(img, 235, 500, {0, 128, 255});  // just left of the middle
    expectNear(img, 245, 500, {0, 0, 0});      // just right of it
    expectNear(img, 335, 500, {0, 0, 0});
}

TEST_F(GlRendererTest, DarknessWithOneSoftMaskHole) {
    // Lit maze below: a white screen.
    scene_->addChild(rect(white_.get(), 240, 400, 480, 800, Color3B(255, 255, 255)).get(), 0);
    RefPtr<RenderTexture> dark = RenderTexture::create(480, 800);
    dark->getSprite()->setBlendFunc({BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
    dark->setPosition(240, 400);
    scene_->addChild(dark.get(), 1);
    RefPtr<Texture2D> maskTex = softMask(64);
    RefPtr<Sprite> mask = Sprite::createWithTexture(maskTex.get());
    // This blend multiplies the alpha already in the target by one minus the mask's alpha and adds
    // nothing. The darkness therefore drops from 0.9 to 0 at the light's centre and stays 0.9
    // outside its rim.
    mask->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    mask->setScale(2);  // a light of radius 64 points
    mask->setPosition(150, 600);

    // The second round shows that the clear starts the darkness afresh. Without it the mask would
    // cut the same hole twice, and halfway out 0.45 would become 0.225.
    for (int f = 0; f < 2; ++f) {
        dark->beginWithClear(0, 0, 0, 0.9f);
        dark->visitNode(mask.get(), ColorMask::alphaOnly());
        dark->end();
        rt_.step();
    }
    EXPECT_EQ(gl_->stats().targetPasses, 1u);
    Image img = frame();
    // Black at alpha 0.9 over white leaves a tenth of the 255.
    const int lit = int(std::lround(255 * 0.1));
    expectNear(img, 150, 600, {255, 255, 255}, 6);  // the middle of the hole
    expectNear(img, 150, 200, {lit, lit, lit}, 2);  // the mirrored place is dark
    expectNear(img, 400, 100, {lit, lit, lit}, 2);
    expectNear(img, 150 + 70, 600, {lit, lit, lit}, 2);  // beyond the rim
    // Half way out the mask's alpha is 1/2: the darkness is 0.9 * 0.5.
    const int half = int(std::lround(255 * (1 - 0.9 * 0.5)));
    // 255 * 0.55 gives 140 here. The light changes by about 3.6 levels a pixel (255 * 0.9 / 64),
    // so the tolerance of 8 allows for a shift of some two pixels.
    expectNear(img, 150 + 32, 600, {half, half, half}, 8);
    expectNear(img, 150, 600 - 32, {half, half, half}, 8);
}

TEST_F(GlRendererTest, AlphaOnlyDrawsLeaveTheColourChannelsAlone) {
    // A red target; an opaque quad written into alpha only with (zero, one
    // minus source alpha) makes it transparent there but keeps it red.
    RefPtr<RenderTexture> target = RenderTexture::create(100, 100);
    target->getSprite()->setBlendFunc(
        {BlendFactor::One, BlendFactor::Zero});  // shows the stored colour as it is
    target->setPosition(240, 400);
    scene_->addChild(target.get());
    // In the target's own coordinates this covers the left half, x 0 to 50. The target is centred
    // on 240 and so starts at 190 on screen, which puts x = 210 in the cut half and x = 270 in the
    // other.
    RefPtr<Sprite> cut = rect(white_.get(), 25, 50, 50, 100, Color3B(0, 255, 0));
    cut->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    target->beginWithClear(1, 0, 0, 1);
    target->visitNode(cut.get(), ColorMask::alphaOnly());
    target->end();
    rt_.step();
    Image img = frame();
    expectNear(img, 210, 400, {255, 0, 0});  // cut half: colour untouched
    expectNear(img, 270, 400, {255, 0, 0});
    // Shown with straight alpha instead, the cut half disappears.
    target->getSprite()->setBlendFunc(BlendFunc::alphaNonPremultiplied());
    // Nothing is recorded into the target before this step, so it must still hold the red and the
    // cut alpha from the previous frame. Only the way it is shown has changed.
    rt_.step();
    img = frame();
    expectNear(img, 210, 400, {0, 0, 0});
    expectNear(img, 270, 400, {255, 0, 0});
}

TEST_F(GlRendererTest, StripsAndUntexturedDrawsUseTheirVertexColours) {
    // A strip by hand: two triangles making a 100 x 40 band, fading left to right.
    DrawList list;
    // The director is bypassed, so the sizes it would supply are set by hand; making all three
    // equal keeps one point to one pixel.
    list.designSize = Size(480, 800);
    list.viewportPixels = Rect(0, 0, 480, 800);
    list.framePixels = Size(480, 800);
    const Vertex strip[4] = {{100, 100, 0, 0, 255, 255, 0, 255},
                             {100, 140, 0, 1, 255, 255, 0, 255},
                             {200, 100, 1, 0, 255, 255, 0, 0},
                             {200, 140, 1, 1, 255, 255, 0, 0}};
    // With no texture the vertex colours alone decide the result. Alpha runs from 255 at x = 100
    // to 0 at x = 200, so over black the yellow is about 128 at x = 150.
    list.addStrip(nullptr, BlendFunc::alphaNonPremultiplied(), strip, 4);
    gl_->render(list);
    EXPECT_EQ(gl_->stats().drawCalls, 1u);
    EXPECT_EQ(gl_->stats().vertices, 4u);
    Image img = frame();
    expectNear(img, 101, 120, {254, 254, 0}, 3);
    expectNear(img, 150, 120, {128, 128, 0}, 3);
    expectNear(img, 199, 120, {0, 0, 0}, 4);
    expectNear(img, 150, 145, {0, 0, 0});
}

TEST_F(GlRendererTest, DestroyedTexturesGiveTheirGlObjectsBack) {
    {
        RefPtr<Texture2D> t = makeTexture(8, 8, [](int, int) { return Color4B(255, 0, 0, 255); });
        RefPtr<Sprite> s = Sprite::createWithTexture(t.get());
        s->setPosition(240, 400);
        scene_->addChild(s.get());
        rt_.step();
        EXPECT_EQ(gl_->uploadStats().liveTextures, 1u);
        // The scene holds a reference to the sprite as well. It has to go before the local ones
        // end with the block, or the texture would live on and the count would stay at 1.
        s->removeFromParent();
    }
    rt_.step();
    EXPECT_EQ(gl_->uploadStats().liveTextures, 0u);
}

TEST_F(GlRendererTest, NewContextGetsEverythingUploadedAgain) {
    scene_->addChild(rect(white_.get(), 240, 400, 100, 100, Color3B(0, 200, 0)).get());
    rt_.step();
    expectNear(frame(), 240, 400, {0, 200, 0});
    // The surface goes away with its context; a new one replaces it.
    gl_->contextRecreated();  // forget before the old context dies
    surface_ = HeadlessSurface::create(480, 800);
    ASSERT_NE(surface_, nullptr);
    ASSERT_TRUE(surface_->makeCurrent());
    // The second call comes once the new context is current, so that the renderer can set itself
    // up there. Object names from the old context mean nothing in the new one, so the next step
    // has to upload the texture again.
    gl_->contextRecreated();
    rt_.step();
    expectNear(frame(), 240, 400, {0, 200, 0});
}

// The scale is the smaller of width / 480 and height / 800, and the space left over is split
// evenly. For 360 x 800 that is 0.75, giving an area of 360 x 600 with (800 - 600) / 2 = 100 below
// it.
struct LetterBox {
    int width, height;
    int left, bottom;  // where the 480 x 800 design area lands (scale 1 in both cases)
    int scaledWidth, scaledHeight;
};

// GoogleTest finds this through the parameter's namespace and prints the window size in failure
// messages instead of raw bytes.
void PrintTo(const LetterBox& b, std::ostream* os) {
    *os << b.width << " x " << b.height;
}

class LetterBoxTest : public GlRendererTest, public ::testing::WithParamInterface<LetterBox> {
protected:
    // Replaces the base SetUp without calling it, so only one surface is opened, in the size under
    // test.
    void SetUp() override { open(GetParam().width, GetParam().height); }
};

TEST_P(LetterBoxTest, BarsStayBlackAndTheDesignAreaIsCentred) {
    const LetterBox& c = GetParam();
    // Content larger than the design area must not spill into the bars.
    scene_->addChild(rect(white_.get(), 240, 400, 2000, 2000, Color3B(0, 0, 255)).get());
    // A red square in the design area's bottom-left corner and a green one in its top-right.
    scene_->addChild(rect(white_.get(), 10, 10, 20, 20, Color3B(255, 0, 0)).get());
    scene_->addChild(rect(white_.get(), 470, 790, 20, 20, Color3B(0, 255, 0)).get());
    rt_.step();
    Image img = frame();
    // Maps design points to window pixels. In the 360 x 800 window the green square's centre (470,
    // 790) lands on (352, 692), from 470 * 0.75 and 100 + 790 * 0.75.
    const float sx = float(c.scaledWidth) / 480, sy = float(c.scaledHeight) / 800;
    auto px = [&](float x, float y) {
        return std::pair<int, int>(int(c.left + x * sx), int(c.bottom + y * sy));
    };
    auto [rx, ry] = px(10, 10);
    expectNear(img, rx, ry, {255, 0, 0});
    auto [gx, gy] = px(470, 790);
    expectNear(img, gx, gy, {0, 255, 0});
    auto [bx, by] = px(240, 400);
    expectNear(img, bx, by, {0, 0, 255});
    // The bars are sampled only where they exist, since without one c.left - 2 would fall outside
    // the image. For 640 x 800 the samples are x = 78 and 561, either side of the area's 80 to
    // 559.
    if (c.left > 0) {
        expectNear(img, c.left - 2, c.height / 2, {0, 0, 0});
        expectNear(img, c.left + c.scaledWidth + 1, c.height / 2, {0, 0, 0});
        expectNear(img, 0, 0, {0, 0, 0});
    }
    if (c.bottom > 0) {
        expectNear(img, c.width / 2, c.bottom - 2, {0, 0, 0});
        expectNear(img, c.width / 2, c.bottom + c.scaledHeight + 1, {0, 0, 0});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LetterBoxTest,
    ::testing::Values(LetterBox{640, 800, 80, 0, 480, 800},    // wider: bars left and right
                      LetterBox{480, 1000, 0, 100, 480, 800},  // taller: bars above and below
                      LetterBox{360, 800, 0, 100, 360, 600}),  // narrower: scaled down
    [](const ::testing::TestParamInfo<LetterBox>& info) {
        // Test names may hold only letters, digits and underscores, so the sizes are joined by a
        // plain "x", as in 640x800.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });
}  // namespace
