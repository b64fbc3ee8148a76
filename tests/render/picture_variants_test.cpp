// The prepared variants of the content's pictures against their PNGs, and
// how the GL renderer takes them: ETC1 where the context has the extension,
// the lossless pixels where it has not (the extension hidden), the pixels
// read again after a lost context, none kept in main memory.
#include <etc1.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Picture.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/render/gl/GlRenderer.h"
#include "tests/support/TestRuntime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The stated error of an ETC1 variant against its PNG, channel by channel
// over the whole picture: a PSNR of at least this many dB...
constexpr double kMinEtc1Psnr = 38.0;
// ... and no channel of any pixel further off than this. The build step
// prepares ETC1 only for pictures it encodes within both
// (tools/pictures/prepare_pictures.cpp holds the same figures).
constexpr int kMaxEtc1Difference = 72;

struct Error {
    double psnr = INFINITY;
    int largest = 0;
};

// RGB of `a` (RGBA) against `b` (RGB or RGBA, `bStep` bytes a pixel).
Error compare(const std::vector<uint8_t>& a, const uint8_t* b, size_t bStep, size_t pixels) {
    Error e;
    double squares = 0;
    for (size_t p = 0; p < pixels; ++p)
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(a[p * 4 + c]) - int(b[p * bStep + c]));
            e.largest = std::max(e.largest, d);
            squares += double(d) * d;
        }
    const double mse = squares / double(pixels * 3);
    e.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY;
    return e;
}

std::vector<std::string> contentPictures() {
    std::vector<std::string> names;
    const fs::path root = testing_support::assetsDir();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".png")
            names.push_back(fs::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

PictureFiles filesOf(const std::string& name) {
    setPreparedPictures(testing_support::assetsDir(), testing_support::preparedDir());
    PictureFiles files = pictureFilesFor(testing_support::assetsDir() + name);
    setPreparedPictures("", "");
    return files;
}

// Every picture has its lossless variant, with the PNG's very pixels; some
// opaque ones whose sides are multiples of 4 also an ETC1 variant, within the
// stated error (decoded here by the encoder's own library).
TEST(PictureVariants, EveryVariantMatchesItsPng) {
    const std::vector<std::string> names = contentPictures();
    ASSERT_GT(names.size(), 100u);
    int etc1 = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Image png;
        ASSERT_TRUE(loadPngFile(testing_support::assetsDir() + name, png));
        const PictureFiles files = filesOf(name);
        ASSERT_FALSE(files.qoi.empty()) << "no lossless variant (the build prepares one for every picture)";
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readWholeFile(files.qoi, bytes));
        PictureData qoi;
        ASSERT_TRUE(decodeQoi(bytes.data(), bytes.size(), qoi));
        ASSERT_EQ(qoi.width, png.width);
        ASSERT_EQ(qoi.height, png.height);
        EXPECT_TRUE(qoi.bytes == png.rgba) << "the lossless variant has other pixels than its PNG";

        bool opaque = png.width % 4 == 0 && png.height % 4 == 0;
        for (size_t i = 3; opaque && i < png.rgba.size(); i += 4) opaque = png.rgba[i] == 255;
        if (!opaque) {
            EXPECT_TRUE(files.etc1.empty()) << "an ETC1 variant only for opaque pictures of whole blocks";
        }
        if (files.etc1.empty()) continue;
        ++etc1;
        ASSERT_TRUE(readWholeFile(files.etc1, bytes));
        PictureData blocks;
        ASSERT_TRUE(readPkm(bytes.data(), bytes.size(), blocks));
        ASSERT_EQ(blocks.width, png.width);
        ASSERT_EQ(blocks.height, png.height);
        std::vector<uint8_t> rgb(size_t(png.width) * size_t(png.height) * 3);
        ASSERT_EQ(etc1_decode_image(blocks.bytes.data(), rgb.data(), etc1_uint32(png.width),
                                    etc1_uint32(png.height), 3, etc1_uint32(png.width) * 3),
                  0);
        const Error e = compare(png.rgba, rgb.data(), 3, size_t(png.width) * size_t(png.height));
        std::printf("%s: ETC1 PSNR %.1f dB, largest channel difference %d\n", name.c_str(), e.psnr,
                    e.largest);
        EXPECT_GE(e.psnr, kMinEtc1Psnr);
        EXPECT_LE(e.largest, kMaxEtc1Difference);
    }
    EXPECT_GE(etc1, 1) << "no picture has an ETC1 variant";
}

