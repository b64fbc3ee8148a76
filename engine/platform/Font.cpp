#include "engine/platform/Font.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include FT_FREETYPE_H

#include "engine/platform/FontLookup.h"

namespace engine {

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
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

struct FontSystem {
    FT_Library ft = nullptr;
    std::map<std::string, FT_Face> faces;  // by file path
    std::map<std::string, std::unique_ptr<Font>> fonts;

    FontSystem() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    FT_Face face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (!ft || FT_New_Face(ft, path.c_str(), 0, &f) != 0) f = nullptr;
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
        if (FT_Get_Char_Index(main, cp) != 0) return main;
        auto it = fallback.find(cp);
        if (it != fallback.end()) return it->second;
        FT_Face f = main;
        std::string path = fonts().fallbackFor(cp);
        if (!path.empty()) {
            FT_Face cand = fonts().face(path);
            if (cand && FT_Get_Char_Index(cand, cp) != 0) f = cand;
        }
        fallback[cp] = f;
        return f;
    }
    static void setSize(FT_Face f, float size) {
        FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
    }
    float advance(uint32_t cp, float size) const {
        FT_Face f = faceFor(cp);
        setSize(f, size);
        if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT) != 0) return 0;
        return float(f->glyph->advance.x) / 64.0f;
    }
};

Font::~Font() {
    delete impl_;
}

Font* Font::get(const std::string& family) {
    FontSystem& sys = fonts();
    auto it = sys.fonts.find(family);
    if (it != sys.fonts.end()) return it->second.get();
    std::string path = sys.match(family);
    FT_Face face = path.empty() ? nullptr : sys.face(path);
    if (!face) {
        sys.fonts[family] = nullptr;
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->family_ = family;
    font->path_ = path;
    font->impl_ = new Impl();
    font->impl_->main = face;
    Font* raw = font.get();
    sys.fonts[family] = std::move(font);
    return raw;
}

float Font::ascender(float size) const {
    FT_Face f = impl_->main;
    return float(f->ascender) * size / float(f->units_per_EM);
}

float Font::lineHeight(float size) const {
    FT_Face f = impl_->main;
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
    std::vector<Line> lines(1);
    float max = layout.boxWidth;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        float adv = impl.advance(cp, layout.fontSize);
        Line& cur = lines.back();
        if (max > 0 && cur.width + adv > max && !cur.cps.empty() && cp != ' ') {
            // Break at the last space of the line, else before this character.
            auto sp = std::find(cur.cps.rbegin(), cur.cps.rend(), uint32_t(' '));
            Line next;
            if (sp != cur.cps.rend()) {
                size_t cut = size_t(cur.cps.rend() - sp);  // index after the space
                next.cps.assign(cur.cps.begin() + long(cut), cur.cps.end());
                cur.cps.resize(cut - 1);
            }
            cur.width = 0;
            for (uint32_t c : cur.cps) cur.width += impl.advance(c, layout.fontSize);
            for (uint32_t c : next.cps) next.width += impl.advance(c, layout.fontSize);
            lines.push_back(std::move(next));
        }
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
    if (layout.valign == TextVAlign::Center) top = (float(out.height) - textH) / 2;
    if (layout.valign == TextVAlign::Bottom) top = float(out.height) - textH;
    float asc = ascender(layout.fontSize);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = 0;
        if (layout.align == TextAlign::Center) x = (float(out.width) - line.width) / 2;
        if (layout.align == TextAlign::Right) x = float(out.width) - line.width;
        int baseline = int(std::lround(top + asc + lh * float(li)));
        for (uint32_t cp : line.cps) {
            FT_Face f = impl_->faceFor(cp);
            Impl::setSize(f, layout.fontSize);
            if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = f->glyph;
            const FT_Bitmap& bm = g->bitmap;
            int ox = int(std::lround(x)) + g->bitmap_left;
            int oy = baseline - g->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                int y = oy + int(row);
                if (y < 0 || y >= out.height) continue;
                for (unsigned col = 0; col < bm.width; ++col) {
                    int xx = ox + int(col);
                    if (xx < 0 || xx >= out.width) continue;
                    uint8_t v = bm.buffer[long(row) * bm.pitch + long(col)];
                    uint8_t& dst = out.alpha[size_t(y) * size_t(out.width) + size_t(xx)];
                    dst = std::max(dst, v);
                }
            }
            x += float(g->advance.x) / 64.0f;
        }
    }
    return true;
}

}  // namespace engine
