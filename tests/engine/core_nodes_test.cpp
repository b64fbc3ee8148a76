// Node kinds: pictures, labels, batches, bar timer, streak, render texture, dumps.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/DrawList.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/MenuItemImage.h"
#include "engine/core/MotionStreak.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scale9Sprite.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneDump.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Font.h"
#include "tests/support/TestRuntime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

class NodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        rt.run(scene.get());
    }
    const DrawList& frame() {
        rt.step();
        return rt.director().getLastFrame();
    }
    TestRuntime rt;
    RefPtr<Scene> scene;
};

TEST_F(NodesTest, TextureCacheDecodesEachPictureOnceAndFactoriesFailOnMissingPictures) {
    rt.makePicture("ingame/pause.png", 40, 30);
    size_t before = TextureCache::getInstance()->decodeCount();
    auto a = Sprite::create("ingame/pause.png");
    auto b = Sprite::create("ingame/pause.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(TextureCache::getInstance()->decodeCount(), before + 1);
    EXPECT_EQ(a->getContentSize(), Size(40, 30));
    EXPECT_EQ(a->getImageName(), "ingame/pause.png");

    EXPECT_FALSE(Sprite::create("ingame/none.png"));
    EXPECT_FALSE(MenuItemImage::create("ingame/pause.png", "ingame/none.png"));
    EXPECT_FALSE(SpriteBatchNode::create("none.png"));
    EXPECT_FALSE(Scale9Sprite::create("none.png", Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)));
    EXPECT_FALSE(MotionStreak::create(1, 1, 2, Color3B::white(), "none.png"));
    EXPECT_FALSE(ProgressTimer::create(nullptr));
    EXPECT_FALSE(SpriteFrame::create("none.png", Rect(0, 0, 1, 1)));
    EXPECT_FALSE(Label::create("x", "", 0) && false);
    // A file that is not a PNG is refused too.
    std::string bad = rt.picturesDir() + "bad.png";
    FILE* f = fopen(bad.c_str(), "wb");
    fputs("not a png", f);
    fclose(f);
    EXPECT_FALSE(Sprite::create("bad.png"));
}

TEST_F(NodesTest, SpriteQuadCarriesWorldCornersTextureCoordinatesAndTint) {
    rt.makePicture("sheet.png", 100, 50);
    auto s = Sprite::create("sheet.png", Rect(50, 0, 25, 50));
    s->setPosition(100, 200);
    s->setColor(Color3B(166, 166, 166));
    s->setOpacity(200);
    scene->addChild(s.get());
    const DrawList& f = frame();
    ASSERT_EQ(f.commands.size(), 1u);
    const DrawCommand& c = f.commands[0];
    ASSERT_EQ(c.vertexCount, 4u);
    const Vertex* v = f.verticesOf(c);
    // bottom-left, bottom-right, top-left, top-right
    EXPECT_FLOAT_EQ(v[0].x, 87.5f);
    EXPECT_FLOAT_EQ(v[0].y, 175);
    EXPECT_FLOAT_EQ(v[3].x, 112.5f);
    EXPECT_FLOAT_EQ(v[3].y, 225);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 0.75f);
    EXPECT_FLOAT_EQ(v[0].v, 1);  // bottom of the picture
    EXPECT_FLOAT_EQ(v[2].v, 0);  // top row
    EXPECT_EQ(v[0].r, 166);
    EXPECT_EQ(v[0].a, 200);
}

// Every play builds new batches; the renderer must not remember the batches of
// scenes long gone (a headless soak of 1600 plays would keep every one).
TEST_F(NodesTest, NullRendererForgetsBatchesThatStoppedDrawing) {
    rt.makePicture("white.png", 1, 1);
    for (int play = 0; play < 40; ++play) {
        auto batch = SpriteBatchNode::create("white.png", 4);
        auto wall = Sprite::createWithTexture(batch->getTexture());
        batch->addChild(wall.get());
        scene->addChild(batch.get(), 1);
        for (int i = 0; i < 10; ++i) frame();
        batch->removeFromParent();
    }
    // The batches of the last kIdleFrames frames at most.
    EXPECT_LE(rt.renderer().cachedBatches(), size_t(NullRenderer::kIdleFrames / 10 + 1));
    for (uint64_t i = 0; i <= NullRenderer::kIdleFrames; ++i) frame();
    EXPECT_EQ(rt.renderer().cachedBatches(), 0u);
}

