#include "engine/render/NullRenderer.h"

namespace engine {

void NullRenderer::render(const DrawList& frame) {
    stats_ = RenderStats();
    malformed_ = 0;
    const DrawCommand* openTarget = nullptr;
    for (const DrawCommand& c : frame.commands) {
        switch (c.type) {
            case DrawCommand::Type::Quads:
            case DrawCommand::Type::TriangleStrip: {
                if (!c.external && size_t(c.firstVertex) + c.vertexCount > frame.vertices.size())
                    ++malformed_;
                if (c.type == DrawCommand::Type::Quads && c.vertexCount % 4 != 0) ++malformed_;
                ++stats_.drawCalls;
                stats_.vertices += c.vertexCount;
                if (c.cacheKey) {
                    auto it = cachedVersions_.find(c.cacheKey);
                    if (it != cachedVersions_.end() && it->second == c.cacheVersion) ++stats_.uploadsSkipped;
                    cachedVersions_[c.cacheKey] = c.cacheVersion;
                }
                break;
            }
            case DrawCommand::Type::BeginTarget:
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
    if (openTarget) ++malformed_;
    ++frames_;
}

}  // namespace engine
