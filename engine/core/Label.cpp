/*
 * Turns a string into a tinted textured quad in two stages. Changes to text or layout go through
 * relayout(), which measures at once so that the content size is right but only marks the bitmap
 * as stale. getTexture(), which draw() calls, then fetches the bitmap from a cache shared by the
 * labels, so several changes before a draw cost at most one rendering. Colour and opacity are
 * applied to the vertices in draw() and therefore play no part in the cache key.
 */
#include "engine/core/Label.h"

#include <list>
#include <map>
#include <tuple>

#include "engine/core/DrawList.h"
#include "engine/core/DumpWriter.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// The text pictures of labels, shared by every label that shows the same text
// in the same font, size and box: an outline (copies of a label behind it) or
// a clock going back to a reading it showed before costs no rendering, and
// the labels of one picture drawn one after another are one draw call. The
// most recently used pictures are kept; a label keeps its own alive.
class TextPictures {
public:
    static TextPictures& get() {
        // Allocated once and never deleted, so no static destructor releases textures while the
        // program exits.
        static TextPictures* p = new TextPictures();
        return *p;
    }

    RefPtr<Texture2D> picture(Font* font, const std::string& text, const TextLayout& layout) {
        const Key key{font,
                      text,
                      layout.fontSize,
                      layout.boxWidth,
                      layout.boxHeight,
                      int(layout.align),
                      int(layout.valign)};
        auto it = index_.find(key);
        if (it != index_.end()) {
            // Splicing relinks the list node without moving it, so the iterator stored in index_
            // stays valid.
            order_.splice(order_.begin(), order_, it->second);  // most recently used first
            return it->second->second;
        }
        TextBitmap bm;
        RefPtr<Texture2D> texture;
        // Empty text or a failed rendering leaves the texture null. That null is cached like a
        // picture, at 0 bytes, so the attempt is not repeated while the entry is kept.
        if (!text.empty() && font->render(text, layout, bm) && bm.width > 0 && bm.height > 0)
            texture =
                Texture2D::createWithPixels(Texture2D::Format::A8, bm.width, bm.height, std::move(bm.alpha));
        order_.emplace_front(key, texture);
        index_[key] = order_.begin();
        bytes_ += bytesOf(texture.get());
        // Drops the least recently used entries until both limits hold. The newest always stays: a
        // 5 MB picture pushes out all the others, yet remains until a later one is added.
        while (order_.size() > 1 && (order_.size() > kKept || bytes_ > kKeptBytes)) {
            bytes_ -= bytesOf(order_.back().second.get());
            // The index entry must go before the list node, because the key passed to erase()
            // lives in that node.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return texture;
    }

private:
    // At most this many pictures and bytes of pixels are kept for later.
    static constexpr size_t kKept = 256;
    static constexpr size_t kKeptBytes = size_t(4) << 20;
    static size_t bytesOf(const Texture2D* t) { return t ? t->getPixels().size() : 0; }
    struct Key {
        Font* font;
        std::string text;
        float size, boxWidth, boxHeight;
        int align, valign;
        // Every field has to take part in the comparison; if one were left out, a label could get
        // a picture made for different settings.
        bool operator<(const Key& o) const {
            return std::tie(font, text, size, boxWidth, boxHeight, align, valign) <
                   std::tie(o.font, o.text, o.size, o.boxWidth, o.boxHeight, o.align, o.valign);
        }
    };
    using Entry = std::pair<Key, RefPtr<Texture2D>>;
    std::list<Entry> order_;
    std::map<Key, std::list<Entry>::iterator> index_;
    size_t bytes_ = 0;
};

}  // namespace

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextAlign::Center, TextVAlign::Top);
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize, Size box,
                            TextAlign align, TextVAlign valign) {
    Font* font = Font::get(fontName);
    // relayout() uses font_ without a check, so no label may be built without a font.
    if (!font) {
        ENGINE_LOG_ERROR("font not found: %s", fontName.c_str());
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
    // Setting the same text again keeps the current bitmap and skips the measuring.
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
        // Cleared before the fetch and whatever its result, so a label without a picture does not
        // ask again on each draw.
        bitmapDirty_ = false;
        texture_ = TextPictures::get().picture(font_, text_, layout_);
    }
    return texture_.get();
}

void Label::draw(DrawList& list, const AffineTransform& world, const VisitState& state) {
    Texture2D* t = getTexture();
    if (!t) return;
    // The quad takes its size from the bitmap, not the content size, with one pixel to one unit of
    // the node's space.
    float w = float(t->getPixelsWide()), h = float(t->getPixelsHigh());
    uint8_t o = displayedOpacity(state);
    Color3B c = displayedColor(state);
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const float us[4] = {0, 1, 0, 1};
    // v runs against y: corner (0, 0) samples v = 1 and corner (0, h) samples v = 0.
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
