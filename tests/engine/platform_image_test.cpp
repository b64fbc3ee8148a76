#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Image.h"
#include "tests/support/TempDir.h"

namespace {

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, uint32_t(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed.data(), typed.size()));
}

// A tiny PNG whose header declares width x height RGBA pixels; the pixel data
// is one empty zlib stream, far too short for the size.
std::vector<uint8_t> pngDeclaring(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk(png, "IEND", {});
    return png;
}

// The suite runs with ASan's largest allocation at 256 MiB, so a decoder that
// sets the pixels aside before checking the size aborts here.
TEST(ImageTest, OversizedPicturesAreRefusedBeforeAllocation) {
    for (auto size : {std::pair<uint32_t, uint32_t>{32767, 32767},
                      {40000, 40000},
                      {4097, 4097},
                      {4097, 1},
                      {1, 4097},
                      {0x7fffffff, 0x7fffffff}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const std::vector<uint8_t> png = pngDeclaring(size.first, size.second);
        engine::Image out;
        EXPECT_FALSE(engine::decodePng(png.data(), png.size(), out));
        EXPECT_EQ(out.width, 0);
        EXPECT_TRUE(out.rgba.empty());
    }
}

// The largest side still decodes: pictures of 4096 x 1 and 1 x 4096 round-trip;
// a real picture one point wider or one point taller is refused.
TEST(ImageTest, PicturesUpToTheLargestSideDecode) {
    testing_support::TempDir dir;
    for (auto size : {std::pair<int, int>{4096, 1}, {1, 4096}, {4097, 1}, {1, 4097}, {4096, 2}, {2, 4097}}) {
        engine::Image in;
        in.width = size.first;
        in.height = size.second;
        in.rgba.assign(size_t(in.width) * size_t(in.height) * 4, 0);
        for (size_t i = 0; i < in.rgba.size(); ++i) in.rgba[i] = uint8_t(i * 13);
        const std::string path = dir.file("p.png");
        ASSERT_TRUE(engine::savePngFile(path, in));
        engine::Image out;
        const bool fits = size.first <= 4096 && size.second <= 4096;
        EXPECT_EQ(engine::loadPngFile(path, out), fits) << size.first << " x " << size.second;
        if (fits) {
            EXPECT_EQ(out.width, in.width);
            EXPECT_EQ(out.rgba, in.rgba);
        }
    }
}

}  // namespace
