#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class Application;
class GlRenderer;
class GlSurface;
class Renderer;

// The GL view: the surface the game is drawn on, its frame size and the
// renderer that draws the director's frames into it.
//
// The platform makes the shared view (setShared) once its GL context is
// current: the desktop runner around its window or pbuffer surface; on
// Android, getShared() makes one on the GL thread for the context the host's
// GL surface holds (that view has no surface: the host presents the frames).
// The launch handler attaches it to the director (attachToDirector), which
// from then on hands every frame to the view's renderer.
//
// A view can also stand without GL (a run that builds frames and draws none):
// it then has no surface, no context and no GL renderer, only the renderer
// it was given.
class GlView {
public:
    // `surface` is not owned and may be null; its context must be current.
    // `hiddenExtensions`: GL extensions the renderer is not to use.
    explicit GlView(GlSurface* surface, const std::vector<std::string>& hiddenExtensions = {});
    // A view without GL of `frame` pixels whose frames go to `renderer`.
    GlView(Size frame, std::unique_ptr<Renderer> renderer);
    ~GlView();
    GlView(const GlView&) = delete;
    GlView& operator=(const GlView&) = delete;

    // The shared view; made on first use (for the current context) when the
    // platform set none.
    static GlView* getShared();
    // Installs a view made by the platform (not owned); null forgets it.
    static void setShared(GlView* view);
    // The view attached to the director, or null.
    static GlView* getDirectorView();

    // Window size in pixels. Once attached, the director follows it.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }

    GlSurface* getSurface() const { return surface_; }
    Renderer& getRenderer() const { return *renderer_; }
    // The GL renderer; null for a view without GL.
    GlRenderer* getGlRenderer() const { return gl_; }

    // Makes this the director's view: its frame size and its renderer.
    void attachToDirector();
    // Detaches it again (shutdown, tests).
    void detachFromDirector();

    // One frame: makes the surface current and runs the director's main loop
    // (which renders). Does not present, so the frame can still be read back.
    void drawFrame(float dt);
    // Shows the frame (a no-op without a surface).
    void present();

    // The GL context was lost and a new one is current: see GlRenderer.
    void contextRecreated();

private:
    GlSurface* surface_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    GlRenderer* gl_ = nullptr;  // renderer_ when it is the GL one
    Size frame_{480, 800};
};

using ApplicationFactory = std::function<Application*()>;

// The native side of the platform's renderer initialisation, called when the
// GL surface exists with its size in pixels. If the director has no GL view
// yet: takes the shared view, sets its frame size, creates the application
// object with `makeApplication` and starts the main loop (the launch handler
// runs). Returns true then. A later call (the surface was re-created while the
// program stayed loaded) starts nothing: the running scene continues; the
// renderer only rebuilds its GL objects for the new context, since the old
// ones went with the old surface. Returns false then.
bool initRenderer(int width, int height, const ApplicationFactory& makeApplication);

}  // namespace engine