// A variant older than its PNG (a picture redrawn since the last build) or of
// a PNG outside the content folder is not used.
TEST(PictureVariants, OnlyFreshVariantsOfTheContentFolderAreUsed) {
    testing_support::TempDir content, prepared;
    Image px;
    px.width = px.height = 4;
    px.rgba.assign(64, 200);
    ASSERT_TRUE(savePngFile(content.path() + "a.png", px));
    ASSERT_TRUE(writeFileAtomic(prepared.path() + "a.qoi", "x"));
    ASSERT_TRUE(writeFileAtomic(prepared.path() + "a.pkm", "x"));
    setPreparedPictures(content.path(), prepared.path());
    const auto png = fs::last_write_time(content.path() + "a.png");
    struct Case {
        const char* what;
        fs::file_time_type qoiTime, pkmTime;
        bool qoi, pkm;
    };
    const Case cases[] = {
        {"both as new as the PNG", png, png, true, true},
        {"the QOI older", png - std::chrono::seconds(1), png + std::chrono::seconds(5), false, true},
        {"the PKM older", png + std::chrono::seconds(5), png - std::chrono::seconds(1), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::last_write_time(prepared.path() + "a.qoi", c.qoiTime);
        fs::last_write_time(prepared.path() + "a.pkm", c.pkmTime);
        const PictureFiles f = pictureFilesFor(content.path() + "a.png");
        EXPECT_EQ(f.png, content.path() + "a.png");
        EXPECT_EQ(f.qoi.empty(), !c.qoi);
        EXPECT_EQ(f.etc1.empty(), !c.pkm);
    }
    testing_support::TempDir elsewhere;
    ASSERT_TRUE(savePngFile(elsewhere.path() + "a.png", px));
    const PictureFiles outside = pictureFilesFor(elsewhere.path() + "a.png");
    EXPECT_TRUE(outside.qoi.empty());
    EXPECT_TRUE(outside.etc1.empty());
    setPreparedPictures("", "");
}

// A variant that cannot be decoded falls back to the PNG.
TEST(PictureVariants, ABrokenVariantFallsBackToThePng) {
    testing_support::TempDir dir;
    Image px;
    px.width = 3;
    px.height = 2;
    for (int i = 0; i < 6; ++i) px.rgba.insert(px.rgba.end(), {uint8_t(i * 40), 7, 9, 255});
    ASSERT_TRUE(savePngFile(dir.path() + "a.png", px));
    // The magic and size of a QOI file, then 9 channels, which no decoder takes.
    std::vector<uint8_t> header = {'q', 'o', 'i', 'f', 0, 0, 0, 3, 0, 0, 0, 2, 9, 0};
    header.resize(40, 0);
    ASSERT_TRUE(writeFileAtomic(dir.path() + "a.qoi", header.data(), header.size()));
    PictureData out;
    ASSERT_TRUE(loadPicture({dir.path() + "a.png", dir.path() + "a.qoi", ""}, true, out));
    EXPECT_EQ(out.format, PictureData::Format::RGBA8);
    EXPECT_TRUE(out.bytes == px.rgba);
}

class PictureUploadTest : public ::testing::Test {
protected:
    // The content's own background (it has an ETC1 variant) over the whole screen.
    static constexpr const char* kPicture = "ingame/background.png";

    void open(const std::vector<std::string>& hidden) {
        surface_ = HeadlessSurface::create(480, 800);
        ASSERT_NE(surface_, nullptr);
        ASSERT_TRUE(surface_->makeCurrent());
        gl_ = std::make_unique<GlRenderer>(hidden);
        ASSERT_TRUE(gl_->isReady());
        gl_->setFramebufferSize(480, 800);
        rt_.director().setFrameConsumer(gl_.get());
        RefPtr<Scene> scene = Scene::create();
        RefPtr<Sprite> sprite = Sprite::create(kPicture);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(240, 400);
        scene->addChild(sprite.get());
        rt_.run(scene.get());
    }
    void TearDown() override {
        rt_.director().setFrameConsumer(&rt_.renderer());
        gl_.reset();
    }
    Image frame() {
        Image img;
        EXPECT_TRUE(captureFrame(*surface_, img));
        return img;
    }
    static Image png() {
        Image img;
        EXPECT_TRUE(loadPngFile(testing_support::assetsDir() + kPicture, img));
        return img;
    }
    // The frame against the PNG (both RGBA, rows top to bottom).
    Error onScreen() {
        const Image shot = frame(), want = png();
        EXPECT_EQ(shot.width, want.width);
        EXPECT_EQ(shot.height, want.height);
        if (shot.rgba.size() != want.rgba.size()) return Error{0, 255};
        return compare(want.rgba, shot.rgba.data(), 4, size_t(want.width) * size_t(want.height));
    }
    const Texture2D* texture() const { return TextureCache::getInstance()->getTextureForKey(kPicture); }

    testing_support::TestRuntime rt_;
    std::unique_ptr<HeadlessSurface> surface_;
    std::unique_ptr<GlRenderer> gl_;
};

TEST_F(PictureUploadTest, WithTheExtensionThePictureGoesUpAsEtc1WithinTheStatedError) {
    open({});
    if (!gl_->usesEtc1()) GTEST_SKIP() << "this context has no GL_OES_compressed_ETC1_RGB8_texture";
    EXPECT_EQ(gl_->uploadStats().totalCompressedUploads, 1u);
    const Error e = onScreen();
    EXPECT_GE(e.psnr, kMinEtc1Psnr);
    EXPECT_LE(e.largest, kMaxEtc1Difference);
    EXPECT_LT(e.psnr, 99.0) << "drawn exactly as the PNG: the ETC1 variant was not used";
}

TEST_F(PictureUploadTest, WithoutTheExtensionThePngsPixelsAreDrawn) {
    open({"GL_OES_compressed_ETC1_RGB8_texture"});
    EXPECT_FALSE(gl_->usesEtc1());
    EXPECT_EQ(gl_->uploadStats().totalCompressedUploads, 0u);
    EXPECT_EQ(onScreen().largest, 0) << "the fallback is lossless";
}

// Once uploaded the picture's pixels are nowhere in main memory; a lost
// context reads them again from the content.
TEST_F(PictureUploadTest, NoCopyStaysAndALostContextReadsThePictureAgain) {
    open({"GL_OES_compressed_ETC1_RGB8_texture"});
    ASSERT_NE(texture(), nullptr);
    EXPECT_TRUE(texture()->isPicture());
    EXPECT_FALSE(texture()->hasPendingPicture());
    EXPECT_TRUE(texture()->getPixels().empty());
    const uint64_t uploads = gl_->uploadStats().totalTextureUploads;

    // A new context replaces the lost one (the old one's objects go with it).
    std::unique_ptr<HeadlessSurface> second = HeadlessSurface::create(480, 800);
    ASSERT_NE(second, nullptr);
    surface_.swap(second);
    second.reset();
    ASSERT_TRUE(surface_->makeCurrent());
    gl_->contextRecreated();
    rt_.step();
    EXPECT_GT(gl_->uploadStats().totalTextureUploads, uploads);
    EXPECT_EQ(onScreen().largest, 0);
    EXPECT_TRUE(texture()->getPixels().empty());
}

}  // namespace
