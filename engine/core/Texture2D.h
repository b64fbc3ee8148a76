#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/platform/Picture.h"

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
// A picture (createWithPicture, what the texture cache makes from content)
// keeps no pixels either: it knows its files and, until a renderer takes
// them, the loader's job that decodes them ahead of time. takePicture() hands
// the pixels out and keeps no copy; a renderer that needs them again (a lost
// GL context) takes them again and they are read from the files anew.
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
    // A picture of the size `job` read from its header (null job: none).
    static RefPtr<Texture2D> createWithPicture(const PictureFiles& files,
                                               std::shared_ptr<PictureLoader::Job> job,
                                               const std::string& name = "");

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    Format getFormat() const { return format_; }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    bool isRenderTarget() const { return renderTarget_; }
    bool isPicture() const { return picture_; }
    // A picture whose pixels no renderer has taken yet (they may be decoded already).
    bool hasPendingPicture() const { return job_ != nullptr; }
    // The picture's pixels, handed out without a copy kept: the loader's when
    // they are in a format the caller accepts (`etc1`: ETC1 blocks too), read
    // from the files otherwise. Empty for a texture that is no picture or
    // whose files cannot be read (it then draws as plain white).
    PictureData takePicture(bool etc1) const;
    // Takes the pending pixels and drops them (a renderer that draws nothing).
    void dropPendingPicture() const;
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
    bool picture_ = false;
    PictureFiles files_;
    mutable std::shared_ptr<PictureLoader::Job> job_;  // handed out by the const takers
    uint64_t version_ = 1;
    TextureId id_ = 0;
};

}  // namespace engine