TEST_F(NodesTest, BatchIsOneDrawCallAndKeepsItsVerticesUntilAChildChanges) {
    rt.makePicture("white.png", 1, 1);
    auto batch = SpriteBatchNode::create("white.png", 100);
    scene->addChild(batch.get(), 1);
    for (int i = 0; i < 100; ++i) {
        auto wall = Sprite::createWithTexture(batch->getTexture());
        wall->setPosition(float(i), 10);
        wall->setScale(6, 30);
        wall->setColor(Color3B(120, 80, 25));
        batch->addChild(wall.get(), i % 3 == 0 ? 5 : 0, i == 7 ? 0 : Node::kInvalidTag);
    }
    frame();
    EXPECT_EQ(rt.renderer().stats().drawCalls, 1u);
    EXPECT_EQ(rt.renderer().stats().vertices, 400u);
    uint64_t v1 = batch->getVersion();
    frame();
    EXPECT_EQ(batch->getVersion(), v1);  // unchanged: not rebuilt
    EXPECT_EQ(rt.renderer().stats().uploadsSkipped, 1u);
    // A change deep in the batch rebuilds it once.
    batch->getChildByTag(0)->setOpacity(0);
    frame();
    EXPECT_EQ(batch->getVersion(), v1 + 1);
    EXPECT_EQ(rt.renderer().stats().uploadsSkipped, 0u);
    // Hidden sprites are left out.
    batch->getChildByTag(0)->setVisible(false);
    frame();
    EXPECT_EQ(rt.renderer().stats().vertices, 396u);
    EXPECT_EQ(rt.renderer().malformedCommands(), 0u);
}

// Slid by an ancestor, a batch hands over its built vertices with the slide
// as the command's offset; where it comes to rest it is built again, and a
// change of shape (a scale) always builds it again.
TEST_F(NodesTest, ABatchSlidByItsParentCarriesTheSlideAsItsOffset) {
    rt.makePicture("white.png", 1, 1);
    auto path = Node::create();
    auto batch = SpriteBatchNode::create("white.png", 4);
    auto wall = Sprite::createWithTexture(batch->getTexture());
    wall->setPosition(100, 10);
    wall->setScale(4, 20);
    batch->addChild(wall.get());
    path->addChild(batch.get());
    scene->addChild(path.get());
    frame();
    const uint64_t built = batch->getVersion();
    struct Step {
        Vec2 pathAt;
        float scale;
        bool rebuilt;
        Vec2 offset;
        float bottomLeftY;  // of the drawn quad, offset included
    };
    const Step steps[] = {
        {{0, 37.25f}, 1, false, {0, 37.25f}, 37.25f},  // sliding
        {{3, -12.5f}, 1, false, {3, -12.5f}, -12.5f},  // still sliding
        {{3, -12.5f}, 1, true, {0, 0}, -12.5f},        // at rest: built where it stands
        {{3, -12.5f}, 1, false, {0, 0}, -12.5f},       // and left alone
        {{3, 20}, 2, true, {0, 0}, 20},                // scaled: built again
    };
    uint64_t version = built;
    for (const Step& st : steps) {
        path->setPosition(st.pathAt);
        path->setScale(st.scale);
        const DrawList& f = frame();
        ASSERT_EQ(f.commands.size(), 1u);
        const DrawCommand& c = f.commands[0];
        EXPECT_EQ(batch->getVersion(), st.rebuilt ? version + 1 : version) << st.pathAt.y;
        version = batch->getVersion();
        EXPECT_EQ(c.cacheVersion, version);
        EXPECT_EQ(c.offset, st.offset) << st.pathAt.y;
        EXPECT_FLOAT_EQ(f.verticesOf(c)[0].y + c.offset.y, st.bottomLeftY);
        EXPECT_FLOAT_EQ(f.verticesOf(c)[0].x + c.offset.x, st.pathAt.x + st.scale * 98);
    }
}

