// Sections, in order: the shaders, glFactor, setSampling, fillBuffer, GlRenderer, ~GlRenderer,
//  buildProgram, releaseAll, contextRecreated, setFramebufferSize, releaseTextures, textureFor,
//  uploadChangedTextures, frameTexture, bindTexture, ensureIndices, setProjection, applyState,
//  drawVertices, beginScreen, render, beginFrame, streamVertices, drawTargetPasses, drawMainList,
//  drawCommand, drawCached, endFrame, captureFrame, saveScreenshot.

#include "engine/render/gl/GlRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/Texture2D.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/GlSurface.h"
#include "engine/render/gl/GlUtil.h"

namespace engine {

namespace {

// These slots tie three places together: buildProgram gives them to the shader names before
// linking, beginFrame enables them and drawVertices points them into the vertex buffer. A new
// attribute has to be added in all three.
constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;
// Quads per indexed draw: 16-bit indices reach 65536 vertices.
constexpr uint32_t kMaxQuadsPerDraw = 65536 / 4;

// The offset is added in the units of the positions, before u_projection scales (xy) and shifts
// (zw) them to clip space. A cached batch can thus move by one uniform while its vertex buffer
// stays as it is.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
uniform vec2 u_offset;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4((a_position + u_offset) * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// A GL_ALPHA texture samples as (0, 0, 0, a), which would draw text black. With u_alphaOnly at 1
// the mix turns it into (1, 1, 1, a), so coverage 0.5 under an opaque red vertex colour gives (1,
// 0, 0, 0.5). At 0 the texel passes through unchanged.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alphaOnly;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    t = mix(t, vec4(1.0, 1.0, 1.0, t.a), u_alphaOnly);
    gl_FragColor = t * v_color;
}
)";

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    // Reached by a value outside the cases above. There is no default label, so a compiler that
    // checks enum switches can point out a missing enumerator.
    return GL_ONE;
}

// Acts on the texture bound at the moment, so bind first. GL ES 2 starts a texture with a
// mipmapped minify filter and repeat wrapping. With a single level uploaded, the filter alone
// makes it incomplete, and repeat does so for sizes that are not powers of two; an incomplete
// texture samples as black.
void setSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Fills a streaming buffer object, growing it to at least `bytes` (it never
// shrinks). The old storage is orphaned first, so the driver need not wait for
// draws that still read it.
void fillBuffer(GLuint buffer, uint32_t& capacity, const void* data, size_t bytes, GLenum usage) {
    if (!bytes) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Growth is by half or more, so a slowly rising need does not change the size each time: from
    // 1000 bytes, a need of 1200 gives 1500 and a need of 4000 gives 4000.
    if (bytes > capacity) capacity = uint32_t(std::max<size_t>(bytes, size_t(capacity) * 3 / 2));
    glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, usage);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

// ETC1 on OpenGL ES 2 (every Android device has it).
const char* const kEtc1Extension = "GL_OES_compressed_ETC1_RGB8_texture";
constexpr GLenum kEtc1Format = 0x8D64;  // GL_ETC1_RGB8_OES

}  // namespace

// The release list opens before the first upload, so that releaseTextures can learn of textures
// dropped from then on. A failed buildProgram shows up as program_ staying 0, which isReady and
// beginFrame test.
GlRenderer::GlRenderer(const std::vector<std::string>& hiddenExtensions)
    : hiddenExtensions_(hiddenExtensions) {
    TextureCache::getInstance()->openReleaseList();
    etc1_ = gl::hasExtension(kEtc1Extension, hiddenExtensions_);
    TextureCache::getInstance()->setAcceptsEtc1(etc1_);
    buildProgram();
}

GlRenderer::~GlRenderer() {
    releaseAll(true);
    // Closed last, because releaseAll still takes from the list.
    TextureCache::getInstance()->closeReleaseList();
}

