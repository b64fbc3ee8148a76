// Pictures as the texture cache makes them: read when added, decoded on the
// picture loader's thread, taken by the renderer that draws them and kept
// nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Image.h"
#include "engine/platform/Picture.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

// A picture whose every pixel differs from its neighbours (a wrong decode shows).
Image pattern(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.rgba.insert(img.rgba.end(),
                            {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(255 - x)});
    return img;
}

class PicturesTest : public ::testing::Test {
protected:
    std::string save(const std::string& name, const Image& img) {
        const std::string path = rt.picturesDir() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(savePngFile(path, img));
        return path;
    }
    testing_support::TestRuntime rt;
};

// The loader hands each picture out once, with its PNG's pixels, whether it
// had decoded it already or the taker came first.
TEST_F(PicturesTest, EveryJobGivesItsPicturesPixelsOnce) {
    std::vector<Image> images;
    std::vector<std::shared_ptr<PictureLoader::Job>> jobs;
    for (int i = 0; i < 24; ++i) {
        images.push_back(pattern(20 + i, 9 + i));
        const std::string path = save("p" + std::to_string(i) + ".png", images.back());
        jobs.push_back(PictureLoader::instance().load({path, "", ""}, false));
        ASSERT_NE(jobs.back(), nullptr);
        EXPECT_EQ(jobs.back()->width(), images.back().width);
        EXPECT_EQ(jobs.back()->height(), images.back().height);
    }
    // The last ones most likely before the loader reached them, the first after.
    for (size_t k = jobs.size(); k-- > 0;) {
        SCOPED_TRACE(k);
        PictureData data = jobs[k]->take();
        EXPECT_EQ(data.format, PictureData::Format::RGBA8);
        EXPECT_EQ(data.width, images[k].width);
        EXPECT_TRUE(data.bytes == images[k].rgba);
        EXPECT_TRUE(jobs[k]->take().empty()) << "handed out twice";
    }
    EXPECT_EQ(PictureLoader::instance().load({rt.picturesDir() + "missing.png", "", ""}, false), nullptr);
}

// One copy: the cached texture holds no pixels; the renderer that first draws
// it takes them (the null renderer drops them); taking them again reads the
// file anew, with the same pixels.
TEST_F(PicturesTest, TheRendererTakesThePixelsAndNoCopyStays) {
    const Image img = pattern(30, 17);
    save("ingame/thing.png", img);
    RefPtr<Sprite> sprite = Sprite::create("ingame/thing.png");
    ASSERT_NE(sprite, nullptr);
    const Texture2D* t = TextureCache::getInstance()->getTextureForKey("ingame/thing.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPicture());
    EXPECT_EQ(t->getContentSize(), Size(30, 17));
    EXPECT_TRUE(t->getPixels().empty());
    EXPECT_TRUE(t->hasPendingPicture());

    RefPtr<Scene> scene = Scene::create();
    scene->addChild(sprite.get());
    rt.run(scene.get());
    EXPECT_FALSE(t->hasPendingPicture());
    EXPECT_EQ(rt.renderer().stats().picturesTaken, 1u);
    rt.step();
    EXPECT_EQ(rt.renderer().stats().picturesTaken, 0u) << "taken once, not every frame";

    const PictureData again = t->takePicture(true);
    EXPECT_EQ(again.width, 30);
    EXPECT_TRUE(again.bytes == img.rgba);
    EXPECT_TRUE(t->getPixels().empty());
}

// Reading ahead: preload() makes the textures and their decoding starts at
// once; the frame that first draws them finds them decoded.
TEST_F(PicturesTest, PreloadedPicturesAreDecodedBeforeTheyAreDrawn) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("popup/p" + std::to_string(i) + ".png");
        save(names.back(), pattern(40, 40 + i));
    }
    const uint64_t before = PictureLoader::instance().decodesOnLoader();
    TextureCache::getInstance()->preload(names);
    EXPECT_EQ(TextureCache::getInstance()->count(), names.size());
    PictureLoader::instance().waitUntilIdle();
    EXPECT_EQ(PictureLoader::instance().decodesOnLoader() - before, names.size());
    for (const std::string& name : names) {
        const Texture2D* t = TextureCache::getInstance()->getTextureForKey(name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->hasPendingPicture());
        const PictureData data = t->takePicture(false);
        EXPECT_EQ(data.height, t->getPixelsHigh());
    }
}

}  // namespace
