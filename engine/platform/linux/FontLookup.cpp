// Font look-up through fontconfig (desktop Linux).
#include "engine/platform/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <vector>

namespace engine {
namespace {

struct FontconfigState {
    FcConfig* fc = nullptr;

    // Loads a configuration of its own; fc stays null when that fails, and both look-ups then
    // return "".
    FontconfigState() { fc = FcInitLoadConfigAndFonts(); }

    // Fonts in fontconfig's order of preference for sans-serif text, with the
    // characters each covers; built on first use.
    struct Candidate {
        std::string path;
        // A counted reference from FcCharSetCopy, held for the life of the process.
        FcCharSet* chars;
    };
    std::vector<Candidate> fallbacks;
    bool fallbacksBuilt = false;
};

// The object is never deleted, so look-ups still work while static objects are being destroyed at
// exit.
FontconfigState& state() {
    static FontconfigState* s = new FontconfigState();
    return *s;
}

}  // namespace

// The file fontconfig picks for a family name.
std::string fontFileForFamily(const std::string& family) {
    FcConfig* fc = state().fc;
    if (!fc) return "";
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return "";
    // Fontconfig expects both substitutions before a match: the first applies the configured
    // rules, such as aliases, the second fills in properties still unset.
    FcConfigSubstitute(fc, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    // This is the closest match, not an exact one: an unknown family usually still yields the file
    // of some other font.
    FcPattern* m = FcFontMatch(fc, pat, &result);
    std::string path;
    if (m) {
        // Points into m, so the path is copied before m is destroyed.
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return path;
}

// The first preferred font that has `cp`, "" when none has it.
std::string fallbackFontFileFor(uint32_t cp) {
    FontconfigState& s = state();
    FcConfig* fc = s.fc;
    if (!s.fallbacksBuilt) {
        // Set before the work, so a failed build leaves the list empty and is not repeated.
        s.fallbacksBuilt = true;
        if (fc) {
            FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
            FcConfigSubstitute(fc, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult result;
            // FcFalse keeps fonts that add no new characters to those before them.
            FcFontSet* set = FcFontSort(fc, pat, FcFalse, nullptr, &result);
            if (set) {
                for (int i = 0; i < set->nfont; ++i) {
                    FcChar8* file = nullptr;
                    FcCharSet* cs = nullptr;
                    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
                        continue;
                    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || !cs)
                        continue;
                    // Both the path and the character set must outlive the font set destroyed
                    // below, hence the string copy and the extra reference.
                    s.fallbacks.push_back({reinterpret_cast<const char*>(file), FcCharSetCopy(cs)});
                }
                FcFontSetDestroy(set);
            }
            FcPatternDestroy(pat);
        }
    }
    for (auto& c : s.fallbacks)
        if (FcCharSetHasChar(c.chars, cp)) return c.path;
    return "";
}

}  // namespace engine
