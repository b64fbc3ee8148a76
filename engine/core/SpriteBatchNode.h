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
//
// The vertices are kept as one range per child. When only some children changed (moved, re-coloured,
// shown, hidden, re-labelled, their own children changed), only their ranges are made again, where the
// batch was built, and the other ranges are copied as they are: the result is the vertices a whole rebuild
// there gives. A change to the batch's own children, its shape, opacity or colour rebuilds it whole.
class SpriteBatchNode : public Node {
public:
    static RefPtr<SpriteBatchNode> create(const std::string& imageName, size_t capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture2D* texture, size_t capacity = 29);
    const char* kind() const override { return "SpriteBatchNode"; }

    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    // Times the vertices were rebuilt, whole or in part (tests, benchmarks).
    uint64_t getVersion() const { return version_; }
    // Times they were rebuilt whole.
    uint64_t getWholeRebuilds() const { return wholeRebuilds_; }
    size_t getQuadCount() const { return vertices_.size() / 4; }

    void visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state) override;
    void describe(DumpWriter& out) const override;

protected:
    SpriteBatchNode();
    void descendantChanged(Node* throughChild) override;
    void rebuild(const AffineTransform& world, const VisitState& state);
    // Makes the ranges of the changed children again, at the built place.
    void rebuildChanged();
    void collect(std::vector<Vertex>& out, Node* node, const AffineTransform& world, const VisitState& state);

    // The vertices of one child: [first, first + count).
    struct Span {
        Node* child;
        uint32_t first, count;
        uint32_t freshFirst, fresh;  // while rebuilding: where its new vertices are in fresh_, how many
        bool changed;
    };

    RefPtr<Texture2D> texture_;
    BlendFunc blend_;
    std::vector<Vertex> vertices_;
    std::vector<Vertex> spare_;           // the next vertices while a partial rebuild copies from the last
    std::vector<Vertex> fresh_;           // the changed children's new vertices, in order
    std::vector<Span> spans_;             // one per child, in drawing order, as last built
    std::vector<uint32_t> changedSpans_;  // marked since the last rebuild
    bool dirty_ = true;                   // rebuild whole
    bool built_ = false;
    AffineTransform builtWorld_;
    AffineTransform lastWorld_;   // the world transform of the previous frame's visit
    VisitState builtChildState_;  // what the batch handed its children when built
    uint64_t version_ = 0;
    uint64_t wholeRebuilds_ = 0;
    uint64_t cacheKey_ = 0;
};

}  // namespace engine
