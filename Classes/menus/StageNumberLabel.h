#pragma once

#include <array>
#include <string>

#include "engine/core/Label.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"

// The ten digits of one font and size rendered once into one texture, shared
// by every stage number of a list.
class StageDigitAtlas : public engine::Ref {
public:
    // Null when the font is missing or renders nothing.
    static engine::RefPtr<StageDigitAtlas> create(const std::string& fontName, float fontSize);

    engine::Texture2D* texture() const { return texture_.get(); }
    // Where digit d lies in the texture (pixels) and how far it advances.
    float left(int d) const { return left_[size_t(d)]; }
    float width(int d) const { return width_[size_t(d)]; }
    float advance(int d) const { return advance_[size_t(d)]; }
    float height() const { return height_; }

private:
    StageDigitAtlas() = default;
    engine::RefPtr<engine::Texture2D> texture_;
    std::array<float, 10> left_{}, width_{}, advance_{};
    float height_ = 0;
};

// A label of a stage number ("Arial" 30 like any label, same text, size and
// colour) that draws its digits from the list's shared atlas, so that all
// the numbers of a list go to the renderer as one draw call and re-labelling
// a slot renders no bitmap. Text that is not all digits draws as a label does.
class StageNumberLabel : public engine::Label {
public:
    static engine::RefPtr<StageNumberLabel> create(const std::string& text, const std::string& fontName,
                                                   float fontSize, StageDigitAtlas* atlas);

    // Sets the text; a number is measured from the atlas (no font work), so
    // re-labelling the window stays cheap. Other text goes through setString.
    void setNumberText(const std::string& text);

    void draw(engine::DrawList& list, const engine::AffineTransform& world,
              const engine::VisitState& state) override;

private:
    StageNumberLabel() = default;
    static bool isNumber(const std::string& text);
    engine::RefPtr<StageDigitAtlas> atlas_;
};
