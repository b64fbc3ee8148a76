#pragma once

#include <string>
#include <vector>

#include "engine/core/Sprite.h"

// A sparkle of the hint button drawn as `copies` identical sparkles over one
// another (the button sparkles once per route entry, all in step). The copies
// share one set of properties and one action, and go out as one run of quads,
// so a long route costs one node's update a frame instead of one per entry.
class SparkleStack : public engine::Sprite {
public:
    // Null when the picture is missing.
    static engine::RefPtr<SparkleStack> create(const std::string& imageName, int copies);
    const char* kind() const override { return "SparkleStack"; }
    int getCopies() const { return copies_; }

    void draw(engine::DrawList& list, const engine::AffineTransform& world,
              const engine::VisitState& state) override;
    void describe(engine::DumpWriter& out) const override;

private:
    SparkleStack() = default;
    int copies_ = 1;
    std::vector<engine::Vertex> quads_;
};
