#pragma once

#include <map>
#include <string>

#include "engine/core/Texture2D.h"

namespace engine {

// Decodes each picture once and shares the texture. Names are resource names,
// found through FileUtils' search paths. The cache holds its textures until
// removed or purged.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of a picture, or null when it is missing or not a PNG.
    Texture2D* addImage(const std::string& name);
    // Size of a picture in pixels without keeping its texture in the cache
    // (decodes it if not cached). {0, 0} when missing.
    Size imageSize(const std::string& name);
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    // Drops every texture (the director reset does this between tests).
    void removeAllTextures();
    size_t count() const { return textures_.size(); }
    // How many pictures were decoded since the start (tests).
    size_t decodeCount() const { return decodes_; }

private:
    std::map<std::string, RefPtr<Texture2D>> textures_;
    size_t decodes_ = 0;
};

}  // namespace engine
