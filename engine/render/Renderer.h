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
};

// Turns the director's draw list into pictures. Attach one with
// Director::setFrameConsumer; it gets every frame through render().
class Renderer : public FrameConsumer {
public:
    virtual void render(const DrawList& frame) = 0;
    void consumeFrame(const DrawList& frame) override { render(frame); }
    const RenderStats& stats() const { return stats_; }

protected:
    RenderStats stats_;
};

}  // namespace engine
