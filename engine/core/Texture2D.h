#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

struct Image;

// Pixels in main memory plus the slot a renderer uses to remember its upload.
//
// Pixels are straight (not premultiplied) alpha, rows top to bottom; a texture
// coordinate v = 0 is the top row. Formats: RGBA8 (pictures) and A8 (label
// text: one coverage byte per pixel, drawn as white tinted by the vertex colour).
// A render target has a size but no pixels: the renderer owns its contents.
//
// Every change of the pixels raises version(); a renderer compares it with
// the version it uploaded (gpuVersion) and uploads again when they differ.
class Texture2D : public Ref {
public:
    enum class Format { RGBA8, A8 };

    static RefPtr<Texture2D> createWithImage(const Image& image, const std::string& name = "");
    static RefPtr<Texture2D> createWithPixels(Format format, int width, int height,
                                              std::vector<uint8_t> pixels, const std::string& name = "");
    static RefPtr<Texture2D> createRenderTarget(int width, int height);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    Format getFormat() const { return format_; }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    bool isRenderTarget() const { return renderTarget_; }
    // The resource name it was loaded from ("ingame/wall.png"), "" otherwise.
    const std::string& getName() const { return name_; }
    uint64_t getVersion() const { return version_; }
    // Process-unique id (stable for the texture's life), handy as a map key.
    uint64_t getId() const { return id_; }

    // Replaces the pixels (same format); the version rises.
    void updatePixels(int width, int height, std::vector<uint8_t> pixels);

    // Renderer bookkeeping: the GPU object and the version that was uploaded.
    mutable uint32_t gpuHandle = 0;
    mutable uint64_t gpuVersion = 0;

    // Called when any texture is destroyed (the GL renderer frees its GPU object).
    using ReleaseHook = std::function<void(const Texture2D&)>;
    static void setReleaseHook(ReleaseHook hook);

    // Number of live textures (tests).
    static int liveCount();

protected:
    Texture2D();
    ~Texture2D() override;

private:
    Format format_ = Format::RGBA8;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string name_;
    bool renderTarget_ = false;
    uint64_t version_ = 1;
    uint64_t id_ = 0;
};

}  // namespace engine
