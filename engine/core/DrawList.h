#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Texture2D.h"

namespace engine {

// One vertex as the renderer receives it. Positions are design points in world
// space (for a render-texture pass: points of the target, origin bottom left).
// u, v in 0..1 with v = 0 at the texture's top row. The colour is the node's
// tint and displayed opacity, straight alpha (not premultiplied): a pixel is
// texel * colour / 255, blended with the command's blend function.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// One entry of the frame's draw list.
//
// - Quads: vertices come in groups of 4 per quad, in the order bottom-left,
//   bottom-right, top-left, top-right (two triangles 0-1-2 and 3-2-1). A sprite
//   batch is one Quads command holding all its sprites.
// - TriangleStrip: vertices form one strip (motion streaks).
// - BeginTarget / ClearTarget / EndTarget: a render-texture pass. Commands
//   between Begin and End draw into `target` instead of the screen.
//
// Textures are named by id (Texture2D::getId()); the list's `textures` holds
// the texture behind every id its commands name.
//
// A command with a non-zero `cacheKey` comes from content that keeps its
// vertices between frames (a sprite batch); `cacheVersion` changes exactly when
// those vertices change, so a renderer may keep its vertex buffer while the
// (cacheKey, cacheVersion) pair stays the same. While such content moves
// without changing shape, it keeps the vertices of where they were built and
// the command carries the move as `offset`: every vertex is drawn at
// (x + offset.x, y + offset.y). The offset is zero on every other command.
struct DrawCommand {
    enum class Type : uint8_t { Quads, TriangleStrip, BeginTarget, ClearTarget, EndTarget };
    Type type = Type::Quads;
    TextureId texture = 0;  // 0: untextured (white)
    BlendFunc blend;
    ColorMask colorMask;
    uint32_t firstVertex = 0;  // into DrawList::vertices, unless `external` is set
    uint32_t vertexCount = 0;
    const Vertex* external = nullptr;  // vertices owned by the node (valid for this frame)
    uint64_t cacheKey = 0;
    uint64_t cacheVersion = 0;
    Vec2 offset;           // cached quads: the move from where the vertices were built
    TextureId target = 0;  // render-texture passes
    Color4F clearColor;    // ClearTarget
};

// What a frame draws, in order. Built by the director each frame; valid until
// the next frame starts. Nodes that keep their vertices (batches) hand them in
// by pointer, the rest are copied into `vertices`.
class DrawList {
public:
    std::vector<DrawCommand> commands;
    std::vector<Vertex> vertices;
    // Every texture the commands name (draws and render targets), each once,
    // in the order of first use. Read-only for renderers; alive for the frame.
    std::vector<const Texture2D*> textures;

    // Screen set-up of the frame: the design area and where it goes in the window.
    Size designSize;
    Rect viewportPixels;
    Size framePixels;

    void clear() {
        commands.clear();
        vertices.clear();
        textures.clear();
    }
    const Vertex* verticesOf(const DrawCommand& c) const {
        return c.external ? c.external : vertices.data() + c.firstVertex;
    }
    // The texture behind an id of this list's commands; null for 0 or an id it does not name.
    const Texture2D* textureById(TextureId id) const;

    // Appends quads copied from `v` (count a multiple of 4); merges with the
    // previous command when texture, blend and mask match and neither is cached.
    void addQuads(const Texture2D* texture, BlendFunc blend, const Vertex* v, uint32_t count);
    void addStrip(const Texture2D* texture, BlendFunc blend, const Vertex* v, uint32_t count);
    void addCachedQuads(const Texture2D* texture, BlendFunc blend, const Vertex* v, uint32_t count,
                        uint64_t cacheKey, uint64_t cacheVersion, Vec2 offset = Vec2());
    void beginTarget(const Texture2D* target);
    void clearTarget(const Texture2D* target, Color4F color);
    void endTarget(const Texture2D* target);
    void append(const DrawList& other);

    // Colour mask applied to the draws added while it is set (render-texture
    // visits that write alpha only).
    ColorMask currentMask = ColorMask::all();

private:
    // The id of `texture` (0 for null), listed in `textures` if it is new.
    TextureId use(const Texture2D* texture);
};

// Whatever consumes the director's frames (a renderer). Defined here so the
// tree does not depend on the renderers.
class FrameConsumer {
public:
    virtual ~FrameConsumer() = default;
    virtual void consumeFrame(const DrawList& frame) = 0;
};

}  // namespace engine
