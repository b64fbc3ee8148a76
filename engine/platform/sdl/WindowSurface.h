#pragma once

#include <memory>
#include <string>

#include "engine/render/gl/GlSurface.h"

struct SDL_Window;

namespace engine {

// A resizable desktop window with an OpenGL ES 2 context (SDL2). The runner
// reads the window's events itself; pixelWidth/Height follow resizes (the
// drawable size, which may differ from the window size on high-DPI screens).
class WindowSurface : public GlSurface {
public:
    // Size in screen units. Null, with a log line, when there is no display or
    // no GL ES 2 context. vsync asks for presents paced by the display.
    static std::unique_ptr<WindowSurface> create(const std::string& title, int width, int height,
                                                 bool vsync = true);
    ~WindowSurface() override;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    bool makeCurrent() override;
    void present() override;
    int pixelWidth() const override;
    int pixelHeight() const override;
    // Size in screen units (what mouse coordinates refer to).
    int windowWidth() const;
    int windowHeight() const;

    SDL_Window* window() const { return window_; }

private:
    WindowSurface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool videoStarted_ = false;
};

}  // namespace engine