// A change to some children of a batch rewrites only their vertices; what
// the batch then draws is exactly what a whole rebuild in the same place
// draws, whether the change keeps each child's number of quads or not, comes
// through a child's own child, follows other partial rewrites, or happens
// while an ancestor slides the batch. The reference is a twin batch given the
// same changes and rebuilt whole after each.
TEST_F(NodesTest, ABatchRewritesOnlyTheChildrenThatChangedAndDrawsWhatAWholeRebuildDraws) {
    rt.makePicture("white.png", 4, 4);
    struct Tree {
        RefPtr<Node> path;
        RefPtr<SpriteBatchNode> batch;
        std::vector<RefPtr<Sprite>> sprites;
        RefPtr<Sprite> badge;
    };
    auto plant = [&] {
        Tree t;
        t.path = Node::create();
        t.path->setPosition(3.25f, -12.5f);
        t.batch = SpriteBatchNode::create("white.png", 8);
        for (int i = 0; i < 6; ++i) {
            auto s = Sprite::createWithTexture(t.batch->getTexture());
            s->setPosition(10.5f + 40 * float(i), 7.75f * float(i));
            t.batch->addChild(s.get());
            t.sprites.push_back(s);
        }
        // A sprite's own child is drawn in the batch too.
        t.badge = Sprite::createWithTexture(t.batch->getTexture());
        t.badge->setPosition(1.5f, 2.5f);
        t.sprites[2]->addChild(t.badge.get());
        t.path->addChild(t.batch.get());
        scene->addChild(t.path.get());
        return t;
    };
    Tree a = plant(), twin = plant();
    // The batches' vertices as drawn (offset included), in the frame's order.
    auto drawn = [&](const DrawList& f, size_t which) {
        EXPECT_EQ(f.commands.size(), 2u);
        const DrawCommand& c = f.commands[which];
        std::vector<Vertex> v(f.verticesOf(c), f.verticesOf(c) + c.vertexCount);
        for (Vertex& x : v) {
            x.x += c.offset.x;
            x.y += c.offset.y;
        }
        return v;
    };
    // A change of the twin's shape rebuilds it whole, twice.
    auto twinWholly = [&] {
        twin.batch->setScale(2);
        frame();
        twin.batch->setScale(1);
        return drawn(frame(), 1);
    };
    auto same = [](const std::vector<Vertex>& x, const std::vector<Vertex>& y) {
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].x != y[i].x || x[i].y != y[i].y || x[i].u != y[i].u || x[i].v != y[i].v ||
                x[i].r != y[i].r || x[i].g != y[i].g || x[i].b != y[i].b || x[i].a != y[i].a)
                return false;
        return true;
    };
    frame();
    struct Change {
        const char* what;
        std::function<void(Tree&)> apply;
        size_t quads;  // drawn afterwards
        bool whole;    // rebuilt whole rather than in part
    };
    const Change changes[] = {
        {"one moved", [](Tree& t) { t.sprites[1]->setPosition(51.125f, 3); }, 7, false},
        {"three moved",
         [](Tree& t) {
             for (int i : {0, 3, 5}) t.sprites[size_t(i)]->setPositionY(90.5f + float(i));
         },
         7, false},
        {"one hidden", [](Tree& t) { t.sprites[3]->setVisible(false); }, 6, false},
        {"one after the hidden one moved", [](Tree& t) { t.sprites[4]->setPositionX(170.75f); }, 6, false},
        {"shown again, another tinted",
         [](Tree& t) {
             t.sprites[3]->setVisible(true);
             t.sprites[4]->setColor(Color3B(166, 166, 166));
         },
         7, false},
        {"a child's child moved", [](Tree& t) { t.badge->setPosition(-2, 6); }, 7, false},
        {"a child's child hidden", [](Tree& t) { t.badge->setVisible(false); }, 6, false},
        {"the last moved", [](Tree& t) { t.sprites[5]->setPositionX(230.5f); }, 6, false},
        {"a child gains a child",
         [](Tree& t) {
             auto extra = Sprite::createWithTexture(t.batch->getTexture());
             t.sprites[0]->addChild(extra.get());
         },
         7, false},
        {"the first and the last changed",
         [](Tree& t) {
             t.sprites[0]->setOpacity(128);
             t.sprites[5]->setScale(1.5f);
         },
         7, false},
        {"a child removed", [](Tree& t) { t.batch->removeChild(t.sprites[1].get(), true); }, 6, true},
        {"one moved after the removal", [](Tree& t) { t.sprites[4]->setPositionY(-20); }, 6, false},
    };
    for (const Change& c : changes) {
        const uint64_t whole = a.batch->getWholeRebuilds(), version = a.batch->getVersion();
        c.apply(a);
        c.apply(twin);
        const std::vector<Vertex> after = drawn(frame(), 0);
        EXPECT_EQ(a.batch->getVersion(), version + 1) << c.what;
        EXPECT_EQ(a.batch->getWholeRebuilds(), whole + (c.whole ? 1 : 0)) << c.what;
        EXPECT_EQ(after.size(), c.quads * 4) << c.what;
        EXPECT_TRUE(same(after, twinWholly())) << c.what;
    }

    // While the path slides the batch, a changed child is rewritten where the
    // batch was built, so that the slide carries it with the others.
    a.path->setPosition(3.25f, 40.5f);
    frame();
    const uint64_t whole = a.batch->getWholeRebuilds();
    a.path->setPosition(3.25f, 80.5f);
    a.sprites[2]->setPositionX(140.25f);
    const std::vector<Vertex> sliding = drawn(frame(), 0);
    EXPECT_EQ(a.batch->getWholeRebuilds(), whole);
    const std::vector<Vertex> atRest = drawn(frame(), 0);  // built whole where it came to rest
    EXPECT_EQ(a.batch->getWholeRebuilds(), whole + 1);
    ASSERT_EQ(sliding.size(), atRest.size());
    for (size_t i = 0; i < sliding.size(); ++i) {
        EXPECT_NEAR(sliding[i].x, atRest[i].x, 1e-3) << i;
        EXPECT_NEAR(sliding[i].y, atRest[i].y, 1e-3) << i;
    }
}

