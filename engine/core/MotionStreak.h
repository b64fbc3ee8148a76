#pragma once

#include <string>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/core/Texture2D.h"

namespace engine {

// A fading trail behind a moving point. Move the streak node (set its
// position every frame to follow something); each frame, while it is running,
// it records its position in world space when it has moved at least
// `minSegment` points since the last recorded one, and forgets points older
// than `fade` seconds. It draws one triangle strip `stroke` points wide whose
// opacity falls from the streak's colour to 0 with the age of its points.
class MotionStreak : public Node {
public:
    static RefPtr<MotionStreak> create(float fade, float minSegment, float stroke, Color3B color,
                                       const std::string& imageName);
    static RefPtr<MotionStreak> create(float fade, float minSegment, float stroke, Color3B color,
                                       Texture2D* texture);
    const char* kind() const override { return "MotionStreak"; }

    void setFastMode(bool on) { fastMode_ = on; }
    bool isFastMode() const { return fastMode_; }
    // Forgets the trail.
    void reset() { points_.clear(); }
    struct Point {
        Vec2 position;  // world space
        float age = 0;
    };
    const std::vector<Point>& getPoints() const { return points_; }
    float getStroke() const { return stroke_; }
    Texture2D* getTexture() const { return texture_.get(); }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // The streak is already in world space: its own transform is not applied.
    void visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state) override;

protected:
    MotionStreak() = default;
    RefPtr<Texture2D> texture_;
    float fade_ = 1, minSegment_ = 1, stroke_ = 1;
    bool fastMode_ = false;
    std::vector<Point> points_;
    std::vector<Vertex> strip_;
};

}  // namespace engine
