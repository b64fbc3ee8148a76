#pragma once

#include <cstdint>

#include "engine/core/DrawList.h"

namespace engine {

// Figures of the last rendered frame.
struct RenderStats {
    uint32_t drawCalls = 0;       // one per Quads / TriangleStrip command
    uint32_t vertices = 0;        // vertices handed to those draws
    uint32_t targetPasses = 0;    // render-texture passes
    uint32_t uploadsSkipped = 0;  // cached (batch) commands whose vertices were unchanged
    uint32_t picturesTaken = 0;   // pictures whose pixels were taken for an upload
};

// Turns the director's draw list into pictures. Attach one with
// Director::setFrameConsumer; it gets every frame through render().
//
// What a renderer does with a DrawList:
// - Screen: clear the window, then draw into frame.viewportPixels (origin
//   bottom left) with a projection mapping design points (0..designSize) onto
//   it; the rest of the window stays black (letter-box bars).
// - Commands in order. Quads: 4 vertices per quad (bottom-left, bottom-right,
//   top-left, top-right), triangles 0-1-2 and 3-2-1. TriangleStrip: as given.
//   Each draw uses the command's texture (id 0, or a texture with no pixels:
//   plain white), blend function and colour mask. Colours are straight alpha:
//   fragment = texel * colour.
// - Textures: commands name them by TextureId; frame.textures holds the
//   Texture2D behind each id (RGBA8 pictures, A8 text to treat as white with
//   that alpha, render targets). The renderer keeps its GPU objects in a map
//   of its own by id, uploads again when getVersion() differs from the
//   version it uploaded, and frees them when the id comes off
//   TextureCache::takeReleasedTextures() (open the list with
//   TextureCache::openReleaseList() while the renderer lives). Nothing is
//   written into the textures.
// - BeginTarget ... EndTarget: draw into the render target `target` (its own
//   size, points = pixels, origin bottom left); ClearTarget clears it to
//   clearColor with all channels writable. Sampling a render target later
//   must show it upright like any picture (v = 0 at its top row).
// - A command with a cacheKey may reuse the vertex buffer it uploaded for the
//   same key while cacheVersion is unchanged.
class Renderer : public FrameConsumer {
public:
    virtual void render(const DrawList& frame) = 0;
    void consumeFrame(const DrawList& frame) override { render(frame); }
    const RenderStats& stats() const { return stats_; }

protected:
    RenderStats stats_;
};

}  // namespace engine
