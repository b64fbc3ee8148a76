// Prepares the variants of every picture under a content folder:
//
//   prepare_pictures CONTENT_DIR OUT_DIR
//
// For each CONTENT_DIR/NAME.png it writes OUT_DIR/NAME.qoi (the same pixels,
// lossless) and, for an opaque picture whose sides are multiples of 4 and
// that ETC1 keeps within the stated error (a PSNR of at least 38 dB, no
// channel of a pixel off by more than 72), OUT_DIR/NAME.pkm (ETC1). A variant newer than its PNG is left as
// it is; variants whose PNG is gone are removed. Exit status 1 when a PNG cannot be read or a variant cannot
// be written.
#include <etc1.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

namespace fs = std::filesystem;

namespace {

bool upToDate(const fs::path& variant, const fs::file_time_type& png) {
    std::error_code ec;
    const auto t = fs::last_write_time(variant, ec);
    return !ec && t >= png;
}

bool opaque(const engine::Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

bool writeQoi(const fs::path& out, const engine::Image& image) {
    qoi_desc desc{unsigned(image.width), unsigned(image.height), 4, QOI_SRGB};
    int size = 0;
    void* data = qoi_encode(image.rgba.data(), &desc, &size);
    if (!data) return false;
    const bool ok = engine::writeFileAtomic(out.string(), data, size_t(size));
    std::free(data);
    return ok;
}

// The stated error of ETC1 (tests/render/picture_variants_test.cpp checks it).
constexpr double kMinEtc1Psnr = 38.0;
constexpr int kMaxEtc1Difference = 72;

// ETC1 blocks with a PKM header, or nothing when the picture does not keep
// within the stated error.
std::vector<uint8_t> encodeEtc1(const engine::Image& image, const fs::path& name) {
    std::vector<uint8_t> rgb(size_t(image.width) * size_t(image.height) * 3);
    for (size_t p = 0, n = rgb.size() / 3; p < n; ++p)
        for (int c = 0; c < 3; ++c) rgb[p * 3 + size_t(c)] = image.rgba[p * 4 + size_t(c)];
    const etc1_uint32 w = etc1_uint32(image.width), h = etc1_uint32(image.height);
    std::vector<uint8_t> pkm(ETC_PKM_HEADER_SIZE + etc1_get_encoded_data_size(w, h));
    etc1_pkm_format_header(pkm.data(), w, h);
    if (etc1_encode_image(rgb.data(), w, h, 3, w * 3, pkm.data() + ETC_PKM_HEADER_SIZE) != 0) return {};
    std::vector<uint8_t> back(rgb.size());
    if (etc1_decode_image(pkm.data() + ETC_PKM_HEADER_SIZE, back.data(), w, h, 3, w * 3) != 0) return {};
    double squares = 0;
    int largest = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const int d = std::abs(int(rgb[i]) - int(back[i]));
        largest = std::max(largest, d);
        squares += double(d) * d;
    }
    const double mse = squares / double(rgb.size());
    const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    const bool keep = psnr >= kMinEtc1Psnr && largest <= kMaxEtc1Difference;
    std::printf("prepare_pictures: %s: ETC1 PSNR %.1f dB, largest difference %d%s\n", name.c_str(), psnr,
                largest, keep ? "" : " (beyond the stated error: lossless only)");
    return keep ? pkm : std::vector<uint8_t>();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path content = argv[1], out = argv[2];
    int failures = 0, written = 0;
    std::error_code ec;
    const auto toolTime = fs::last_write_time(fs::read_symlink("/proc/self/exe", ec), ec);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(content, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        const fs::path rel = fs::relative(e.path(), content);
        const fs::path base = out / rel.parent_path() / rel.stem();
        const fs::path qoi = base.string() + ".qoi", pkm = base.string() + ".pkm";
        // Variants older than this tool were made by other rules: made again.
        const auto pngTime = std::max(fs::last_write_time(e.path()), toolTime);
        if (upToDate(qoi, pngTime) && (upToDate(pkm, pngTime) || !fs::exists(pkm))) continue;
        engine::Image image;
        if (!engine::loadPngFile(e.path().string(), image)) {
            std::fprintf(stderr, "prepare_pictures: cannot read %s\n", e.path().c_str());
            ++failures;
            continue;
        }
        fs::create_directories(qoi.parent_path());
        if (!writeQoi(qoi, image)) {
            std::fprintf(stderr, "prepare_pictures: cannot write %s\n", qoi.c_str());
            ++failures;
        }
        fs::remove(pkm, ec);
        if (opaque(image) && image.width % 4 == 0 && image.height % 4 == 0) {
            const std::vector<uint8_t> blocks = encodeEtc1(image, rel);
            if (!blocks.empty() && !engine::writeFileAtomic(pkm.string(), blocks.data(), blocks.size())) {
                std::fprintf(stderr, "prepare_pictures: cannot write %s\n", pkm.c_str());
                ++failures;
            }
        }
        ++written;
    }
    // Variants of pictures that are gone.
    std::vector<fs::path> gone;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(out, ec)) {
        if (!e.is_regular_file() || (e.path().extension() != ".qoi" && e.path().extension() != ".pkm"))
            continue;
        fs::path png = content / fs::relative(e.path(), out);
        png.replace_extension(".png");
        if (!fs::exists(png)) gone.push_back(e.path());
    }
    for (const fs::path& p : gone) fs::remove(p, ec);
    std::printf("prepare_pictures: %d pictures prepared\n", written);
    return failures ? 1 : 0;
}
