/*
 * Maps resource names to shared textures and tracks the ids of destroyed ones. A lookup that
 * misses resolves the path, starts a loader job and stores the resulting texture; failures are not
 * stored, so the next request tries again. Erasing an entry drops only the cache's reference, and
 * the id reaches the release list when the last holder lets go.
 */
#include "engine/core/TextureCache.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    // Allocated once and not deleted, so a texture destroyed during program exit can still report
    // its id here.
    static TextureCache* cache = new TextureCache();
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        log("texture not found: %s", name.c_str());
        return nullptr;
    }
    // Counted before the outcome is known: a picture that then fails to load counts too, one
    // without a path does not.
    ++decodes_;
    const PictureFiles files = pictureFilesFor(path);
    RefPtr<Texture2D> t =
        Texture2D::createWithPicture(files, PictureLoader::instance().load(files, acceptsEtc1_), name);
    if (!t) {
        log("texture not decoded: %s", name.c_str());
        return nullptr;
    }
    textures_[name] = t;
    return t.get();
}

void TextureCache::preload(const std::vector<std::string>& names) {
    for (const std::string& name : names) addImage(name);
}

Size TextureCache::imageSize(const std::string& name) {
    Texture2D* t = addImage(name);
    return t ? t->getContentSize() : Size();
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::textureReleased(TextureId id) {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    if (releaseReaders_ > 0) released_.push_back(id);
}

void TextureCache::openReleaseList() {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    ++releaseReaders_;
}

void TextureCache::closeReleaseList() {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    // With two readers the first close leaves the list alone and the second empties it; a close
    // without an open does nothing.
    if (releaseReaders_ > 0 && --releaseReaders_ == 0) released_.clear();
}

std::vector<TextureId> TextureCache::takeReleasedTextures() {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    std::vector<TextureId> out;
    out.swap(released_);
    return out;
}

}  // namespace engine
