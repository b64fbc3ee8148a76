/*
 * Builds textures of three kinds: pixels held in memory, pictures whose pixels are handed out on
 * request, and render targets that have only a size. The factories check their input before
 * constructing and return null on bad input, so a rejected texture uses up no id. Construction
 * takes an id from the texture cache and destruction reports it back, whether or not the cache
 * held the texture.
 */
#include "engine/core/Texture2D.h"

#include "engine/core/TextureCache.h"
#include "engine/platform/Image.h"

namespace engine {

namespace {
int g_live = 0;
}  // namespace

Texture2D::Texture2D() : id_(TextureCache::getInstance()->newTextureId()) {
    ++g_live;
}

Texture2D::~Texture2D() {
    --g_live;
    TextureCache::getInstance()->textureReleased(id_);
}

int Texture2D::liveCount() {
    return g_live;
}

RefPtr<Texture2D> Texture2D::createWithImage(const Image& image, const std::string& name) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return nullptr;
    return createWithPixels(Format::RGBA8, image.width, image.height, image.rgba, name);
}

RefPtr<Texture2D> Texture2D::createWithPixels(Format format, int width, int height,
                                              std::vector<uint8_t> pixels, const std::string& name) {
    // The byte count must match exactly: 10 by 4 pixels need 160 bytes as RGBA8 and 40 as A8. A
    // zero side passes with an empty vector.
    size_t bpp = format == Format::RGBA8 ? 4 : 1;
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height) * bpp) return nullptr;
    RefPtr<Texture2D> t(new Texture2D());
    t->format_ = format;
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(pixels);
    t->name_ = name;
    return t;
}

RefPtr<Texture2D> Texture2D::createWithPicture(const PictureFiles& files,
                                               std::shared_ptr<PictureLoader::Job> job,
                                               const std::string& name) {
    if (!job || job->width() <= 0 || job->height() <= 0) return nullptr;
    RefPtr<Texture2D> t(new Texture2D());
    t->width_ = job->width();
    t->height_ = job->height();
    t->picture_ = true;
    t->files_ = files;
    t->job_ = std::move(job);
    t->name_ = name;
    return t;
}

PictureData Texture2D::takePicture(bool etc1) const {
    if (!picture_) return PictureData{};
    // The job leaves the texture here, so hasPendingPicture() turns false even when the read below
    // fails, and a later call goes straight to the files.
    std::shared_ptr<PictureLoader::Job> job = std::move(job_);
    job_.reset();
    PictureData data;
    // Pixels the loader decoded, when in a format the caller takes; otherwise read anew.
    if (job) data = job->take();
    // Blocks the caller cannot take are discarded; the emptied data then triggers the read from
    // the files.
    if (data.format == PictureData::Format::ETC1 && !etc1) data = PictureData{};
    if (data.empty()) loadPicture(files_, etc1, data);
    // Callers laid things out by the size from the job, so pixels of another size are refused.
    if (data.width != width_ || data.height != height_) return PictureData{};
    return data;
}

void Texture2D::dropPendingPicture() const {
    if (job_) job_->take();
    job_.reset();
}

RefPtr<Texture2D> Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    RefPtr<Texture2D> t(new Texture2D());
    t->width_ = width;
    t->height_ = height;
    t->renderTarget_ = true;
    return t;
}

void Texture2D::updatePixels(int width, int height, std::vector<uint8_t> pixels) {
    size_t bpp = format_ == Format::RGBA8 ? 4 : 1;
    // A wrong byte count leaves both pixels and version as they were.
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height) * bpp) return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    ++version_;
}

}  // namespace engine
