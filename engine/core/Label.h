#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/Font.h"

namespace engine {

// Text in a system font ("Arial"). The content size comes from the font's real
// metrics as soon as the text is set: the widest line's advance by the number
// of lines times the line height (ascender - descender), rounded up to whole
// points; with dimensions set, it is the box and lines wrap inside it.
// The text is drawn as an alpha (A8) texture tinted with the label's colour;
// the bitmap is rendered when the label is first drawn after a change.
class Label : public Node {
public:
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize,
                                Size dimensions, TextAlign align = TextAlign::Center,
                                TextVAlign valign = TextVAlign::Top);
    const char* kind() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return layout_.fontSize; }
    void setFontSize(float size);
    void setDimensions(Size box);
    Size getDimensions() const { return Size(layout_.boxWidth, layout_.boxHeight); }
    void setHorizontalAlignment(TextAlign a);
    void setVerticalAlignment(TextVAlign a);
    TextAlign getHorizontalAlignment() const { return layout_.align; }

    // The rendered text (renders it now if needed). Null for empty text.
    Texture2D* getTexture();

    void draw(DrawList& list, const AffineTransform& world, const VisitState& state) override;
    void describe(DumpWriter& out) const override;

protected:
    Label() = default;
    void relayout();

    std::string text_;
    std::string fontName_;
    Font* font_ = nullptr;
    TextLayout layout_;
    RefPtr<Texture2D> texture_;
    bool bitmapDirty_ = true;
};

}  // namespace engine