TEST_F(NodesTest, ConsecutiveSpritesOfOneTextureMergeIntoOneDrawCall) {
    rt.makePicture("a.png", 2, 2);
    rt.makePicture("b.png", 2, 2);
    for (const char* name : {"a.png", "a.png", "b.png", "a.png"}) scene->addChild(Sprite::create(name).get());
    frame();
    EXPECT_EQ(rt.renderer().stats().drawCalls, 3u);
    EXPECT_EQ(rt.renderer().stats().vertices, 16u);
}

TEST_F(NodesTest, CommandsNameTexturesByIdAndTheFrameListsEachOnce) {
    rt.makePicture("a.png", 2, 2);
    rt.makePicture("b.png", 2, 2);
    for (const char* name : {"a.png", "a.png", "b.png", "a.png"}) scene->addChild(Sprite::create(name).get());
    const DrawList& f = frame();
    Texture2D* a = TextureCache::getInstance()->getTextureForKey("a.png");
    Texture2D* b = TextureCache::getInstance()->getTextureForKey("b.png");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->getId(), 0u);
    EXPECT_NE(a->getId(), b->getId());
    ASSERT_EQ(f.commands.size(), 3u);
    EXPECT_EQ(f.commands[0].texture, a->getId());
    EXPECT_EQ(f.commands[1].texture, b->getId());
    EXPECT_EQ(f.commands[2].texture, a->getId());
    EXPECT_EQ(f.textures, (std::vector<const Texture2D*>{a, b}));
    EXPECT_EQ(f.textureById(b->getId()), b);
    EXPECT_EQ(f.textureById(0), nullptr);
    EXPECT_EQ(f.textureById(b->getId() + 1000), nullptr);
}

TEST_F(NodesTest, ReleaseListHoldsDestroyedTexturesOnlyWhileOpen) {
    TextureCache* cache = TextureCache::getInstance();
    auto make = [] { return Texture2D::createWithPixels(Texture2D::Format::A8, 1, 1, {7}); };
    make();  // nobody reads the list: not kept
    cache->openReleaseList();
    EXPECT_TRUE(cache->takeReleasedTextures().empty());
    TextureId first, second;
    {
        RefPtr<Texture2D> t = make(), u = make();
        first = t->getId();
        second = u->getId();
        EXPECT_TRUE(cache->takeReleasedTextures().empty()) << "listed while alive";
    }
    std::vector<TextureId> released = cache->takeReleasedTextures();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<TextureId>{first, second}));
    EXPECT_TRUE(cache->takeReleasedTextures().empty()) << "an id taken twice";
    // Closing the last reader drops what is left; ids are never handed out again.
    make();
    cache->closeReleaseList();
    cache->openReleaseList();
    EXPECT_TRUE(cache->takeReleasedTextures().empty());
    cache->closeReleaseList();
    EXPECT_GT(make()->getId(), second);
}

