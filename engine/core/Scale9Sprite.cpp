/*
 * Draws a picture frame as up to nine quads, so that it can fill a size other than its own.
 * create() fixes the source rectangle and the clamped insets; draw() builds matching grid lines in
 * the picture and in node space and emits one quad per non-empty cell.
 */
#include "engine/core/Scale9Sprite.h"

#include <algorithm>

#include "engine/core/DrawList.h"
#include "engine/core/DumpWriter.h"
#include "engine/core/TextureCache.h"

namespace engine {

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& name, Rect rect, Rect insets) {
    Texture2D* t = TextureCache::getInstance()->addImage(name);
    if (!t) return nullptr;
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->texture_ = t;
    s->rect_ = rect;
    // Keep the inner rectangle inside the frame.
    float x = std::clamp(insets.origin.x, 0.0f, rect.size.width);
    // Origin is clamped first because the size limits below depend on it. In a frame 20 wide,
    // insets at x 15 with width 10 end up with width 5. The frame's own size must not be negative,
    // as std::clamp needs ordered bounds.
    float y = std::clamp(insets.origin.y, 0.0f, rect.size.height);
    float w = std::clamp(insets.size.width, 0.0f, rect.size.width - x);
    float h = std::clamp(insets.size.height, 0.0f, rect.size.height - y);
    s->insets_ = Rect(x, y, w, h);
    s->setContentSize(rect.size);
    return s;
}

void Scale9Sprite::draw(DrawList& list, const AffineTransform& world, const VisitState& state) {
    Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // Source columns / rows in pixels (y from the top of the picture).
    float sx[4] = {rect_.getMinX(), rect_.getMinX() + insets_.getMinX(), rect_.getMinX() + insets_.getMaxX(),
                   rect_.getMaxX()};
    float sy[4] = {rect_.getMinY(), rect_.getMinY() + insets_.getMinY(), rect_.getMinY() + insets_.getMaxY(),
                   rect_.getMaxY()};
    // The caps are what the inner rectangle leaves on each side, in picture pixels used one to one
    // as node units.
    float left = insets_.getMinX(), right = rect_.size.width - insets_.getMaxX();
    float top = insets_.getMinY(), bottom = rect_.size.height - insets_.getMaxY();
    // Shrink the caps proportionally when the size is smaller than they are.
    float fx = (left + right) > size.width && left + right > 0 ? size.width / (left + right) : 1;
    // Caps of 10 and 30 in a height of 20 get factor 0.5 and become 5 and 15, which leaves no
    // middle row. The sum is tested so that a frame without caps never divides by zero.
    float fy = (top + bottom) > size.height && top + bottom > 0 ? size.height / (top + bottom) : 1;
    float dx[4] = {0, left * fx, size.width - right * fx, size.width};
    // Listed from the top down to match sy, so one row index serves both the picture and the node.
    float dy[4] = {size.height, size.height - top * fy, bottom * fy, 0};  // node space, y up
    uint8_t o = displayedOpacity(state);
    Color3B c = displayedColor(state);
    // Nine cells of four vertices each is the most the loops can write.
    Vertex v[36];
    uint32_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Empty cells are skipped, such as the middle when the caps fill the size or a side
            // whose cap is 0.
            if (dx[col + 1] - dx[col] <= 0 || dy[row] - dy[row + 1] <= 0) continue;
            float u0 = sx[col] / tw, u1 = sx[col + 1] / tw;
            float vt = sy[row] / th, vb = sy[row + 1] / th;
            Vec2 p[4] = {world.apply({dx[col], dy[row + 1]}), world.apply({dx[col + 1], dy[row + 1]}),
                         world.apply({dx[col], dy[row]}), world.apply({dx[col + 1], dy[row]})};
            // Same corner order as p, bottom pair first, so the bottom vertices take the lower
            // picture row vb.
            float us[4] = {u0, u1, u0, u1}, vs[4] = {vb, vb, vt, vt};
            for (int i = 0; i < 4; ++i) v[n++] = Vertex{p[i].x, p[i].y, us[i], vs[i], c.r, c.g, c.b, o};
        }
    }
    list.addQuads(texture_.get(), BlendFunc::alphaNonPremultiplied(), v, n);
}

void Scale9Sprite::describe(DumpWriter& out) const {
    out.field("image", getImageName());
}

}  // namespace engine
