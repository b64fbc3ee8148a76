/*
 * Draws stage numbers from one shared texture that holds the ten digits side by side, so a new
 * number needs other quads but no newly rendered text. The atlas is built first and handed to each
 * label at creation. Setting a number updates the text and the content size together, and the
 * quads are worked out from that text when the label is drawn, alone or within a batch that uses
 * the atlas texture. Whatever the atlas cannot show, such as a minus sign, goes through the
 * ordinary Label code, as does a label with no atlas.
 */
#include "menus/StageNumberLabel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/platform/Font.h"
#include "engine/platform/Log.h"

using engine::RefPtr;

// Returns null if the font is missing, a digit fails to render or the texture cannot be made. A
// label accepts a null atlas and then works as a plain Label.
RefPtr<StageDigitAtlas> StageDigitAtlas::create(const std::string& fontName, float fontSize) {
    engine::Font* font = engine::Font::get(fontName);
    if (!font) return nullptr;
    engine::TextLayout layout;
    layout.fontSize = fontSize;
    std::array<engine::TextBitmap, 10> digits;
    int width = 0, height = 0;
    for (int d = 0; d < 10; ++d) {
        if (!font->render(std::string(1, char('0' + d)), layout, digits[size_t(d)])) return nullptr;
        width += digits[size_t(d)].width + 1;  // a clear column between digits
        height = std::max(height, digits[size_t(d)].height);
    }
    if (width <= 0 || height <= 0) return nullptr;
    RefPtr<StageDigitAtlas> atlas(new StageDigitAtlas());
    // Starting from zero keeps the spacing columns and the rows below a shorter digit transparent.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height), 0);
    int x = 0;
    for (int d = 0; d < 10; ++d) {
        const engine::TextBitmap& bm = digits[size_t(d)];
        for (int row = 0; row < bm.height; ++row)
            std::copy_n(bm.alpha.begin() + ptrdiff_t(row) * bm.width, bm.width,
                        pixels.begin() + ptrdiff_t(row) * width + x);
        atlas->left_[size_t(d)] = float(x);
        atlas->width_[size_t(d)] = float(bm.width);
        // The advance says where the next digit starts, the bitmap width how wide this quad is;
        // the two may differ, so both are kept.
        atlas->advance_[size_t(d)] = font->lineWidth(std::string(1, char('0' + d)), fontSize);
        // Must step exactly as the width sum above did, or the copy would run past the strip. With
        // bitmaps 10 wide, digit 3 starts at column 33.
        x += bm.width + 1;
    }
    atlas->height_ = float(height);
    // Used for measuring only: the strip has no picture of the minus sign.
    atlas->minusAdvance_ = font->lineWidth("-", fontSize);
    // What a label of no text measures, for the slot that shows none.
    engine::TextLayout labelLayout;
    labelLayout.fontSize = fontSize;
    labelLayout.align = engine::TextAlign::Center;
    float emptyWidth = 0, emptyHeight = 0;
    font->measure("", labelLayout, emptyWidth, emptyHeight);
    atlas->emptySize_ = engine::Size(emptyWidth, emptyHeight);
    atlas->texture_ =
        engine::Texture2D::createWithPixels(engine::Texture2D::Format::A8, width, height, std::move(pixels));
    if (!atlas->texture_) return nullptr;
    const float tw = float(width), th = float(height);
    for (size_t d = 0; d < 10; ++d) {
        atlas->u0_[d] = atlas->left_[d] / tw;
        atlas->u1_[d] = (atlas->left_[d] + atlas->width_[d]) / tw;
    }
    atlas->vBottom_ = atlas->height_ / th;
    return atlas;
}

RefPtr<StageNumberLabel> StageNumberLabel::create(const std::string& text, const std::string& fontName,
                                                  float fontSize, StageDigitAtlas* atlas) {
    engine::Font* font = engine::Font::get(fontName);
    if (!font) {
        ENGINE_LOG_ERROR("font not found: %s", fontName.c_str());
        return nullptr;
    }
    RefPtr<StageNumberLabel> l(new StageNumberLabel());
    l->font_ = font;
    l->fontName_ = fontName;
    l->text_ = text;
    l->layout_.fontSize = fontSize;
    l->layout_.align = engine::TextAlign::Center;
    l->atlas_ = atlas;
    l->relayout();
    return l;
}

