#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A decoded picture: 8-bit RGBA, rows top to bottom, not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes a PNG file (any colour type) to RGBA. False on a missing or bad file.
[[nodiscard]] bool loadPngFile(const std::string& path, Image& out);
// The largest picture side decoded; a PNG declaring more is refused before
// any memory is set aside for its pixels.
constexpr unsigned kMaxPngSide = 4096;

// Decodes PNG data in memory.
[[nodiscard]] bool decodePng(const uint8_t* data, size_t size, Image& out);
// Writes RGBA (rows top to bottom) as a PNG file, atomically.
[[nodiscard]] bool savePngFile(const std::string& path, const Image& image);

}  // namespace engine
