#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

class GlSurface;

// Counters of the GL renderer beyond the common frame figures: what went to
// the GPU. "Frame" values are for the last rendered frame, "total" values
// since the renderer was created.
struct GlUploadStats {
    uint32_t frameTextureUploads = 0;  // textures (pictures, label bitmaps) uploaded this frame
    uint32_t frameBatchUploads = 0;    // cached batches whose vertex buffer was (re)filled this frame
    uint64_t totalTextureUploads = 0;
    uint64_t totalCompressedUploads = 0;  // of those, pictures that went up as ETC1 blocks
    uint64_t totalBatchUploads = 0;
    uint32_t liveTextures = 0;      // GL textures held (render targets included)
    uint32_t liveBatchBuffers = 0;  // vertex buffers kept for cached batches
};

// The OpenGL ES 2 renderer: draws the director's DrawList into the current
// context.
//
// - Each texture a frame names is uploaded once and again whenever its version
//   changes (label bitmaps are re-rendered that way); a picture's pixels are
//   taken from it for the upload (ETC1 blocks where the context takes them); its GL objects are kept
//   by texture id and freed when the id shows up on the texture cache's
//   release list. A8 textures draw as white with
//   the coverage as alpha, tinted by the vertex colour.
// - Quads go out as indexed triangles, strips as triangle strips; vertex
//   colours carry tint and opacity (straight alpha); every command sets its
//   own blend function and colour mask.
// - Render-texture passes draw into a framebuffer object per target; the
//   target's colour attachment is the texture its sprite samples.
// - The design area is drawn into the director's viewport; the rest of the
//   window is cleared black (letter-boxing).
// - Cached commands (sprite batches) keep their vertices in a vertex buffer of
//   their own that is refilled only when the cache version changes; buffers of
//   batches that stopped drawing are freed after a while.
//
// The context must be current on the calling thread for every call, including
// the destructor (which frees the GL objects). Create it after the context.
class GlRenderer : public Renderer {
public:
    // `hiddenExtensions`: GL extensions to treat as absent even where the
    // context has them (tests of the fallbacks).
    explicit GlRenderer(const std::vector<std::string>& hiddenExtensions = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shaders could not be built (then render() draws nothing).
    bool isReady() const { return program_ != 0; }
    // Pictures with an ETC1 variant go to the GPU compressed (the context has
    // GL_OES_compressed_ETC1_RGB8_texture); otherwise their lossless pixels do.
    bool usesEtc1() const { return etc1_; }

    // The size of the default framebuffer (the window or pbuffer) in pixels.
    // Until set, the frame size of the draw list is used.
    void setFramebufferSize(int width, int height);

    void render(const DrawList& frame) override;

    // The GL context was lost and a new one is current (a re-created surface):
    // forgets every GL object without deleting it and builds the shaders again.
    // Textures and batches are uploaded again when next drawn.
    void contextRecreated();

    const GlUploadStats& uploadStats() const { return uploads_; }

    // Batches drawn this long ago (in frames) lose their vertex buffer.
    static constexpr uint64_t kBatchBufferIdleFrames = 120;

private:
    struct TextureEntry {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;  // render targets only
        uint64_t version = 0;
        int width = 0, height = 0;
        bool alphaOnly = false;  // A8 text: white with the coverage as alpha
        uint64_t frame = 0;      // the last frame that named it
    };
    struct BatchEntry {
        uint32_t buffer = 0;
        uint64_t version = 0;
        uint32_t capacityBytes = 0;
        uint64_t lastFrame = 0;
    };

    // Where the walk over a frame's commands stands.
    struct FrameWalk {
        const DrawCommand* target = nullptr;  // the open render-texture pass
        bool screenReady = false;             // the screen is bound and set up
        bool screenCleared = false;
    };

    // The steps of render(), in order.
    bool beginFrame();  // false: no shaders, nothing to draw
    void releaseTextures();
    void uploadChangedTextures(const DrawList& frame);
    void streamVertices(const DrawList& frame);
    size_t drawTargetPasses(const DrawList& frame, FrameWalk& walk);
    void drawMainList(const DrawList& frame, FrameWalk& walk, size_t first);
    void endFrame(const DrawList& frame, const FrameWalk& walk);

    bool buildProgram();
    void releaseAll(bool deleteObjects);
    // Uploads `texture` if it changed since its last upload and marks it named this frame.
    TextureEntry* textureFor(const Texture2D* texture);
    // The entry of a texture named this frame; null when the frame did not name it (or it is empty).
    TextureEntry* frameTexture(TextureId id);
    void bindTexture(TextureId id);
    void ensureIndices(uint32_t quads);
    void setProjection(float width, float height, bool flipY);
    void applyState(const DrawCommand& c);
    void drawCommand(const DrawList& frame, FrameWalk& walk, const DrawCommand& c);
    void drawCached(const DrawList& frame, const DrawCommand& c);
    void drawVertices(const DrawCommand& c, uint32_t buffer, uintptr_t byteOffset);
    void beginScreen(const DrawList& frame, bool clear);

    std::vector<std::string> hiddenExtensions_;
    bool etc1_ = false;
    uint32_t program_ = 0;
    int uProjection_ = -1, uOffset_ = -1, uTexture_ = -1, uAlphaOnly_ = -1;
    uint32_t streamBuffer_ = 0;
    uint32_t streamCapacity_ = 0;
    uint32_t scratchBuffer_ = 0;
    uint32_t scratchCapacity_ = 0;
    uint32_t indexBuffer_ = 0;
    uint32_t indexQuads_ = 0;
    uint32_t whiteTexture_ = 0;
    int fbWidth_ = 0, fbHeight_ = 0;
    uint64_t frameNo_ = 0;

    std::unordered_map<TextureId, TextureEntry> textures_;
    std::unordered_map<uint64_t, BatchEntry> batches_;  // by cache key
    GlUploadStats uploads_;

    // Current GL state, to skip redundant calls within a frame.
    bool alphaOnly_ = false;
    BlendFunc blend_;
    ColorMask mask_;
    Vec2 offset_;  // u_offset: the command's offset
};

// Reads the default framebuffer of `surface` (current, after render() and
// before present()) into an opaque RGBA image, rows top to bottom.
bool captureFrame(const GlSurface& surface, Image& out);
// The same, written to a PNG file.
bool saveScreenshot(const GlSurface& surface, const std::string& path);

}  // namespace engine
