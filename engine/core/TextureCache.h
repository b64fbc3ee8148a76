#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Texture2D.h"

namespace engine {

// Reads each picture once and shares the texture. Names are resource names,
// found through FileUtils' search paths (a name maps to the prepared variants
// of its PNG, see pictureFilesFor). The cache holds its textures until
// removed or purged. A picture's file is read when it is added and decoded
// on the picture loader's thread, so that its pixels are ready when a
// renderer first draws it; preload() does that for pictures the next moment
// needs (an overlay's during the play).
//
// It also keeps the books renderers need for every texture, cached or not
// (label bitmaps, render targets): it hands out the ids draw commands use, and
// keeps the release list, the ids of textures destroyed since a renderer last
// looked, so that the renderer can drop what it made for them.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of a picture, or null when it is missing or its header
    // cannot be read.
    Texture2D* addImage(const std::string& name);
    // addImage() for each name, ahead of the moment they are drawn.
    void preload(const std::vector<std::string>& names);
    // Whether the renderer in use takes ETC1 pictures (set by the renderer;
    // decides which variant the loader prepares).
    void setAcceptsEtc1(bool on) { acceptsEtc1_ = on; }
    bool acceptsEtc1() const { return acceptsEtc1_; }
    // Size of a picture in pixels without keeping its texture in the cache
    // (decodes it if not cached). {0, 0} when missing.
    Size imageSize(const std::string& name);
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    // Drops every texture (the director reset does this between tests).
    void removeAllTextures();
    size_t count() const { return textures_.size(); }
    // The names of the cached pictures, in order (tests).
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : textures_) out.push_back(entry.first);
        return out;
    }
    // How many pictures were read since the start (tests).
    size_t decodeCount() const { return decodes_; }

    // --- texture ids and the release list (any thread)
    // The id of a new texture: never 0, never handed out twice.
    TextureId newTextureId() { return nextId_.fetch_add(1, std::memory_order_relaxed); }
    // A texture is being destroyed: its id goes on the release list while the
    // list is open.
    void textureReleased(TextureId id);
    // The list is kept while at least one reader (a GPU renderer) has it open,
    // so a process without one does not collect ids; closing the last reader
    // empties it. Each id is taken once: one GPU renderer reads it at a time.
    void openReleaseList();
    void closeReleaseList();
    // The ids released since the last call, oldest first; the list is emptied.
    std::vector<TextureId> takeReleasedTextures();

private:
    std::map<std::string, RefPtr<Texture2D>> textures_;
    size_t decodes_ = 0;
    bool acceptsEtc1_ = false;
    std::atomic<TextureId> nextId_{1};
    std::mutex releaseMutex_;
    int releaseReaders_ = 0;
    std::vector<TextureId> released_;
};

}  // namespace engine
