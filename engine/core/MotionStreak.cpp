/*
 * Records where a moving node has been and draws the path as a textured ribbon that fades with
 * age. While the node is in the running scene, update() ages the points, drops the expired ones
 * and may append the current place. visit() then rebuilds the strip from the points, oldest first,
 * with two vertices for each.
 */
#include "engine/core/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DrawList.h"
#include "engine/core/TextureCache.h"

namespace engine {

RefPtr<MotionStreak> MotionStreak::create(float fade, float minSeg, float stroke, Color3B color,
                                          const std::string& imageName) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageName);
    if (!t) return nullptr;
    return create(fade, minSeg, stroke, color, t);
}

RefPtr<MotionStreak> MotionStreak::create(float fade, float minSeg, float stroke, Color3B color,
                                          Texture2D* t) {
    // The fade time must be positive, since visit() divides each point's age by it.
    if (!t || fade <= 0) return nullptr;
    RefPtr<MotionStreak> m(new MotionStreak());
    m->texture_ = t;
    m->fade_ = fade;
    m->minSegment_ = std::max(0.0f, minSeg);
    m->stroke_ = stroke;
    m->setColor(color);
    m->setAnchorPoint(Vec2(0, 0));
    return m;
}

void MotionStreak::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void MotionStreak::update(float dt) {
    for (auto& p : points_) p.age += dt;
    points_.erase(
        std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return p.age >= fade_; }),
        points_.end());
    Vec2 here = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    // Distance is measured from the last recorded point, not the last frame: with a minimum of 3,
    // two steps of 2 in one direction record only after the second. An empty trail takes the
    // current place at once.
    if (points_.empty() || points_.back().position.distance(here) >= minSegment_)
        points_.push_back({here, 0});
}

void MotionStreak::visit(DrawList& list, const AffineTransform&, const VisitState& state) {
    if (!isVisible() || points_.size() < 2) return;
    strip_.clear();
    uint8_t base = displayedOpacity(state);
    Color3B c = displayedColor(state);
    float half = stroke_ / 2;
    size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour; the two ends use
        // themselves for the missing one.
        Vec2 a = points_[i > 0 ? i - 1 : 0].position, b = points_[i + 1 < n ? i + 1 : n - 1].position;
        Vec2 d = b - a;
        float len = d.length();
        // Coinciding neighbours give no direction, so a fixed normal avoids dividing by zero.
        Vec2 normal = len > 0 ? Vec2(-d.y / len, d.x / len) : Vec2(0, 1);
        // With a fade of 2 and an age of 0.5, life is 0.75, so a base opacity of 200 becomes 150.
        float life = 1 - points_[i].age / fade_;
        uint8_t o = uint8_t(std::clamp(float(base) * life, 0.0f, 255.0f));
        // At least two points are certain here, so n - 1 is never zero.
        float v = float(i) / float(n - 1);
        Vec2 p = points_[i].position;
        strip_.push_back(Vertex{p.x + normal.x * half, p.y + normal.y * half, 0, v, c.r, c.g, c.b, o});
        strip_.push_back(Vertex{p.x - normal.x * half, p.y - normal.y * half, 1, v, c.r, c.g, c.b, o});
    }
    list.addStrip(texture_.get(), BlendFunc::alphaNonPremultiplied(), strip_.data(), uint32_t(strip_.size()));
}

}  // namespace engine
