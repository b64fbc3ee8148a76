/*
 * Turns UTF-8 text into an alpha bitmap with FreeType. Font::get() finds and keeps a font per
 * family; measure() and render() both break the text with layoutLines(), which takes its widths
 * from the same glyph cache that render() draws from. Libraries, faces, fonts and glyphs live in
 * one FontSystem shared by all fonts, without locking, so calls must not overlap between threads.
 */
#include "engine/platform/Font.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include FT_FREETYPE_H

#include "engine/platform/FontLookup.h"

namespace engine {

// The lead byte gives the first bits and the number of bytes that follow; each of those adds six
// bits. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. Bytes that do not fit this pattern become
// U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        uint8_t c = uint8_t(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= n || (uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so a good character after a broken sequence survives: C3
            // 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

// One glyph of a face at one size, as FreeType rendered it.
struct Glyph {
    float advance = 0;
    int left = 0, top = 0;  // bitmap offset from the pen position, y up
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // width x rows, rows top to bottom
};

// The glyphs of one face, by size and code point, and the size the face is
// set to: FreeType is asked for a glyph once per face and size, and the size
// is set only when it changes.
struct FaceCache {
    long size = -1;  // 26.6 points the face is set to
    std::unordered_map<uint64_t, Glyph> glyphs;
};

uint64_t g_glyphsLoaded = 0;

struct FontSystem {
    FT_Library ft = nullptr;
    std::map<std::string, FT_Face> faces;  // by file path
    std::map<std::string, std::unique_ptr<Font>> fonts;
    std::map<FT_Face, FaceCache> caches;

    const Glyph& glyph(FT_Face f, uint32_t cp, float fontSize) {
        // FreeType sizes are in 1/64 units, so 12.5 becomes 800. Sizes that round to the same
        // value share glyphs.
        const long size = long(std::lround(fontSize * 64));
        FaceCache& cache = caches[f];
        // The low 21 bits hold the code point (the largest is 0x10FFFF), the bits above them the
        // size.
        const uint64_t key = uint64_t(size) << 21 | (cp & 0x1FFFFF);
        auto it = cache.glyphs.find(key);
        if (it != cache.glyphs.end()) return it->second;
        // Entered before loading, so a glyph that fails to load stays as a blank one of zero
        // advance and is not tried again. References into an unordered_map survive later
        // insertions, so callers may hold the result.
        Glyph& g = cache.glyphs[key];
        if (cache.size != size) {
            // At 72 dpi one point is one pixel, so font sizes are pixel sizes.
            FT_Set_Char_Size(f, 0, FT_F26Dot6(size), 72, 72);
            cache.size = size;
        }
        ++g_glyphsLoaded;
        if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) return g;
        // The face has a single slot that the next load overwrites, hence the copy into g.
        const FT_GlyphSlot slot = f->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = float(slot->advance.x) / 64.0f;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        // Copied row by row because the pitch, the step between rows, can be larger than the
        // width.
        for (int row = 0; row < g.rows; ++row)
            std::copy_n(bm.buffer + long(row) * bm.pitch, g.width,
                        g.coverage.data() + size_t(row) * size_t(g.width));
        return g;
    }

    FontSystem() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    FT_Face face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (!ft || FT_New_Face(ft, path.c_str(), 0, &f) != 0) f = nullptr;
        // A failure is stored as nullptr too, so a bad file is opened only once.
        faces[path] = f;
        return f;
    }
    // The file the platform's font look-up gives for a family name.
    std::string match(const std::string& family) { return fontFileForFamily(family); }
    // The platform's preferred font that has `cp`, "" when none has it.
    std::string fallbackFor(uint32_t cp) { return fallbackFontFileFor(cp); }
};

FontSystem& fonts() {
    static FontSystem* s = new FontSystem();
    return *s;
}

}  // namespace

struct Font::Impl {
    FT_Face main = nullptr;
    mutable std::map<uint32_t, FT_Face> fallback;  // per code point

    FT_Face faceFor(uint32_t cp) const {
        // Index 0 is FreeType's answer for a character the face lacks.
        if (FT_Get_Char_Index(main, cp) != 0) return main;
        auto it = fallback.find(cp);
        if (it != fallback.end()) return it->second;
        // With no better face the main one stays and draws its own missing-glyph shape.
        FT_Face f = main;
        std::string path = fonts().fallbackFor(cp);
        if (!path.empty()) {
            FT_Face cand = fonts().face(path);
            if (cand && FT_Get_Char_Index(cand, cp) != 0) f = cand;
        }
        // Remembers misses as well, so the platform is asked once per code point and font.
        fallback[cp] = f;
        return f;
    }
    const Glyph& glyph(uint32_t cp, float size) const { return fonts().glyph(faceFor(cp), cp, size); }
    float advance(uint32_t cp, float size) const { return glyph(cp, size).advance; }
};

Font::~Font() {
    // Frees the Impl but not its faces, which belong to FontSystem and may be shared.
    delete impl_;
}

