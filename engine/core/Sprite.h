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

    void setBlendFunc(BlendFunc b) { blend_ = b; markDirty(); }
    BlendFunc getBlendFunc() const { return blend_; }
    // Channels this sprite writes (e.g. alpha only, into a render texture).
    void setColorMask(ColorMask m) { mask_ = m; }
    ColorMask getColorMask() const { return mask_; }

    // Adds this sprite's quad (4 vertices) in world space; nothing for an empty frame.
    void appendQuad(std::vector<Vertex>& out, const AffineTransform& world, uint8_t opacity, Color3B color) const;
    bool hasContent() const;

    void draw(DrawList& list, const AffineTransform& world, const VisitState& state) override;
    void describe(Json::Value& out) const override;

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

// One texture, many sprites, one draw call. Children must be sprites of the
// batch's texture. The batch keeps its vertices between frames and rebuilds
// them only when a sprite in it (or the batch itself) changed; the draw
// command carries a cache key and version so the renderer can keep its upload.
class SpriteBatchNode : public Node {
public:
    static RefPtr<SpriteBatchNode> create(const std::string& imageName, size_t capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture2D* texture, size_t capacity = 29);
    const char* kind() const override { return "SpriteBatchNode"; }

    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    // Times the vertices were rebuilt (tests, benchmarks).
    uint64_t getVersion() const { return version_; }
    size_t getQuadCount() const { return vertices_.size() / 4; }

    void visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state) override;
    void describe(Json::Value& out) const override;

protected:
    SpriteBatchNode();
    void descendantChanged() override { dirty_ = true; }
    void rebuild(const AffineTransform& world, const VisitState& state);
    void collect(Node* node, const AffineTransform& world, const VisitState& state);

    RefPtr<Texture2D> texture_;
    BlendFunc blend_;
    std::vector<Vertex> vertices_;
    bool dirty_ = true;
    bool built_ = false;
    AffineTransform builtWorld_;
    uint8_t builtOpacity_ = 255;
    Color3B builtColor_;
    uint64_t version_ = 0;
    uint64_t cacheKey_ = 0;
};

}  // namespace engine
