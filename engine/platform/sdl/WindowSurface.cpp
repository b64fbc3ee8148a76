/*
 * Creates a window with an OpenGL ES 2 context and presents what is drawn into it. create() works
 * in a fixed order: video subsystem, context attributes, window, context, make current, swap
 * interval. Each stage records what it acquired in the object, so an early return lets the
 * destructor release exactly what exists. Sizes are asked of SDL on each call and not stored,
 * which is how they follow resizes.
 */
#include "engine/platform/sdl/WindowSurface.h"

#include <SDL.h>

#include "engine/platform/Log.h"
#include "engine/render/gl/GlUtil.h"

namespace engine {

std::unique_ptr<WindowSurface> WindowSurface::create(const std::string& title, int width, int height,
                                                     bool vsync) {
    if (width <= 0 || height <= 0) {
        ENGINE_LOG_ERROR("gl: window size %d x %d refused", width, height);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENGINE_LOG_ERROR("gl: no display for a window (%s)", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowSurface> s(new WindowSurface());
    // Set right after the subsystem starts, so that each later failure path also shuts it down
    // through the destructor.
    s->videoStarted_ = true;

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    s->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s->window_) {
        ENGINE_LOG_ERROR("gl: cannot create a window (%s)", SDL_GetError());
        return nullptr;
    }
    s->context_ = SDL_GL_CreateContext(s->window_);
    if (!s->context_) {
        ENGINE_LOG_ERROR("gl: no OpenGL ES 2 context for the window (%s)", SDL_GetError());
        return nullptr;
    }
    // The swap interval and the GL version string below both need a current context.
    if (!s->makeCurrent()) return nullptr;
    // Failure to set the interval is not fatal, and it is reported only if vsync was wanted.
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync)
        ENGINE_LOG_WARNING("gl: vsync unavailable (%s)", SDL_GetError());
    log("gl: window %d x %d pixels, %s", s->pixelWidth(), s->pixelHeight(), gl::glString(GL_VERSION).c_str());
    return s;
}

WindowSurface::~WindowSurface() {
    // Release runs in reverse order of creation: the context belongs to the window, and the window
    // to the video subsystem.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowSurface::makeCurrent() {
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        ENGINE_LOG_ERROR("gl: cannot make the window's context current (%s)", SDL_GetError());
        return false;
    }
    return true;
}

void WindowSurface::present() {
    SDL_GL_SwapWindow(window_);
}

int WindowSurface::pixelWidth() const {
    int w = 0, h = 0;
    // The drawable is measured in pixels, while windowWidth() gives screen units. On a high-DPI
    // screen these might be 1600 and 800 for the same window.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int WindowSurface::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

int WindowSurface::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int WindowSurface::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

}  // namespace engine
