#pragma once

#include "engine/platform/Image.h"

namespace engine {

// Where the OpenGL ES 2 renderer draws: a window or an off-screen buffer.
// Exactly one context belongs to a surface; makeCurrent() binds both to the
// calling thread.
class GlSurface {
public:
    virtual ~GlSurface() = default;

    virtual bool makeCurrent() = 0;
    // Shows the finished frame (swaps buffers; nothing to show off screen).
    virtual void present() = 0;
    // Size of the default framebuffer in pixels (a window's may change on resize).
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;

    // Reads the default framebuffer of the current context back as RGBA, rows
    // top to bottom. Call after drawing and before present(); the surface must
    // be current. Any framebuffer object the renderer has bound stays bound.
    bool readPixels(Image& out) const;
};

}  // namespace engine
