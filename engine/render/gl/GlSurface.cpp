/*
 * Copies the default framebuffer into an image through a temporary buffer, reversing the row
 * order.
 */
#include "engine/render/gl/GlSurface.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/render/gl/GlUtil.h"

namespace engine {

bool GlSurface::readPixels(Image& out) const {
    const int w = pixelWidth();
    const int h = pixelHeight();
    if (w <= 0 || h <= 0) return false;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (bound != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // RGBA rows are multiples of four bytes, so no padding is added.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (bound != 0) glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    // `out` is written after this check, so a failed read leaves it untouched.
    if (!gl::checkError("readPixels")) return false;
    // GL counts rows from the bottom; images count them from the top.
    const size_t row = size_t(w) * 4;
    out.width = w;
    out.height = h;
    out.rgba.resize(bottomUp.size());
    // With h = 3, image row 0 comes from GL row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.rgba.data() + size_t(y) * row, bottomUp.data() + size_t(h - 1 - y) * row, row);
    return true;
}

}  // namespace engine