// The empty test is needed because all_of is true for an empty range.
bool StageNumberLabel::isNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void StageNumberLabel::setNumberText(const std::string& text) {
    if (text == text_) return;
    if (atlas_ && text.empty()) {
        text_ = text;
        setContentSize(atlas_->emptySize());
        // This path bypasses setString, so the label's own bitmap no longer matches the text.
        bitmapDirty_ = true;
        markDirty();
        return;
    }
    // A slot below stage 1 (hidden) is labelled with a negative number: it
    // is measured from the atlas too, and would draw as a label does.
    const bool negative = text.size() > 1 && text[0] == '-';
    if (!atlas_ || !isNumber(negative ? text.substr(1) : text)) {
        setString(text);
        return;
    }
    takeNumberText(text.data(), text.size());
}

// Needs an atlas and at least one character, with only digits after an optional minus; nothing is
// checked here. Two digits with an advance of 16.7 give 33.4, so the content is 34 wide.
void StageNumberLabel::takeNumberText(const char* text, size_t length) {
    // The size a label measures: the advances rounded up, one line high.
    const bool negative = text[0] == '-';
    float width = negative ? atlas_->minusAdvance() : 0;
    for (size_t i = negative ? 1 : 0; i < length; ++i) width += atlas_->advance(text[i] - '0');
    text_.assign(text, length);
    setContentSize(engine::Size(std::ceil(width), atlas_->height()));
    bitmapDirty_ = true;
    markDirty();
}

void StageNumberLabel::setNumber(int n) {
    // Decimal digits from the right, then the sign.
    char buffer[16];
    char* end = buffer + sizeof buffer;
    char* text = end;
    // Negating as unsigned also works for the lowest int, whose positive value does not fit an
    // int.
    unsigned magnitude = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        *--text = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *--text = '-';
    const ptrdiff_t length = end - text;
    // Compares in place, so an unchanged number builds no string and marks nothing dirty.
    if (text_.size() == size_t(length) && text_.compare(0, text_.size(), text, size_t(length)) == 0) return;
    if (!atlas_) {
        setString(std::string(text, size_t(length)));
        return;
    }
    takeNumberText(text, size_t(length));
}

// Adds four vertices per digit, so "12" adds eight. On false, out is untouched and the caller can
// fall back to another way of drawing.
bool StageNumberLabel::appendDigitQuads(std::vector<engine::Vertex>& out,
                                        const engine::AffineTransform& world, uint8_t opacity,
                                        engine::Color3B color) const {
    if (!atlas_ || !isNumber(text_)) return false;
    const float h = atlas_->height();
    const float vBottom = atlas_->vBottom();
    const size_t first = out.size();
    out.resize(first + text_.size() * 4);
    // Taken after the resize, which may move the vector's storage.
    engine::Vertex* v = out.data() + first;
    // The digits start at the left of the content box, as a label's bitmap
    // does; each corner goes through AffineTransform::apply.
    float x = 0;
    for (char ch : text_) {
        const int d = ch - '0';
        const float w = atlas_->width(d);
        const float u0 = atlas_->u0(d), u1 = atlas_->u1(d);
        const engine::Vec2 p0 = world.apply({x, 0}), p1 = world.apply({x + w, 0}), p2 = world.apply({x, h}),
                           p3 = world.apply({x + w, h});
        // Corners run bottom left, bottom right, top left, top right. The strip's first row is the
        // top of the digits, so y = 0 pairs with vBottom and y = h with 0.
        v[0] = engine::Vertex{p0.x, p0.y, u0, vBottom, color.r, color.g, color.b, opacity};
        v[1] = engine::Vertex{p1.x, p1.y, u1, vBottom, color.r, color.g, color.b, opacity};
        v[2] = engine::Vertex{p2.x, p2.y, u0, 0, color.r, color.g, color.b, opacity};
        v[3] = engine::Vertex{p3.x, p3.y, u1, 0, color.r, color.g, color.b, opacity};
        v += 4;
        x += atlas_->advance(d);
    }
    return true;
}

// Quads are only valid with the texture their coordinates refer to, so a batch with any other
// texture gets false and no vertices.
bool StageNumberLabel::appendBatchQuads(std::vector<engine::Vertex>& out, const engine::Texture2D* texture,
                                        const engine::AffineTransform& world, uint8_t opacity,
                                        engine::Color3B color) const {
    return atlas_ && texture == atlas_->texture() && appendDigitQuads(out, world, opacity, color);
}

void StageNumberLabel::draw(engine::DrawList& list, const engine::AffineTransform& world,
                            const engine::VisitState& state) {
    std::vector<engine::Vertex> v;
    v.reserve(text_.size() * 4);
    if (!appendDigitQuads(v, world, displayedOpacity(state), displayedColor(state))) {
        Label::draw(list, world, state);
        return;
    }
    // The vertex colours are not multiplied by the opacity, hence the non-premultiplied blend.
    list.addQuads(atlas_->texture(), engine::BlendFunc::alphaNonPremultiplied(), v.data(),
                  uint32_t(v.size()));
}
