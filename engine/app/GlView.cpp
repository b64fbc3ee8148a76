/*
 * Ties a renderer and an optional surface to the director. initRenderer sizes the shared view and
 * runs the application; once a view is attached, drawFrame drives the director, whose frames go to
 * that view's renderer. The pointers below are shared by all views: one for the shared view, one
 * owning it if it was made here, and one for the attached view. The destructor clears those that
 * name the dying view.
 */
#include "engine/app/GlView.h"

#include "engine/app/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSurface.h"

namespace engine {

namespace {
GlView* g_shared = nullptr;
std::unique_ptr<GlView> g_madeShared;  // a view getShared() had to make itself
GlView* g_attached = nullptr;
}  // namespace

GlView::GlView(GlSurface* surface, const std::vector<std::string>& hiddenExtensions) : surface_(surface) {
    auto gl = std::make_unique<GlRenderer>(hiddenExtensions);
    // Taken before the move below, which leaves gl null.
    gl_ = gl.get();
    renderer_ = std::move(gl);
    if (surface_) {
        frame_ = Size(float(surface_->pixelWidth()), float(surface_->pixelHeight()));
        gl_->setFramebufferSize(surface_->pixelWidth(), surface_->pixelHeight());
    }
}

GlView::GlView(Size frame, std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {
    // An empty or negative frame is ignored and the default of 480 by 800 stays.
    if (frame.width > 0 && frame.height > 0) frame_ = frame;
}

GlView::~GlView() {
    // Runs while renderer_ still exists, so the director is not left holding a destroyed renderer.
    if (g_attached == this) detachFromDirector();
    if (g_shared == this) g_shared = nullptr;
}

GlView* GlView::getShared() {
    if (!g_shared) {
        g_madeShared = std::make_unique<GlView>(nullptr);
        g_shared = g_madeShared.get();
    }
    return g_shared;
}

void GlView::setShared(GlView* view) {
    // Replacing a view that getShared() made destroys it, so pointers to it end here. Passing that
    // same view keeps it.
    if (g_madeShared && g_madeShared.get() != view) g_madeShared.reset();
    g_shared = view;
}

GlView* GlView::getDirectorView() {
    return g_attached;
}

void GlView::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) return;
    frame_ = Size(width, height);
    if (gl_) gl_->setFramebufferSize(int(width), int(height));
    // An unattached view only remembers the size; attachToDirector() passes it on later.
    if (g_attached == this) Director::getInstance()->setFrameSize(width, height);
}

void GlView::attachToDirector() {
    if (g_attached && g_attached != this) g_attached->detachFromDirector();
    g_attached = this;
    Director* d = Director::getInstance();
    d->setFrameSize(frame_.width, frame_.height);
    d->setFrameConsumer(renderer_.get());
}

void GlView::detachFromDirector() {
    if (g_attached != this) return;
    Director* d = Director::getInstance();
    // Another consumer may have been installed since attaching; it is left in place.
    if (d->getFrameConsumer() == renderer_.get()) d->setFrameConsumer(nullptr);
    g_attached = nullptr;
}

void GlView::drawFrame(float dt) {
    if (surface_) surface_->makeCurrent();
    Director::getInstance()->mainLoop(dt);
}

void GlView::present() {
    if (surface_) surface_->present();
}

void GlView::contextRecreated() {
    if (gl_) gl_->contextRecreated();
}

bool initRenderer(int width, int height, const ApplicationFactory& makeApplication) {
    if (GlView::getDirectorView()) {
        GlView::getDirectorView()->contextRecreated();
        log("renderer initialisation: the GL view exists, the running scene continues");
        return false;
    }
    GlView* view = GlView::getShared();
    view->setFrameSize(float(width), float(height));
    Application* app = Application::getInstance();
    if (!app && makeApplication) app = makeApplication();
    if (!app) {
        log("renderer initialisation: no application object");
        return false;
    }
    app->run();
    return true;
}

}  // namespace engine
