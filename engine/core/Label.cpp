#include "engine/core/Label.h"

#include "engine/core/DrawList.h"
#include "engine/core/DumpWriter.h"
#include "engine/platform/Log.h"

namespace engine {

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextAlign::Center, TextVAlign::Top);
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize, Size box,
                            TextAlign align, TextVAlign valign) {
    Font* font = Font::get(fontName);
    if (!font) {
        log("font not found: %s", fontName.c_str());
        return nullptr;
    }
    RefPtr<Label> l(new Label());
    l->font_ = font;
    l->fontName_ = fontName;
    l->text_ = text;
    l->layout_.fontSize = fontSize;
    l->layout_.boxWidth = box.width;
    l->layout_.boxHeight = box.height;
    l->layout_.align = align;
    l->layout_.valign = valign;
    l->relayout();
    return l;
}

void Label::relayout() {
    float w = 0, h = 0;
    font_->measure(text_, layout_, w, h);
    setContentSize(Size(w, h));
    bitmapDirty_ = true;
    markDirty();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float size) {
    layout_.fontSize = size;
    relayout();
}

void Label::setDimensions(Size box) {
    layout_.boxWidth = box.width;
    layout_.boxHeight = box.height;
    relayout();
}

void Label::setHorizontalAlignment(TextAlign a) {
    layout_.align = a;
    relayout();
}

void Label::setVerticalAlignment(TextVAlign a) {
    layout_.valign = a;
    relayout();
}

Texture2D* Label::getTexture() {
    if (bitmapDirty_) {
        bitmapDirty_ = false;
        TextBitmap bm;
        if (text_.empty() || !font_->render(text_, layout_, bm) || bm.width == 0 || bm.height == 0) {
            texture_.reset();
        } else if (texture_ && texture_->getFormat() == Texture2D::Format::A8) {
            texture_->updatePixels(bm.width, bm.height, std::move(bm.alpha));
        } else {
            texture_ =
                Texture2D::createWithPixels(Texture2D::Format::A8, bm.width, bm.height, std::move(bm.alpha));
        }
    }
    return texture_.get();
}

void Label::draw(DrawList& list, const AffineTransform& world, const VisitState& state) {
    Texture2D* t = getTexture();
    if (!t) return;
    float w = float(t->getPixelsWide()), h = float(t->getPixelsHigh());
    uint8_t o = displayedOpacity(state);
    Color3B c = displayedColor(state);
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const float us[4] = {0, 1, 0, 1};
    const float vs[4] = {1, 1, 0, 0};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(corners[i]);
        v[i] = Vertex{p.x, p.y, us[i], vs[i], c.r, c.g, c.b, o};
    }
    list.addQuads(t, BlendFunc::alphaNonPremultiplied(), v, 4);
}

void Label::describe(DumpWriter& out) const {
    out.field("text", text_);
    out.field("font", fontName_);
    out.field("fontSize", layout_.fontSize);
}

}  // namespace engine
