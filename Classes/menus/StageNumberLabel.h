#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/DrawList.h"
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
    // Its texture coordinates across: left / texture width, right likewise.
    float u0(int d) const { return u0_[size_t(d)]; }
    float u1(int d) const { return u1_[size_t(d)]; }
    // The bottom texture coordinate of every digit (height / texture height).
    float vBottom() const { return vBottom_; }
    float advance(int d) const { return advance_[size_t(d)]; }
    float height() const { return height_; }
    // How far a minus sign advances (the atlas has no picture of it).
    float minusAdvance() const { return minusAdvance_; }
    // The content size of a label of no text in this font and size.
    engine::Size emptySize() const { return emptySize_; }

private:
    StageDigitAtlas() = default;
    engine::RefPtr<engine::Texture2D> texture_;
    std::array<float, 10> left_{}, width_{}, advance_{}, u0_{}, u1_{};
    float height_ = 0, minusAdvance_ = 0, vBottom_ = 0;
    engine::Size emptySize_;
};

// A label of a stage number ("Arial" 30 like any label, same text, size and
// colour) that draws its digits from the list's shared atlas, so that all
// the numbers of a list go to the renderer as one draw call and re-labelling
// a slot renders no bitmap. Text that is not all digits draws as a label does.
// In a sprite batch of the atlas's texture its digits are part of the batch
// (text that is not all digits then draws nothing).
class StageNumberLabel : public engine::Label {
public:
    static engine::RefPtr<StageNumberLabel> create(const std::string& text, const std::string& fontName,
                                                   float fontSize, StageDigitAtlas* atlas);

    // Sets the text; a number (and no text) is measured from the atlas (no
    // font work), so re-labelling the window stays cheap. Other text goes
    // through setString.
    void setNumberText(const std::string& text);
    // The same for the decimal text of n, without building a string when the
    // label already shows it.
    void setNumber(int n);

    void draw(engine::DrawList& list, const engine::AffineTransform& world,
              const engine::VisitState& state) override;
    bool appendBatchQuads(std::vector<engine::Vertex>& out, const engine::Texture2D* texture,
                          const engine::AffineTransform& world, uint8_t opacity,
                          engine::Color3B color) const override;

private:
    StageNumberLabel() = default;
    static bool isNumber(const std::string& text);
    // Takes text that is a number, or a minus and a number, measured from the atlas.
    void takeNumberText(const char* text, size_t length);
    // The digits' quads in world space; false (nothing added) when the text
    // is not a number or there is no atlas.
    bool appendDigitQuads(std::vector<engine::Vertex>& out, const engine::AffineTransform& world,
                          uint8_t opacity, engine::Color3B color) const;
    engine::RefPtr<StageDigitAtlas> atlas_;
};
