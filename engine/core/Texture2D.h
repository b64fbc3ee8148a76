#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

struct Image;

// Names a texture in draw commands and to renderers: process-unique, never
// reused, 0 for "no texture". The texture cache hands them out.
using TextureId = uint64_t;

// Pixels in main memory. Nothing GPU-side lives here: a renderer keeps its own
// objects by getId() and learns of destroyed textures from the texture cache's
// release list.
//
// Pixels are straight (not premultiplied) alpha, rows top to bottom; a texture
// coordinate v = 0 is the top row. Formats: RGBA8 (pictures) and A8 (label
// text: one coverage byte per pixel, drawn as white tinted by the vertex colour).
// A render target has a size but no pixels: the renderer owns its contents.
//
// Every change of the pixels raises getVersion(); a renderer compares it with
// the version it uploaded and uploads again when they differ.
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
    // Stable for the texture's life (see TextureId).
    TextureId getId() const { return id_; }

    // Replaces the pixels (same format); the version rises.
    void updatePixels(int width, int height, std::vector<uint8_t> pixels);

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
    TextureId id_ = 0;
};

}  // namespace engine
