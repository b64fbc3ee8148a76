/*
 * Draws the part of a sprite's picture that matches a percentage, as one quad. The setters clamp
 * their input and mark the node dirty; getShownRect() turns midpoint, rate and percentage into a
 * rectangle, and draw() maps that rectangle to texture coordinates. The sprite serves as the
 * source of texture, texture rectangle and blend function, while transform, size, opacity and
 * colour come from this node.
 */
#include "engine/core/ProgressTimer.h"

#include <algorithm>

#include "engine/core/DrawList.h"
#include "engine/core/DumpWriter.h"

namespace engine {

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    RefPtr<ProgressTimer> p(new ProgressTimer());
    p->sprite_ = sprite;
    // The size is copied here once, and getShownRect() and draw() scale by this node's size rather
    // than the sprite's.
    p->setContentSize(sprite->getContentSize());
    return p;
}

void ProgressTimer::setMidpoint(Vec2 m) {
    midpoint_ = Vec2(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
    markDirty();
}

void ProgressTimer::setBarChangeRate(Vec2 r) {
    rate_ = Vec2(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f));
    markDirty();
}

void ProgressTimer::setPercentage(float p) {
    p = std::clamp(p, 0.0f, 100.0f);
    // Setting the same value again leaves cached vertices of ancestors valid.
    if (p == percentage_) return;
    percentage_ = p;
    markDirty();
}

namespace {
// The shown interval [lo, hi] in 0..1 on one axis: length `len` around `mid`,
// pushed back inside 0..1.
void span(float mid, float len, float& lo, float& hi) {
    // With mid 0 and len 0.5 this starts as -0.25..0.25 and is pushed to 0..0.5; with mid 1 it
    // ends as 0.5..1.
    lo = mid - len / 2;
    hi = mid + len / 2;
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > 1) {
        lo -= hi - 1;
        hi = 1;
    }
    lo = std::max(0.0f, lo);
}
}  // namespace

Rect ProgressTimer::getShownRect() const {
    float a = percentage_ / 100;
    float lx, hx, ly, hy;
    // Rate 0 gives length 1 at any percentage and rate 1 gives the plain fraction; rate 0.5 at 50
    // % gives 0.5 + 0.25 = 0.75.
    span(midpoint_.x, (1 - rate_.x) + a * rate_.x, lx, hx);
    span(midpoint_.y, (1 - rate_.y) + a * rate_.y, ly, hy);
    Size s = getContentSize();
    return Rect(lx * s.width, ly * s.height, (hx - lx) * s.width, (hy - ly) * s.height);
}

void ProgressTimer::draw(DrawList& list, const AffineTransform& world, const VisitState& state) {
    if (!sprite_->hasContent()) return;
    Rect shown = getShownRect();
    // This also keeps uAt and vAt from dividing by a zero content size, since the shown part is
    // then empty too.
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    Texture2D* t = sprite_->getTexture();
    Rect tr = sprite_->getTextureRect();
    Size s = getContentSize();
    float tw = float(t->getPixelsWide()), th = float(t->getPixelsHigh());
    auto uAt = [&](float x) { return (tr.getMinX() + tr.size.width * (x / s.width)) / tw; };
    // Node y grows upwards, picture rows downwards.
    auto vAt = [&](float y) { return (tr.getMinY() + tr.size.height * (1 - y / s.height)) / th; };
    uint8_t o = displayedOpacity(state);
    Color3B c = displayedColor(state);
    float x0 = shown.getMinX(), x1 = shown.getMaxX(), y0 = shown.getMinY(), y1 = shown.getMaxY();
    // Corner order is bottom left, bottom right, top left, top right, the same as in Scale9Sprite.
    Vec2 p[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 w = world.apply(p[i]);
        v[i] = Vertex{w.x, w.y, uAt(p[i].x), vAt(p[i].y), c.r, c.g, c.b, o};
    }
    list.addQuads(t, sprite_->getBlendFunc(), v, 4);
}

void ProgressTimer::describe(DumpWriter& out) const {
    out.field("image", sprite_->getImageName());
    out.field("percentage", percentage_);
}

}  // namespace engine
