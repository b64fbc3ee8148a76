#pragma once

#include <string>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"

namespace engine {

// One texture, many sprites, one draw call. Children are sprites of the
// batch's texture, or other nodes that hand it quads of that texture
// (Node::appendBatchQuads); nothing else of them is drawn. The batch keeps its vertices between frames and
// rebuilds them only when a sprite in it (or the batch itself) changed; the draw command carries a cache key
// and version so the renderer can keep its upload. When only the batch's place in the world moves (an
// ancestor slides it), the vertices stay as built and the command carries the move as its offset; the first
// frame the batch stands still again away from where it was built, it rebuilds there, so a batch at rest
// draws the vertices its sprites give.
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
    void describe(DumpWriter& out) const override;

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
    AffineTransform lastWorld_;  // the world transform of the previous frame's visit
    uint8_t builtOpacity_ = 255;
    Color3B builtColor_;
    uint64_t version_ = 0;
    uint64_t cacheKey_ = 0;
};

}  // namespace engine