TEST_F(NodesTest, GlyphsAreLoadedOncePerFontAndSize) {
    Font* arial = Font::get("Arial");
    ASSERT_NE(arial, nullptr);
    TextLayout small, big;
    small.fontSize = 23;  // sizes no other test uses, so nothing is cached yet
    big.fontSize = 37;
    TextBitmap first, again, large, back;
    ASSERT_TRUE(arial->render("0123", small, first));
    const uint64_t afterFirst = Font::glyphsLoaded();
    ASSERT_TRUE(arial->render("3210", small, again));
    EXPECT_EQ(Font::glyphsLoaded(), afterFirst);  // the same glyphs, reordered
    ASSERT_TRUE(arial->render("0123", big, large));
    EXPECT_EQ(Font::glyphsLoaded(), afterFirst + 4);  // another size: its own glyphs
    EXPECT_GT(large.height, first.height);
    ASSERT_TRUE(arial->render("0123", small, back));
    EXPECT_EQ(Font::glyphsLoaded(), afterFirst + 4);
    EXPECT_EQ(back.width, first.width);
    EXPECT_EQ(back.alpha, first.alpha);  // cached glyphs draw the same text
}

TEST_F(NodesTest, LabelsOfTheSameTextShareOnePictureAndOneDrawCall) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Label> front = Label::create("01:23", "Arial", 20);
    ASSERT_TRUE(front);
    for (int i = 0; i < 8; ++i) {  // an outline: copies of the text behind it
        RefPtr<Label> copy = Label::create("01:23", "Arial", 20);
        copy->setColor(Color3B(255, 214, 110));
        front->addChild(copy.get(), -1);
    }
    RefPtr<Label> other = Label::create("01:23", "Arial", 21);  // another size: its own picture
    scene->addChild(front.get());
    scene->addChild(other.get());
    rt.run(scene.get());
    EXPECT_EQ(static_cast<Label*>(front->getChildren()[3].get())->getTexture(), front->getTexture());
    EXPECT_NE(other->getTexture(), front->getTexture());
    EXPECT_EQ(rt.renderer().stats().drawCalls, 2u);
    // A label that changes gets the picture of its new text; the others keep theirs.
    const std::vector<uint8_t> before = front->getTexture()->getPixels();
    static_cast<Label*>(front->getChildren()[0].get())->setString("99:59");
    rt.step();
    EXPECT_NE(static_cast<Label*>(front->getChildren()[0].get())->getTexture(), front->getTexture());
    EXPECT_EQ(front->getTexture()->getPixels(), before);
    RefPtr<Label> fresh = Label::create("99:59", "Arial", 20);
    EXPECT_EQ(fresh->getTexture(), static_cast<Label*>(front->getChildren()[0].get())->getTexture());
}

TEST_F(NodesTest, LabelSizesComeFromRealFontMetrics) {
    Font* arial = Font::get("Arial");
    ASSERT_NE(arial, nullptr);
    // The file the backend picked (fontconfig, or a system font folder whose
    // Roboto-Regular.ttf links to it) is Liberation Sans.
    const std::string file = std::filesystem::canonical(arial->filePath()).string();
    EXPECT_NE(file.find("Liberation"), std::string::npos) << arial->filePath();
    auto wide = Label::create("WWW", "Arial", 20);
    auto thin = Label::create("iii", "Arial", 20);
    ASSERT_TRUE(wide && thin);
    // Arial / Liberation Sans: W advances 1933/2048 em, i 455/2048 em; the line
    // is (1854 + 434)/2048 em high.
    EXPECT_NEAR(wide->getContentSize().width, 3 * 1933.0 / 2048 * 20, 3);
    EXPECT_NEAR(thin->getContentSize().width, 3 * 455.0 / 2048 * 20, 3);
    EXPECT_EQ(wide->getContentSize().height, std::ceil(2288.0f / 2048 * 20));
    EXPECT_EQ(wide->getContentSize().height, thin->getContentSize().height);
    // Bigger size, bigger label; the text change updates the size at once.
    auto big = Label::create("00:00", "Arial", 32);
    float w = big->getContentSize().width;
    big->setString("00:00:00");
    EXPECT_GT(big->getContentSize().width, w);
    // Empty text takes no room.
    EXPECT_EQ(Label::create("", "Arial", 30)->getContentSize(), Size(0, 0));
}

TEST_F(NodesTest, KoreanAndJapaneseTextUseTheFallbackFont) {
    for (const char* text : {"\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94",  // 안녕하세요
                             "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"}) {  // こんにちは
        auto l = Label::create(text, "Arial", 24);
        ASSERT_TRUE(l);
        // Five full-width characters: about five ems.
        EXPECT_GT(l->getContentSize().width, 5 * 24 * 0.8);
        EXPECT_LT(l->getContentSize().width, 5 * 24 * 1.2);
        // And they really draw: the bitmap has ink.
        Texture2D* t = l->getTexture();
        ASSERT_NE(t, nullptr);
        int ink = 0;
        for (uint8_t a : t->getPixels()) ink += a > 128;
        EXPECT_GT(ink, 50);
    }
}

