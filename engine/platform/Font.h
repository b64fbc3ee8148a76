#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// How a text is laid out: size in points (1 point = 1 pixel of the bitmap),
// an optional box (width 0: as wide as the text; with a width, lines wrap at
// spaces, or between characters for text without spaces), alignment in the box.
struct TextLayout {
    float fontSize = 12;
    float boxWidth = 0;
    float boxHeight = 0;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
};

// A text rendered as coverage: one byte per pixel, rows top to bottom.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

// A system font found by family name through the platform's font look-up
// (FontLookup.h: fontconfig on Linux, where "Arial" resolves to a
// metric-compatible font such as Liberation Sans), drawn with FreeType.
// Characters the font lacks (Korean, Japanese, ...) come from a fallback font
// that the look-up picks for them. Engine thread only.
class Font {
public:
    // The font of a family; null when the platform finds no usable font at all.
    static Font* get(const std::string& family);

    const std::string& family() const { return family_; }
    // File of the main face (for logs and tests).
    const std::string& filePath() const { return path_; }

    // Height of one line and the distance from a line's top to its baseline.
    float lineHeight(float fontSize) const;
    float ascender(float fontSize) const;
    // Width of one line of text (no wrapping).
    float lineWidth(const std::string& utf8, float fontSize) const;
    // Size of the laid-out text: the widest line by the number of lines
    // (rounded up to whole pixels); the box when one is given. Empty text: 0 x 0.
    void measure(const std::string& utf8, const TextLayout& layout, float& width, float& height) const;
    // Draws the text into a bitmap of the measured size.
    bool render(const std::string& utf8, const TextLayout& layout, TextBitmap& out) const;

    // Glyphs asked of FreeType so far, in all fonts. Each glyph of a face at a
    // size is loaded once and kept (tests, benchmarks).
    static uint64_t glyphsLoaded();

    struct Impl;
    ~Font();

private:
    Font() = default;
    std::string family_;
    std::string path_;
    Impl* impl_ = nullptr;
};

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
