/*
 * Walks a draw list as a GPU renderer would, but only counts and checks. render() first takes
 * pending pictures, then goes through the commands in order, tracking the open target pass and the
 * cached batches. The statistics and the malformed count start afresh each frame, while cached_
 * and frames_ carry over.
 */
#include "engine/render/NullRenderer.h"

#include <iterator>

#include "engine/core/Texture2D.h"
#include "engine/core/TextureCache.h"

namespace engine {

NullRenderer::NullRenderer(bool etc1) : etc1_(etc1) {
    // This changes the shared TextureCache, so it reaches beyond this renderer.
    TextureCache::getInstance()->setAcceptsEtc1(etc1);
}

void NullRenderer::render(const DrawList& frame) {
    stats_ = RenderStats();
    malformed_ = 0;
    // The pictures a GPU renderer would upload now: their pixels are taken
    // (and dropped) as it would take them.
    for (const Texture2D* t : frame.textures)
        if (t->hasPendingPicture()) {
            t->takePicture(etc1_);
            ++stats_.picturesTaken;
        }
    const DrawCommand* openTarget = nullptr;
    for (const DrawCommand& c : frame.commands) {
        switch (c.type) {
            case DrawCommand::Type::Quads:
            case DrawCommand::Type::TriangleStrip: {
                // A range may end exactly at the list's end: first 8 and count 4 fit into 12
                // vertices. External commands are exempt from this check.
                if (!c.external && size_t(c.firstVertex) + c.vertexCount > frame.vertices.size())
                    ++malformed_;
                if (c.type == DrawCommand::Type::Quads && c.vertexCount % 4 != 0) ++malformed_;
                ++stats_.drawCalls;
                stats_.vertices += c.vertexCount;
                // Key 0 marks a command that is not cached.
                if (c.cacheKey) {
                    auto it = cached_.find(c.cacheKey);
                    if (it != cached_.end() && it->second.version == c.cacheVersion) ++stats_.uploadsSkipped;
                    // Written on a match too, because lastFrame has to be refreshed for the batch
                    // to stay remembered.
                    cached_[c.cacheKey] = Cached{c.cacheVersion, frames_};
                }
                break;
            }
            case DrawCommand::Type::BeginTarget:
                // A pass begun inside another counts as malformed, and the newer one becomes the
                // open pass.
                if (openTarget) ++malformed_;
                openTarget = &c;
                ++stats_.targetPasses;
                break;
            case DrawCommand::Type::ClearTarget:
                if (!openTarget || openTarget->target != c.target) ++malformed_;
                break;
            case DrawCommand::Type::EndTarget:
                if (!openTarget || openTarget->target != c.target) ++malformed_;
                openTarget = nullptr;
                break;
        }
    }
    // A pass still open after the last command lacks its EndTarget.
    if (openTarget) ++malformed_;
    // Batches that stopped drawing (their node is gone) are forgotten.
    for (auto it = cached_.begin(); it != cached_.end();)
        it = frames_ - it->second.lastFrame > kIdleFrames ? cached_.erase(it) : std::next(it);
    // Counted up after the sweep, so a batch drawn in this frame has age 0. One last drawn in
    // frame 10 survives frame 130 (age 120) and is dropped in frame 131.
    ++frames_;
}

}  // namespace engine