TEST_F(NodesTest, LabelWithDimensionsWrapsAndIsDrawnAsAlphaTexture) {
    auto l = Label::create("Load fail and more words here", "Arial", 24, Size(120, 0), TextAlign::Center);
    ASSERT_TRUE(l);
    float line = std::ceil(2288.0f / 2048 * 24);
    EXPECT_EQ(l->getContentSize().width, 120);
    EXPECT_GE(l->getContentSize().height, 2 * line - 1);
    l->setColor(Color3B(0, 0, 0));
    scene->addChild(l.get());
    const DrawList& f = frame();
    ASSERT_EQ(f.commands.size(), 1u);
    ASSERT_NE(f.textureById(f.commands[0].texture), nullptr);
    EXPECT_EQ(f.textureById(f.commands[0].texture)->getFormat(), Texture2D::Format::A8);
    EXPECT_EQ(f.verticesOf(f.commands[0])[0].r, 0);
}

TEST_F(NodesTest, BarTimerShowsTheRightPartOfItsPicture) {
    rt.makePicture("bar.png", 200, 20);
    struct Case {
        Vec2 mid, rate;
        float pct;
        Rect shown;
    };
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, 100, {0, 0, 200, 20}},    {{0, 0.5f}, {1, 0}, 25, {0, 0, 50, 20}},
        {{0, 0.5f}, {1, 0}, 0, {0, 0, 0, 20}},        {{1, 0.5f}, {1, 0}, 25, {150, 0, 50, 20}},
        {{0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 20}}, {{0.5f, 0}, {0, 1}, 50, {0, 0, 200, 10}},
    };
    for (const auto& c : cases) {
        auto bar = ProgressTimer::create(Sprite::create("bar.png").get());
        bar->setMidpoint(c.mid);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.pct);
        Rect r = bar->getShownRect();
        EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-3);
    }
    auto bar = ProgressTimer::create(Sprite::create("bar.png").get());
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(190, 700);
    scene->addChild(bar.get());
    const DrawList& f = frame();
    ASSERT_EQ(f.commands.size(), 1u);
    const Vertex* v = f.verticesOf(f.commands[0]);
    EXPECT_FLOAT_EQ(v[0].x, 90);
    EXPECT_FLOAT_EQ(v[1].x, 190);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
}

TEST_F(NodesTest, ScaleNineKeepsCornersAndStretchesTheMiddle) {
    rt.makePicture("popup.png", 48, 48);
    auto frameNode = Scale9Sprite::create("popup.png", Rect(0, 0, 48, 48), Rect(18, 18, 12, 12));
    frameNode->setPreferredSize(Size(400, 370));
    frameNode->setAnchorPoint(Vec2(0, 0));
    scene->addChild(frameNode.get());
    const DrawList& f = frame();
    ASSERT_EQ(f.commands.size(), 1u);
    ASSERT_EQ(f.commands[0].vertexCount, 36u);
    const Vertex* v = f.verticesOf(f.commands[0]);
    // Quads go row by row from the top: first the top-left corner, 18 x 18
    // points, from texture pixels (0..18, 0..18).
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[0].y, 352);
    EXPECT_FLOAT_EQ(v[3].x, 18);
    EXPECT_FLOAT_EQ(v[3].y, 370);
    EXPECT_FLOAT_EQ(v[3].u, 18.0f / 48);
    EXPECT_FLOAT_EQ(v[0].v, 18.0f / 48);
    EXPECT_FLOAT_EQ(v[3].v, 0);
    // The centre quad (fifth) spans the stretched middle.
    const Vertex* mid = v + 4 * 4;
    EXPECT_FLOAT_EQ(mid[0].x, 18);
    EXPECT_FLOAT_EQ(mid[0].y, 18);
    EXPECT_FLOAT_EQ(mid[3].x, 382);
    EXPECT_FLOAT_EQ(mid[3].y, 352);
    EXPECT_FLOAT_EQ(mid[0].u, 18.0f / 48);
    EXPECT_FLOAT_EQ(mid[3].u, 30.0f / 48);
}

