#pragma once

#include <string>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/Texture2D.h"

namespace engine {

// A textured rectangle: a picture, a rectangle of a texture, or a sprite frame.
// Its content size is the rectangle's size in points (1 pixel = 1 point).
// The factories return null when the picture is missing.
class Sprite : public Node {
public:
    static RefPtr<Sprite> create();  // no texture: draws nothing until given one
    static RefPtr<Sprite> create(const std::string& imageName);
    static RefPtr<Sprite> create(const std::string& imageName, Rect rect);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture, Rect rect);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);

    const char* kind() const override { return "Sprite"; }

    // Shows the whole texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // The rectangle of the texture shown (pixels, origin top left); sets the content size.
    void setTextureRect(Rect rect);
    Rect getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);
    // The frame shown now (a new frame object for the current texture and rectangle).
    RefPtr<SpriteFrame> getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // The resource name of the texture ("" when it is not from a file).
    std::string getImageName() const;

    void setFlipX(bool f);
    void setFlipY(bool f);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setBlendFunc(BlendFunc b) {
        blend_ = b;
        markDirty();
    }
    BlendFunc getBlendFunc() const { return blend_; }
    // Channels this sprite writes (e.g. alpha only, into a render texture).
    void setColorMask(ColorMask m) { mask_ = m; }
    ColorMask getColorMask() const { return mask_; }

    // Adds this sprite's quad (4 vertices) in world space; nothing for an empty frame.
    void appendQuad(std::vector<Vertex>& out, const AffineTransform& world, uint8_t opacity,
                    Color3B color) const;
    // The same quad into out[0..3]; false (nothing written) for an empty frame.
    bool writeQuad(Vertex* out, const AffineTransform& world, uint8_t opacity, Color3B color) const;
    bool hasContent() const;
    // Its quad, when the batch's texture is its own.
    bool appendBatchQuads(std::vector<Vertex>& out, const Texture2D* texture, const AffineTransform& world,
                          uint8_t opacity, Color3B color) const override;

    void draw(DrawList& list, const AffineTransform& world, const VisitState& state) override;
    void describe(DumpWriter& out) const override;

protected:
    Sprite();
    ~Sprite() override;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool empty_ = true;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    ColorMask mask_;
};

}  // namespace engine
