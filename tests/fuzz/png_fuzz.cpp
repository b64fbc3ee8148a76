// The picture decoder on any bytes (downloaded icons come from outside).
#include <cstddef>
#include <cstdint>

#include "engine/platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    if (engine::decodePng(data, size, image)) {
        if (image.width <= 0 || image.height <= 0 || image.width > int(engine::kMaxPngSide) ||
            image.height > int(engine::kMaxPngSide) ||
            image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
            __builtin_trap();
    }
    return 0;
}
