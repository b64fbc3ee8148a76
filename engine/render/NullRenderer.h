#pragma once

#include <map>

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing; counts what a GPU renderer would do (tests, benchmarks,
// headless runs). Checks the list's shape as it goes: vertex ranges inside
// the list, quads in groups of four, passes begun and ended in pairs.
// It takes the pixels of every picture the first time a frame names it, as a
// GPU renderer uploads them (in ETC1 where there is a variant, as a phone's
// GPU takes it, unless `etc1` is off), and drops them.
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(bool etc1 = true);
    void render(const DrawList& frame) override;
    uint64_t framesRendered() const { return frames_; }
    // Problems found in the last frame (0 for a well-formed list).
    uint32_t malformedCommands() const { return malformed_; }
    // Cached batches it remembers; one that has not drawn for
    // kIdleFrames frames is forgotten, as the GL renderer frees its buffer.
    size_t cachedBatches() const { return cached_.size(); }
    static constexpr uint64_t kIdleFrames = 120;

private:
    struct Cached {
        uint64_t version = 0;
        uint64_t lastFrame = 0;
    };
    bool etc1_ = true;
    uint64_t frames_ = 0;
    uint32_t malformed_ = 0;
    std::map<uint64_t, Cached> cached_;  // by cache key
};

}  // namespace engine