// Runs with the object names at 0, on construction and again after a lost context. When the
// shaders fail it returns before creating buffers, and releaseAll skips the names that are still
// 0.
bool GlRenderer::buildProgram() {
    std::string log;
    program_ =
        gl::buildProgram(kVertexShader, kFragmentShader,
                         {{kPosition, "a_position"}, {kTexCoord, "a_texCoord"}, {kColor, "a_color"}}, &log);
    if (!program_) {
        engine::log("GL renderer: shaders failed: %s", log.c_str());
        return false;
    }
    uProjection_ = glGetUniformLocation(program_, "u_projection");
    uOffset_ = glGetUniformLocation(program_, "u_offset");
    uTexture_ = glGetUniformLocation(program_, "u_texture");
    uAlphaOnly_ = glGetUniformLocation(program_, "u_alphaOnly");
    glGenBuffers(1, &streamBuffer_);
    glGenBuffers(1, &scratchBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // One white texel stands in where a command has no texture: white times the vertex colour is
    // the vertex colour, so the same shader serves both cases.
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    setSampling();
    return gl::checkError("renderer set-up");
}

// `deleteObjects` is false after a lost context. The names belonged to the old context, and the
// new one may give the same numbers to other objects, which a delete would then destroy.
void GlRenderer::releaseAll(bool deleteObjects) {
    if (deleteObjects) {
        for (auto& [id, t] : textures_) {
            if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
            glDeleteTextures(1, &t.texture);
        }
        for (auto& [key, b] : batches_) glDeleteBuffers(1, &b.buffer);
        if (program_) glDeleteProgram(program_);
        if (streamBuffer_) glDeleteBuffers(1, &streamBuffer_);
        if (scratchBuffer_) glDeleteBuffers(1, &scratchBuffer_);
        if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
        if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    }
    // Whatever was released so far is gone with the rest.
    TextureCache::getInstance()->takeReleasedTextures();
    textures_.clear();
    batches_.clear();
    program_ = streamBuffer_ = scratchBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    // The sizes must go back to 0 with the names. If indexQuads_ kept its value, ensureIndices
    // would take the new, empty index buffer for a filled one and return early.
    streamCapacity_ = scratchCapacity_ = indexQuads_ = 0;
    uploads_.liveTextures = uploads_.liveBatchBuffers = 0;
}

void GlRenderer::contextRecreated() {
    releaseAll(false);
    // Asked again because a new context may offer other extensions than the old one.
    etc1_ = gl::hasExtension(kEtc1Extension, hiddenExtensions_);
    TextureCache::getInstance()->setAcceptsEtc1(etc1_);
    buildProgram();
}

void GlRenderer::setFramebufferSize(int width, int height) {
    fbWidth_ = width;
    fbHeight_ = height;
}

// An id that was never uploaded here has no entry and is skipped. The GL names are collected
// first, so that one call per kind deletes them, framebuffers ahead of the textures attached to
// them.
void GlRenderer::releaseTextures() {
    std::vector<uint32_t> textures, framebuffers;
    for (TextureId id : TextureCache::getInstance()->takeReleasedTextures()) {
        auto it = textures_.find(id);
        if (it == textures_.end()) continue;
        textures.push_back(it->second.texture);
        if (it->second.framebuffer) framebuffers.push_back(it->second.framebuffer);
        textures_.erase(it);
    }
    if (!framebuffers.empty()) glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
    if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
}

// The result points into textures_. An unordered_map keeps its elements in place when others are
// inserted, so the pointer holds until that entry is erased.
GlRenderer::TextureEntry* GlRenderer::textureFor(const Texture2D* t) {
    TextureEntry* e = &textures_[t->getId()];
    e->frame = frameNo_;
    // Render targets get RGBA storage below whatever their format says, so they do not count as
    // coverage.
    e->alphaOnly = t->getFormat() == Texture2D::Format::A8 && !t->isRenderTarget();
    // A new entry has version 0, which the texture's own version might equal. Testing e->texture
    // as well makes the first upload happen in that case too.
    if (e->texture && e->version == t->getVersion() && e->width == t->getPixelsWide() &&
        e->height == t->getPixelsHigh())
        return e;
    if (!e->texture) glGenTextures(1, &e->texture);
    glBindTexture(GL_TEXTURE_2D, e->texture);
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    if (t->isRenderTarget()) {
        // Starts transparent; the passes draw the rest.
        std::vector<uint8_t> clear(size_t(w) * size_t(h) * 4, 0);
        // Zeros are passed instead of null, because null would leave the contents undefined. On a
        // change of size or version the texture and framebuffer names are reused and just the
        // storage is replaced.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
        setSampling();
        if (!e->framebuffer) glGenFramebuffers(1, &e->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, e->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e->texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            engine::log("GL renderer: render target %dx%d is incomplete", w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (t->isPicture()) {
        // Taken from the picture (decoded ahead of time, or read again after a
        // lost context); no copy stays in main memory.
        const PictureData picture = t->takePicture(etc1_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (picture.format == PictureData::Format::ETC1) {
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, kEtc1Format, w, h, 0, GLsizei(picture.bytes.size()),
                                   picture.bytes.data());
            ++uploads_.totalCompressedUploads;
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         picture.empty() ? nullptr : picture.bytes.data());
        }
        setSampling();
        ++uploads_.frameTextureUploads;
        ++uploads_.totalTextureUploads;
    } else {
        // Rows are tightly packed. Under GL's default alignment of 4, an A8 row 5 pixels wide
        // would be read as 8 bytes, shearing the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool alpha = t->getFormat() == Texture2D::Format::A8;
        const GLenum format = alpha ? GL_ALPHA : GL_RGBA;
        const uint8_t* pixels = t->getPixels().empty() ? nullptr : t->getPixels().data();
        // GL ES 2 does not convert on upload: the internal format has to equal the format of the
        // data.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
        setSampling();
        ++uploads_.frameTextureUploads;
        ++uploads_.totalTextureUploads;
    }
    // These three are what the test at the top compares the next time the texture is named.
    e->version = t->getVersion();
    e->width = w;
    e->height = h;
    return e;
}

void GlRenderer::uploadChangedTextures(const DrawList& frame) {
    // Empty textures get no entry this frame and draw as plain white.
    for (const Texture2D* t : frame.textures)
        if (t->getPixelsWide() > 0 && t->getPixelsHigh() > 0) textureFor(t);
}

// Entries outlive the frame that named them, so finding the id is not enough: its stamp from
// textureFor must be the current frame number. For a stale or unknown id bindTexture falls back to
// white.
GlRenderer::TextureEntry* GlRenderer::frameTexture(TextureId id) {
    if (id == 0) return nullptr;
    auto it = textures_.find(id);
    return it != textures_.end() && it->second.frame == frameNo_ ? &it->second : nullptr;
}

void GlRenderer::bindTexture(TextureId id) {
    bool alphaOnly = false;
    GLuint tex = whiteTexture_;
    if (const TextureEntry* e = frameTexture(id)) {
        tex = e->texture;
        alphaOnly = e->alphaOnly;
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    if (alphaOnly != alphaOnly_) {
        alphaOnly_ = alphaOnly;
        glUniform1f(uAlphaOnly_, alphaOnly ? 1.0f : 0.0f);
    }
}

void GlRenderer::ensureIndices(uint32_t quads) {
    // Larger requests are capped, since drawVertices splits them and uses the same indices for
    // each part.
    quads = std::min(quads, kMaxQuadsPerDraw);
    if (quads <= indexQuads_) return;
    // At least doubles within the cap: holding 100 quads, a need of 120 builds 200 and a need of
    // 500 builds 500.
    uint32_t n = std::max(quads, std::min(kMaxQuadsPerDraw, indexQuads_ * 2));
    std::vector<uint16_t> idx(size_t(n) * 6);
    for (uint32_t q = 0; q < n; ++q) {
        // The last possible quad, 16383, starts at 65532 and ends at 65535, the largest value 16
        // bits hold.
        const uint16_t b = uint16_t(q * 4);
        uint16_t* o = &idx[size_t(q) * 6];
        // The triangles 0-1-2 and 3-2-1 share the edge 1-2, so a quad's vertices must come in
        // strip order, with 1 and 2 at opposite corners.
        o[0] = b;
        o[1] = uint16_t(b + 1);
        o[2] = uint16_t(b + 2);
        o[3] = uint16_t(b + 3);
        o[4] = uint16_t(b + 2);
        o[5] = uint16_t(b + 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = n;
}

// Maps points (0..width, 0..height) to clip space; flipY puts y = height on
// the first row of the target, so a render target's rows run top to bottom
// like every other texture's.
void GlRenderer::setProjection(float width, float height, bool flipY) {
    // For width 800, sx is 0.0025, so x = 0 lands on -1 and x = 800 on 800 * 0.0025 - 1 = 1.
    // Flipped with height 600, y = 600 lands on -1 and y = 0 on 1. Neither size may be 0.
    const float sx = 2.0f / width, sy = 2.0f / height;
    if (flipY)
        glUniform4f(uProjection_, sx, -sy, -1.0f, 1.0f);
    else
        glUniform4f(uProjection_, sx, sy, -1.0f, -1.0f);
}

// blend_, mask_ and offset_ mirror what GL holds, and a call is skipped while the value stays the
// same. Code that changes one of these in GL directly must update the mirror too, as beginScreen
// does for the mask; otherwise a needed call is skipped here.
void GlRenderer::applyState(const DrawCommand& c) {
    if (c.blend != blend_) {
        blend_ = c.blend;
        glBlendFunc(glFactor(blend_.src), glFactor(blend_.dst));
    }
    if (c.colorMask != mask_) {
        mask_ = c.colorMask;
        glColorMask(mask_.r, mask_.g, mask_.b, mask_.a);
    }
    bindTexture(c.texture);
    if (!(c.offset == offset_)) {
        offset_ = c.offset;
        glUniform2f(uOffset_, offset_.x, offset_.y);
    }
}

void GlRenderer::drawVertices(const DrawCommand& c, uint32_t buffer, uintptr_t byteOffset) {
    // glVertexAttribPointer records the buffer bound at the time of the call, so this bind has to
    // come before `pointers` runs.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    auto pointers = [&](uintptr_t base) {
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
        // Normalised: a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, r)));
    };
    if (c.type == DrawCommand::Type::TriangleStrip) {
        pointers(byteOffset);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(c.vertexCount));
        ++stats_.drawCalls;
        stats_.vertices += c.vertexCount;
        return;
    }
    const uint32_t quads = c.vertexCount / 4;
    ensureIndices(quads);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Each part draws from index 0 again with the pointers moved on instead. 20000 quads go out as
    // 16384 and then 3616, the second part starting 65536 vertices further into the buffer.
    for (uint32_t first = 0; first < quads; first += kMaxQuadsPerDraw) {
        const uint32_t n = std::min(kMaxQuadsPerDraw, quads - first);
        pointers(byteOffset + uintptr_t(first) * 4 * sizeof(Vertex));
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
        ++stats_.drawCalls;
    }
    stats_.vertices += quads * 4;
}

// Called again after a pass that interrupts the screen, with `clear` false so that what was
// already drawn there stays.
void GlRenderer::beginScreen(const DrawList& frame, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const int fw = fbWidth_ > 0 ? fbWidth_ : int(frame.framePixels.width);
    const int fh = fbHeight_ > 0 ? fbHeight_ : int(frame.framePixels.height);
    const Rect& vp = frame.viewportPixels;
    if (clear) {
        glViewport(0, 0, fw, fh);
        // glClear ignores the viewport but obeys the scissor box and the colour mask, so both are
        // opened for the black to reach the whole window.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        mask_ = ColorMask::all();
    }
    // Pixels outside the design area stay black: draws are clipped to it.
    const int x = int(std::lround(vp.origin.x)), y = int(std::lround(vp.origin.y));
    const int w = int(std::lround(vp.size.width)), h = int(std::lround(vp.size.height));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    setProjection(frame.designSize.width, frame.designSize.height, false);
}

// The order matters: uploads stamp the textures that frameTexture looks for during the walk, and
// the vertices must be in their buffer before commands draw from it. `walk` carries the open pass
// and the state of the screen from one step to the next.
void GlRenderer::render(const DrawList& frame) {
    if (!beginFrame()) return;
    releaseTextures();
    uploadChangedTextures(frame);
    streamVertices(frame);
    FrameWalk walk;
    const size_t mainStart = drawTargetPasses(frame, walk);
    drawMainList(frame, walk, mainStart);
    endFrame(frame, walk);
}

bool GlRenderer::beginFrame() {
    stats_ = RenderStats();
    uploads_.frameTextureUploads = uploads_.frameBatchUploads = 0;
    // Raised before textures are stamped, so stamps of earlier frames stop matching. The first
    // frame is 1, which differs from the 0 in a new entry.
    ++frameNo_;
    if (!program_) return false;
    glUseProgram(program_);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    // From here on mirrors and GL values are set in pairs, so applyState and bindTexture compare
    // against the real state even if other code used the context between frames.
    alphaOnly_ = false;
    glUniform1f(uAlphaOnly_, 0.0f);
    offset_ = Vec2();
    glUniform2f(uOffset_, 0.0f, 0.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    blend_ = BlendFunc::alphaNonPremultiplied();
    glBlendFunc(glFactor(blend_.src), glFactor(blend_.dst));
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    return true;
}

// Every vertex the list owns goes up in one buffer.
void GlRenderer::streamVertices(const DrawList& frame) {
    // A command's firstVertex counts from the start of this buffer. A list without vertices
    // uploads nothing.
    fillBuffer(streamBuffer_, streamCapacity_, frame.vertices.data(), frame.vertices.size() * sizeof(Vertex),
               GL_STREAM_DRAW);
}

// Off-screen passes come first in the list, so their textures are ready
// before the screen samples them. Returns where the rest of the list starts.
size_t GlRenderer::drawTargetPasses(const DrawList& frame, FrameWalk& walk) {
    // With a target named this frame, BeginTarget, Quads, EndTarget, Quads draws three commands
    // and returns 3, the index of the last one.
    size_t i = 0;
    for (; i < frame.commands.size(); ++i) {
        const DrawCommand& c = frame.commands[i];
        if (!walk.target && c.type != DrawCommand::Type::BeginTarget) break;
        drawCommand(frame, walk, c);
    }
    return i;
}

// The screen is set up when the first command outside a pass arrives; a pass
// that still comes later is drawn as one and the screen set up again after it.
void GlRenderer::drawMainList(const DrawList& frame, FrameWalk& walk, size_t first) {
    for (size_t i = first; i < frame.commands.size(); ++i) drawCommand(frame, walk, frame.commands[i]);
}

void GlRenderer::drawCommand(const DrawList& frame, FrameWalk& walk, const DrawCommand& c) {
    switch (c.type) {
        case DrawCommand::Type::BeginTarget: {
            TextureEntry* e = frameTexture(c.target);
            if (!e) break;
            walk.target = &c;
            ++stats_.targetPasses;
            glBindFramebuffer(GL_FRAMEBUFFER, e->framebuffer);
            // A scissor box left by beginScreen would cut off part of the target; beginScreen
            // turns the test on again.
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, e->width, e->height);
            setProjection(float(e->width), float(e->height), true);
            break;
        }
        case DrawCommand::Type::ClearTarget: {
            // Outside a pass the clear is dropped, as it would wipe the screen.
            if (!walk.target) break;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask_ = ColorMask::all();
            glClearColor(c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        }
        case DrawCommand::Type::EndTarget:
            walk.target = nullptr;
            // The pass replaced the framebuffer, viewport and projection, so the next screen
            // command must set them up again. screenCleared is kept, which saves the picture drawn
            // so far from a second clear.
            walk.screenReady = false;
            break;
        case DrawCommand::Type::Quads:
        case DrawCommand::Type::TriangleStrip: {
            if (!walk.target && !walk.screenReady) {
                beginScreen(frame, !walk.screenCleared);
                walk.screenReady = walk.screenCleared = true;
            }
            if (c.vertexCount == 0) break;
            // A count such as 6 is no whole number of quads, and the command is dropped entirely.
            if (c.type == DrawCommand::Type::Quads && c.vertexCount % 4 != 0) break;
            applyState(c);
            if (c.cacheKey) {
                drawCached(frame, c);
            } else if (c.external) {
                // External vertices get a buffer of their own, because later commands of the frame
                // still read the stream buffer.
                fillBuffer(scratchBuffer_, scratchCapacity_, c.external,
                           size_t(c.vertexCount) * sizeof(Vertex), GL_STREAM_DRAW);
                drawVertices(c, scratchBuffer_, 0);
            } else {
                // A range past the end is skipped whole: first 8 and count 4 need 12 vertices, so
                // a list of 10 does not draw it.
                if (size_t(c.firstVertex) + c.vertexCount > frame.vertices.size()) break;
                drawVertices(c, streamBuffer_, uintptr_t(c.firstVertex) * sizeof(Vertex));
            }
            break;
        }
    }
}

// A cached command draws from its own buffer, refilled only when its version moved.
void GlRenderer::drawCached(const DrawList& frame, const DrawCommand& c) {
    BatchEntry& b = batches_[c.cacheKey];
    b.lastFrame = frameNo_;
    const size_t bytes = size_t(c.vertexCount) * sizeof(Vertex);
    if (!b.buffer) glGenBuffers(1, &b.buffer);
    // A new entry has capacity 0 and drawCommand lets no empty command through, so the first draw
    // uploads even for cacheVersion 0. The size test also catches a batch that grew under an
    // unchanged version.
    if (b.version != c.cacheVersion || b.capacityBytes < bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), c.external ? c.external : frame.verticesOf(c),
                     GL_STATIC_DRAW);
        b.capacityBytes = uint32_t(bytes);
        b.version = c.cacheVersion;
        ++uploads_.frameBatchUploads;
        ++uploads_.totalBatchUploads;
    } else {
        ++stats_.uploadsSkipped;
    }
    drawVertices(c, b.buffer, 0);
}

void GlRenderer::endFrame(const DrawList& frame, const FrameWalk& walk) {
    if (!walk.screenCleared) beginScreen(frame, true);  // an empty frame is still a black frame
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask_ = ColorMask::all();
    glDisable(GL_SCISSOR_TEST);

    // Batches that stopped drawing give their buffers back.
    for (auto it = batches_.begin(); it != batches_.end();) {
        // With a limit of 120, a batch last drawn in frame 100 keeps its buffer through frame 220
        // and loses it in 221.
        if (frameNo_ - it->second.lastFrame > kBatchBufferIdleFrames) {
            glDeleteBuffers(1, &it->second.buffer);
            it = batches_.erase(it);
        } else {
            ++it;
        }
    }
    uploads_.liveTextures = uint32_t(textures_.size());
    uploads_.liveBatchBuffers = uint32_t(batches_.size());
    gl::checkError("frame");
}

bool captureFrame(const GlSurface& surface, Image& out) {
    if (!surface.readPixels(out)) return false;
    // Blending changes the framebuffer's alpha as well, so the bytes at 3, 7, 11 and so on are set
    // to 255; otherwise parts of the image could come out see-through.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

bool saveScreenshot(const GlSurface& surface, const std::string& path) {
    Image img;
    if (!captureFrame(surface, img)) return false;
    return savePngFile(path, img);
}

}  // namespace engine