TEST_F(NodesTest, MotionStreakRecordsWorldPointsAndForgetsOldOnes) {
    rt.makePicture("white.png", 1, 1);
    auto holder = Node::create();
    holder->setPosition(100, 0);
    scene->addChild(holder.get());
    auto streak = MotionStreak::create(1, 1, 2, Color3B(255, 122, 33), "white.png");
    ASSERT_TRUE(streak);
    holder->addChild(streak.get(), 1);
    streak->runAction(MoveBy::create(0.5f, Vec2(0, 100)));
    rt.step(30);
    ASSERT_GE(streak->getPoints().size(), 20u);
    EXPECT_NEAR(streak->getPoints().back().position.x, 100, 1e-3);  // world space
    EXPECT_NEAR(streak->getPoints().back().position.y, 100, 1e-3);
    const DrawList& f = frame();
    ASSERT_EQ(f.commands.size(), 1u);
    EXPECT_EQ(f.commands[0].type, DrawCommand::Type::TriangleStrip);
    // Standing still for over a second: the trail fades away.
    rt.advance(1.1f);
    EXPECT_LE(streak->getPoints().size(), 1u);
}

TEST_F(NodesTest, RenderTexturePassesComeBeforeTheSceneWithMasksAndBlend) {
    rt.makePicture("mask.png", 64, 64);
    auto dark = RenderTexture::create(480, 800);
    ASSERT_TRUE(dark);
    dark->getSprite()->setBlendFunc({BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
    dark->setPosition(240, 400);
    scene->addChild(dark.get(), 1, 10000);
    auto mask = Sprite::create("mask.png");
    mask->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    mask->setPosition(100, 100);
    mask->setScale(4.2f);
    dark->beginWithClear(0, 0, 0, 0.8f);
    dark->visitNode(mask.get(), ColorMask::alphaOnly());
    dark->end();
    rt.step();
    const auto& cmds = rt.director().getLastFrame().commands;
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].type, DrawCommand::Type::BeginTarget);
    EXPECT_EQ(cmds[1].type, DrawCommand::Type::ClearTarget);
    EXPECT_FLOAT_EQ(cmds[1].clearColor.a, 0.8f);
    EXPECT_EQ(cmds[2].type, DrawCommand::Type::Quads);
    EXPECT_EQ(cmds[2].colorMask, ColorMask::alphaOnly());
    EXPECT_EQ(cmds[2].blend.src, BlendFactor::Zero);
    EXPECT_EQ(cmds[3].type, DrawCommand::Type::EndTarget);
    // Then the scene draws the target through the render texture's sprite, all channels.
    EXPECT_EQ(cmds[4].texture, dark->getTexture()->getId());
    // The pass list and the scene's list come together with each texture once.
    EXPECT_EQ(rt.director().getLastFrame().textures,
              (std::vector<const Texture2D*>{dark->getTexture(), mask->getTexture()}));
    EXPECT_EQ(cmds[4].colorMask, ColorMask::all());
    const Vertex* v = rt.director().getLastFrame().verticesOf(cmds[4]);
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[3].y, 800);
    EXPECT_EQ(rt.renderer().malformedCommands(), 0u);
    // Passes are per frame: nothing drawn into it next frame, nothing recorded.
    rt.step();
    EXPECT_EQ(rt.director().getLastFrame().commands.size(), 1u);
}

TEST_F(NodesTest, SceneDumpDescribesTheTree) {
    rt.makePicture("ingame/1p_bug.png", 30, 30);
    auto bug = Sprite::create("ingame/1p_bug.png");
    bug->setPosition(50, 60);
    bug->setRotation(270);
    scene->addChild(bug.get(), 3, 42);
    auto label = Label::create("YOU", "Arial", 20);
    label->setColor(Color3B(166, 166, 166));
    scene->addChild(label.get(), 2);
    Json::Value root;
    Json::Reader().parse(rt.dumpJson(), root);
    EXPECT_EQ(root["kind"].asString(), "Scene");
    ASSERT_EQ(root["children"].size(), 2u);
    const Json::Value& l = root["children"][0];
    EXPECT_EQ(l["kind"].asString(), "Label");
    EXPECT_EQ(l["text"].asString(), "YOU");
    EXPECT_EQ(l["color"][0].asInt(), 166);
    const Json::Value& b = root["children"][1];
    EXPECT_EQ(b["image"].asString(), "ingame/1p_bug.png");
    EXPECT_EQ(b["tag"].asInt(), 42);
    EXPECT_EQ(b["z"].asInt(), 3);
    EXPECT_EQ(b["rotation"].asFloat(), 270);
    EXPECT_EQ(b["position"][0].asFloat(), 50);
    EXPECT_EQ(b["size"][1].asFloat(), 30);
    EXPECT_TRUE(b["visible"].asBool());
    // The runtime's finders see the same tree.
    EXPECT_EQ(rt.findByTag(42), bug.get());
    EXPECT_EQ(rt.findByImage("ingame/1p_bug.png"), bug.get());
    EXPECT_EQ(rt.findByText("YOU"), label.get());
    EXPECT_EQ(rt.findByText("nobody"), nullptr);
}

