/*
 * Converts between PNG bytes and RGBA pictures through libpng's simplified API. Loading reads the
 * whole file and passes it to the in-memory decoder. Saving encodes into memory first, so an
 * encoding failure leaves the target file untouched. A failed load or decode leaves the output
 * picture empty.
 */
#include "engine/platform/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "engine/platform/FileUtils.h"

namespace engine {

bool decodePng(const uint8_t* data, size_t size, Image& out) {
    out = Image{};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return false;
    // The header's size is checked before anything is allocated for the pixels.
    if (img.width == 0 || img.height == 0 || img.width > kMaxPngSide || img.height > kMaxPngSide) {
        png_image_free(&img);
        return false;
    }
    // Asking for RGBA makes libpng convert the other colour types, so 100 x 50 pixels need 20000
    // bytes.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba = std::move(pixels);
    return true;
}

bool loadPngFile(const std::string& path, Image& out) {
    std::vector<uint8_t> data;
    if (!readWholeFile(path, data) || data.empty()) {
        out = Image{};
        return false;
    }
    return decodePng(data.data(), data.size(), out);
}

bool savePngFile(const std::string& path, const Image& image) {
    // The sizes must match exactly, since libpng is given only a pointer to the pixels.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer this call only works out the size needed; the second call encodes.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) return false;
    std::vector<uint8_t> buf(size);
    if (!png_image_write_to_memory(&img, buf.data(), &size, 0, image.rgba.data(), 0, nullptr)) return false;
    return writeFileAtomic(path, buf.data(), size);
}

}  // namespace engine
