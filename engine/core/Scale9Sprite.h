#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Texture2D.h"

namespace engine {

// A stretchable frame: the rectangle `rect` of a picture cut in nine by the
// inner rectangle `capInsets` (relative to `rect`, in pixels, origin top left).
// Corners keep their size, edges stretch along one axis, the centre along
// both, to fill the content size (the preferred size).
class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> create(const std::string& imageName, Rect rect, Rect capInsets);
    const char* kind() const override { return "Scale9Sprite"; }

    void setPreferredSize(Size s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    Rect getCapInsets() const { return insets_; }
    Texture2D* getTexture() const { return texture_.get(); }
    std::string getImageName() const { return texture_ ? texture_->getName() : ""; }

    void draw(DrawList& list, const AffineTransform& world, const VisitState& state) override;
    void describe(DumpWriter& out) const override;

protected:
    Scale9Sprite() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    Rect insets_;
};

}  // namespace engine
