#include "menus/StageNumberLabel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/platform/Font.h"
#include "engine/platform/Log.h"

using engine::RefPtr;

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
    std::vector<uint8_t> pixels(size_t(width) * size_t(height), 0);
    int x = 0;
    for (int d = 0; d < 10; ++d) {
        const engine::TextBitmap& bm = digits[size_t(d)];
        for (int row = 0; row < bm.height; ++row)
            std::copy_n(bm.alpha.begin() + ptrdiff_t(row) * bm.width, bm.width,
                        pixels.begin() + ptrdiff_t(row) * width + x);
        atlas->left_[size_t(d)] = float(x);
        atlas->width_[size_t(d)] = float(bm.width);
        atlas->advance_[size_t(d)] = font->lineWidth(std::string(1, char('0' + d)), fontSize);
        x += bm.width + 1;
    }
    atlas->height_ = float(height);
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

bool StageNumberLabel::isNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void StageNumberLabel::setNumberText(const std::string& text) {
    if (text == text_) return;
    if (atlas_ && text.empty()) {
        text_ = text;
        setContentSize(atlas_->emptySize());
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
    // The size a label measures: the advances rounded up, one line high.
    float width = negative ? atlas_->minusAdvance() : 0;
    for (char ch : text)
        if (ch != '-') width += atlas_->advance(ch - '0');
    text_ = text;
    setContentSize(engine::Size(std::ceil(width), atlas_->height()));
    bitmapDirty_ = true;
    markDirty();
}

bool StageNumberLabel::appendDigitQuads(std::vector<engine::Vertex>& out,
                                        const engine::AffineTransform& world, uint8_t opacity,
                                        engine::Color3B color) const {
    if (!atlas_ || !isNumber(text_)) return false;
    const engine::Texture2D* t = atlas_->texture();
    const float tw = float(t->getPixelsWide()), th = float(t->getPixelsHigh());
    const float h = atlas_->height();
    const float vBottom = h / th;
    const size_t first = out.size();
    out.resize(first + text_.size() * 4);
    engine::Vertex* v = out.data() + first;
    // The digits start at the left of the content box, as a label's bitmap does.
    float x = 0;
    for (char ch : text_) {
        const int d = ch - '0';
        const float w = atlas_->width(d);
        const float u0 = atlas_->left(d) / tw, u1 = (atlas_->left(d) + w) / tw;
        const engine::Vec2 corners[4] = {{x, 0}, {x + w, 0}, {x, h}, {x + w, h}};
        const float us[4] = {u0, u1, u0, u1};
        const float vs[4] = {vBottom, vBottom, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const engine::Vec2 p = world.apply(corners[i]);
            *v++ = engine::Vertex{p.x, p.y, us[i], vs[i], color.r, color.g, color.b, opacity};
        }
        x += atlas_->advance(d);
    }
    return true;
}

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
    list.addQuads(atlas_->texture(), engine::BlendFunc::alphaNonPremultiplied(), v.data(),
                  uint32_t(v.size()));
}