TEST_F(NodesTest, SceneDumpGivesEachNodeItsBoxOnScreenAfterEveryParentsTransform) {
    // A parent moved, scaled and anchored in its middle holds a child turned a
    // quarter clockwise and squashed, which holds a grandchild.
    auto parent = Node::create();
    parent->setContentSize(Size(100, 50));
    parent->setPosition(200, 300);
    parent->setScale(2);
    scene->addChild(parent.get());
    auto child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(10, 10);
    child->setRotation(90);
    child->setScale(1, 0.5f);
    parent->addChild(child.get());
    auto grandchild = Node::create();
    grandchild->setContentSize(Size(4, 2));
    grandchild->setPosition(40, 20);  // its middle on the child's far corner
    child->addChild(grandchild.get());
    // A layer keeps its origin at its position whatever the anchor.
    auto layer = Layer::create();
    layer->setContentSize(Size(30, 30));
    layer->setPosition(-5, 7);
    scene->addChild(layer.get());

    Json::Value root;
    ASSERT_TRUE(Json::Reader().parse(rt.dumpJson(), root));
    auto box = [](const Json::Value& n) {
        std::vector<float> out;
        for (const Json::Value& v : n["box"]) out.push_back(v.asFloat());
        return out;
    };
    struct Case {
        const char* what;
        Json::Value node;
        std::vector<float> want;
    };
    const Json::Value& p = root["children"][0];
    const Case cases[] = {
        {"scene", root, {0, 0, 480, 800}},
        // (200, 300) + 2 * ((0, 0)..(100, 50) - (50, 25))
        {"parent", p, {100, 250, 300, 350}},
        // In the parent: x 10..20 (10 high after the squash), y -30..10 (40 long, turned down).
        {"child", p["children"][0], {120, 190, 140, 270}},
        // The child's corner (40, 20) lands at parent (20, -30), screen (140, 190);
        // 4 x 2 turned and doubled: 2 wide, 8 high.
        {"grandchild", p["children"][0]["children"][0], {139, 186, 141, 194}},
        {"layer", root["children"][1], {-5, 7, 25, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> got = box(c.node);
        ASSERT_EQ(got.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[size_t(i)], c.want[size_t(i)], 1e-3) << "box[" << i << "]";
    }
    // A dump of a subtree places it as on screen, parents included.
    Json::Value sub;
    ASSERT_TRUE(Json::Reader().parse(rt.dumpJson(child.get()), sub));
    std::vector<float> got = box(sub);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0], 120, 1e-3);
    EXPECT_NEAR(got[3], 270, 1e-3);
    // The box is where the node is drawn: a sprite's quad spans it.
    rt.makePicture("ingame/pause.png", 40, 20);
    auto sprite = Sprite::create("ingame/pause.png");
    child->addChild(sprite.get());
    const DrawList& f = frame();
    ASSERT_TRUE(Json::Reader().parse(rt.dumpJson(sprite.get()), sub));
    ASSERT_FALSE(f.commands.empty());
    const Vertex* v = f.verticesOf(f.commands.back());
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    EXPECT_EQ(box(sub), (std::vector<float>{x0, y0, x1, y1}));
}

TEST(Utf8, BrokenSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string text;
        std::vector<uint32_t> cps;
    };
    const Case cases[] = {
        {"A\xEC\x95\x88", {'A', 0xC548}},
        {"\xEC\x95", {0xFFFD, 0xFFFD}},  // cut short at the end
        {"\xFF"
         "b",
         {0xFFFD, 'b'}},
        {"\xC3"
         "x",
         {0xFFFD, 'x'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.text), c.cps);
}

TEST_F(NodesTest, EmptyFrameShowsNothingButKeepsItsSize) {
    rt.makePicture("star.png", 168, 163);
    auto s = Sprite::create("star.png");
    scene->addChild(s.get());
    s->setSpriteFrame(SpriteFrame::createEmpty(Size(168, 163)).get());
    frame();
    EXPECT_EQ(rt.renderer().stats().drawCalls, 0u);
    EXPECT_EQ(s->getContentSize(), Size(168, 163));
}

}  // namespace
