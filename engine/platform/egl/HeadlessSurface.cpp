/*
 * Builds a pbuffer and a GL ES 2 context step by step on a display shared by the instances.
 * create() takes that display from sharedDisplay(), which initialises it under a mutex, and then
 * stores each EGL handle in the new object as soon as it exists, so an early return lets the
 * destructor release what was made. A finished surface is left current on the calling thread. If
 * another context has become current there since, makeCurrent() must be called before drawing;
 * present() acts on whichever context is current.
 */
#include "engine/platform/egl/HeadlessSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>
#include <mutex>

#include "engine/platform/Log.h"

namespace engine {
namespace {

// The EGL display is process-wide and stays initialised until the process
// ends: eglTerminate would pull it from under every other surface.
std::mutex g_displayMutex;
// Set only after eglInitialize has succeeded, so a failed attempt is tried again by the next
// create(). Guarded by g_displayMutex.
EGLDisplay g_display = EGL_NO_DISPLAY;

// Matches whole names in a space-separated list: looking for "EGL_A" in "EGL_A_b EGL_A" passes
// over the first hit, which is followed by '_', and accepts the second. p[-1] is read only when p
// is past the start of the list.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

EGLDisplay sharedDisplay() {
    std::lock_guard<std::mutex> lock(g_displayMutex);
    if (g_display != EGL_NO_DISPLAY) return g_display;
    EGLDisplay display = EGL_NO_DISPLAY;
    // Asking without a display returns the client extensions, needed before any display exists.
    // The result is null where EGL cannot answer that, which hasExtension() treats as an empty
    // list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The extension is checked first because eglGetProcAddress may return a non-null pointer even
    // for a function that is not supported.
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) {
        log("gl: surfaceless EGL platform unavailable");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        ENGINE_LOG_ERROR("gl: eglInitialize failed (0x%04x)", unsigned(eglGetError()));
        return EGL_NO_DISPLAY;
    }
    g_display = display;
    return display;
}

}  // namespace

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        ENGINE_LOG_ERROR("gl: headless surface size %d x %d refused", widthPixels, heightPixels);
        return nullptr;
    }
    EGLDisplay display = sharedDisplay();
    if (display == EGL_NO_DISPLAY) return nullptr;
    std::unique_ptr<HeadlessSurface> s(new HeadlessSurface());
    s->display_ = display;  // from here on the destructor releases what was made

    // The bound API is per-thread state and decides which kind of context eglCreateContext makes,
    // so it must be set before that call.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        ENGINE_LOG_ERROR("gl: eglBindAPI(GL ES) failed (0x%04x)", unsigned(eglGetError()));
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, hence the test of count too. The colour sizes
    // requested are minimums.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        log("gl: no RGBA8 pbuffer config for GL ES 2");
        return nullptr;
    }
    const EGLint pbufferAttributes[] = {EGL_WIDTH, widthPixels, EGL_HEIGHT, heightPixels, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (surface == EGL_NO_SURFACE) {
        ENGINE_LOG_ERROR("gl: eglCreatePbufferSurface %d x %d failed (0x%04x)", widthPixels, heightPixels,
                         unsigned(eglGetError()));
        return nullptr;
    }
    s->surface_ = surface;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // No share context is given, so textures and other GL objects of one surface are not visible
    // in another.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        ENGINE_LOG_ERROR("gl: eglCreateContext (GL ES 2) failed (0x%04x)", unsigned(eglGetError()));
        return nullptr;
    }
    s->context_ = context;
    s->width_ = widthPixels;
    s->height_ = heightPixels;
    // glGetString below needs a current context.
    if (!s->makeCurrent()) return nullptr;
    const GLubyte* version = glGetString(GL_VERSION);
    log("gl: headless %d x %d pixels, %s", widthPixels, heightPixels,
        version ? reinterpret_cast<const char*>(version) : "unknown GL");
    return s;
}

HeadlessSurface::~HeadlessSurface() {
    if (!display_) return;
    EGLDisplay display = static_cast<EGLDisplay>(display_);
    // With no context current, eglGetCurrentContext() equals a null context_, so the second test
    // is needed. The context is unbound first because EGL puts off destroying one that is still
    // current.
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_) && context_)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
}

bool HeadlessSurface::makeCurrent() {
    EGLSurface surface = static_cast<EGLSurface>(surface_);
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface,
                        static_cast<EGLContext>(context_))) {
        ENGINE_LOG_ERROR("gl: eglMakeCurrent failed (0x%04x)", unsigned(eglGetError()));
        return false;
    }
    return true;
}

// Waits until the GPU has carried out the commands of the current context, so pixels read
// afterwards are complete.
void HeadlessSurface::present() {
    // A pbuffer has no front buffer to show; make sure the frame is finished.
    glFinish();
}

}  // namespace engine
