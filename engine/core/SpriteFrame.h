#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Texture2D.h"

namespace engine {

// A rectangle of a texture (in pixels, origin at the texture's top left, as
// picture editors show it). A frame without a texture, or with an empty
// rectangle, shows nothing (an "empty frame" ending an animation).
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(Texture2D* texture, Rect rect);
    // The rectangle of a picture file; null when the picture is missing.
    static RefPtr<SpriteFrame> create(const std::string& imageName, Rect rect);
    // The whole picture.
    static RefPtr<SpriteFrame> create(const std::string& imageName);
    static RefPtr<SpriteFrame> createEmpty(Size size = Size());

    Texture2D* getTexture() const { return texture_.get(); }
    Rect getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }
    bool isEmpty() const { return !texture_ || rect_.size.width <= 0 || rect_.size.height <= 0; }

protected:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
};

}  // namespace engine
