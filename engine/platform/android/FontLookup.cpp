// Font look-up on Android: the files of the system font folder (no fontconfig
// there). The folder can be moved with GAME_SYSTEM_FONT_DIR for a desktop build
// of this backend.
#include "engine/platform/FontLookup.h"

#include <sys/stat.h>

#include <cstdlib>

#include "engine/platform/Log.h"

namespace engine {
namespace {

struct SystemFontFolder {
    std::string dir;
    SystemFontFolder() {
        const char* env = std::getenv("GAME_SYSTEM_FONT_DIR");
        dir = env && *env ? env : "/system/fonts";
        if (dir.back() != '/') dir += '/';
    }
    std::string existing(const char* name) const {
        std::string path = dir + name;
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
    }
};

const SystemFontFolder& folder() {
    static const SystemFontFolder* f = new SystemFontFolder();
    return *f;
}

// Sans-serif text first, then the CJK collection for Korean and Japanese.
const char* const kTextFonts[] = {"Roboto-Regular.ttf", "NotoSans-Regular.ttf", "DroidSans.ttf"};
const char* const kCjkFonts[] = {"NotoSansCJK-Regular.ttc", "NotoSansKR-Regular.otf",
                                 "DroidSansFallback.ttf"};

}  // namespace

std::string fontFileForFamily(const std::string& family) {
    // Every family maps to the system's sans-serif face (Roboto has Arial's role).
    for (const char* name : kTextFonts) {
        std::string path = folder().existing(name);
        if (!path.empty()) return path;
    }
    log("font: no system font for \"%s\" in %s (font look-up not available on this build)", family.c_str(),
        folder().dir.c_str());
    return "";
}

std::string fallbackFontFileFor(uint32_t cp) {
    // Hangul, kana and the CJK ideographs; Font checks that the face has the glyph.
    bool cjk = (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) ||
               (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
               (cp >= 0xFF00 && cp <= 0xFFEF);
    if (!cjk) return "";
    for (const char* name : kCjkFonts) {
        std::string path = folder().existing(name);
        if (!path.empty()) return path;
    }
    return "";
}

}  // namespace engine
