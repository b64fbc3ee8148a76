#pragma once

#include <memory>

#include "engine/render/gl/GlSurface.h"

namespace engine {

// An off-screen surface: an EGL pbuffer of a fixed size with an OpenGL ES 2
// context, on Mesa's surfaceless platform (no X server or display needed).
// Used by the headless runner and by tests. Several may exist at once; they
// share one EGL display, initialised on first use for the life of the process.
class HeadlessSurface : public GlSurface {
public:
    // Null, with a log line, when EGL or the GL ES 2 context is unavailable.
    static std::unique_ptr<HeadlessSurface> create(int widthPixels, int heightPixels);
    ~HeadlessSurface() override;
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    bool makeCurrent() override;
    void present() override;
    int pixelWidth() const override { return width_; }
    int pixelHeight() const override { return height_; }

private:
    HeadlessSurface() = default;
    void* display_ = nullptr;  // EGLDisplay
    void* surface_ = nullptr;  // EGLSurface
    void* context_ = nullptr;  // EGLContext
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