Font* Font::get(const std::string& family) {
    FontSystem& sys = fonts();
    auto it = sys.fonts.find(family);
    if (it != sys.fonts.end()) return it->second.get();
    std::string path = sys.match(family);
    FT_Face face = path.empty() ? nullptr : sys.face(path);
    if (!face) {
        // The null entry makes later calls for this family return at once.
        sys.fonts[family] = nullptr;
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->family_ = family;
    font->path_ = path;
    font->impl_ = new Impl();
    // Set before the font is handed out; the metric methods use `main` without a null check.
    font->impl_->main = face;
    Font* raw = font.get();
    sys.fonts[family] = std::move(font);
    return raw;
}

uint64_t Font::glyphsLoaded() {
    return g_glyphsLoaded;
}

float Font::ascender(float size) const {
    FT_Face f = impl_->main;
    // Scales from design units: an ascender of 800 with 1000 units per em gives 16 at size 20.
    return float(f->ascender) * size / float(f->units_per_EM);
}

float Font::lineHeight(float size) const {
    FT_Face f = impl_->main;
    // The descender is negative below the baseline, so subtracting adds it: (800 + 200) * 20 /
    // 1000 = 20.
    return float(f->ascender - f->descender) * size / float(f->units_per_EM);
}

float Font::lineWidth(const std::string& utf8, float size) const {
    float w = 0;
    for (uint32_t cp : decodeUtf8(utf8)) w += impl_->advance(cp, size);
    return w;
}

namespace {
struct Line {
    std::vector<uint32_t> cps;
    float width = 0;
};

std::vector<Line> layoutLines(const Font::Impl& impl, const std::string& text, const TextLayout& layout) {
    // Starts with one line, so lines.back() is valid even for empty text.
    std::vector<Line> lines(1);
    float max = layout.boxWidth;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        float adv = impl.advance(cp, layout.fontSize);
        Line& cur = lines.back();
        // A space may run past the edge instead of starting a new line, and an empty line takes
        // its character however wide, so each line makes progress.
        if (max > 0 && cur.width + adv > max && !cur.cps.empty() && cp != ' ') {
            // Break at the last space of the line, else before this character.
            auto sp = std::find(cur.cps.rbegin(), cur.cps.rend(), uint32_t(' '));
            Line next;
            if (sp != cur.cps.rend()) {
                // For "ab cd" the space is at 2 and cut is 3: "cd" moves to the next line and "ab"
                // stays, the space itself being dropped. Without a space the next line starts
                // empty.
                size_t cut = size_t(cur.cps.rend() - sp);  // index after the space
                next.cps.assign(cur.cps.begin() + long(cut), cur.cps.end());
                cur.cps.resize(cut - 1);
            }
            cur.width = 0;
            for (uint32_t c : cur.cps) cur.width += impl.advance(c, layout.fontSize);
            for (uint32_t c : next.cps) next.width += impl.advance(c, layout.fontSize);
            lines.push_back(std::move(next));
        }
        // Fetched anew, because push_back() may have moved the lines and left `cur` dangling.
        lines.back().cps.push_back(cp);
        lines.back().width += adv;
    }
    return lines;
}
}  // namespace

void Font::measure(const std::string& text, const TextLayout& layout, float& width, float& height) const {
    if (text.empty()) {
        width = layout.boxWidth;
        height = layout.boxHeight;
        return;
    }
    auto lines = layoutLines(*impl_, text, layout);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    // A box size above 0 is taken as it is, even when the text is larger; else the size comes from
    // the text, rounded up to whole pixels.
    width = layout.boxWidth > 0 ? layout.boxWidth : std::ceil(w);
    height = layout.boxHeight > 0 ? layout.boxHeight
                                  : std::ceil(lineHeight(layout.fontSize) * float(lines.size()));
}

bool Font::render(const std::string& text, const TextLayout& layout, TextBitmap& out) const {
    float w, h;
    measure(text, layout, w, h);
    out.width = int(std::ceil(w));
    out.height = int(std::ceil(h));
    out.alpha.assign(size_t(out.width) * size_t(out.height), 0);
    if (out.width == 0 || out.height == 0 || text.empty()) return true;
    auto lines = layoutLines(*impl_, text, layout);
    float lh = lineHeight(layout.fontSize);
    float textH = lh * float(lines.size());
    float top = 0;
    // Negative when the text is taller than the box; the clipping below then cuts it at the edges.
    if (layout.valign == TextVAlign::Center) top = (float(out.height) - textH) / 2;
    if (layout.valign == TextVAlign::Bottom) top = float(out.height) - textH;
    float asc = ascender(layout.fontSize);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = 0;
        if (layout.align == TextAlign::Center) x = (float(out.width) - line.width) / 2;
        if (layout.align == TextAlign::Right) x = float(out.width) - line.width;
        // One rounded baseline per line keeps its glyphs level.
        int baseline = int(std::lround(top + asc + lh * float(li)));
        for (uint32_t cp : line.cps) {
            const Glyph& g = impl_->glyph(cp, layout.fontSize);
            // Only the drawing position is rounded; x keeps its fraction, so rounding errors do
            // not add up along the line.
            const int ox = int(std::lround(x)) + g.left;
            const int oy = baseline - g.top;
            // The part of the glyph inside the bitmap.
            const int col0 = std::max(0, -ox), col1 = std::min(g.width, out.width - ox);
            for (int row = std::max(0, -oy); row < g.rows && oy + row < out.height; ++row) {
                const uint8_t* src = g.coverage.data() + size_t(row) * size_t(g.width);
                uint8_t* dst = out.alpha.data() + size_t(oy + row) * size_t(out.width);
                // The larger value wins, so the empty margin of one glyph does not erase a
                // neighbour it overlaps.
                for (int col = col0; col < col1; ++col) dst[ox + col] = std::max(dst[ox + col], src[col]);
            }
            x += g.advance;
        }
    }
    return true;
}

}  // namespace engine
