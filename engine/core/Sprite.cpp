/*
 * Turns a texture and a pixel rectangle into one quad of four vertices. The factories and setters
 * all end in setTextureRect, which derives the content size and the empty_ flag; writeQuad then
 * computes the vertices, either for draw, which sends them to the draw list, or for
 * appendBatchQuads, which adds them to a batch. Flips, opacity and colour are applied when the
 * quad is written.
 */
#include "engine/core/Sprite.h"

#include "engine/core/DumpWriter.h"
#include "engine/core/TextureCache.h"

namespace engine {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

RefPtr<Sprite> Sprite::create() {
    return RefPtr<Sprite>(new Sprite());
}

RefPtr<Sprite> Sprite::create(const std::string& name) {
    return createWithTexture(TextureCache::getInstance()->addImage(name));
}

RefPtr<Sprite> Sprite::create(const std::string& name, Rect rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(name), rect);
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Size s = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, s.width, s.height));
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, Rect rect) {
    if (!texture) return nullptr;
    RefPtr<Sprite> s(new Sprite());
    // Must be set before setTextureRect, which reads texture_ to decide whether the sprite is
    // empty.
    s->texture_ = texture;
    s->setTextureRect(rect);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    RefPtr<Sprite> s(new Sprite());
    s->setSpriteFrame(frame);
    return s;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    Size s = texture ? texture->getContentSize() : Size();
    setTextureRect(Rect(0, 0, s.width, s.height));
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    // When empty_ is false there is a texture, and writeQuad relies on that when it reads the
    // texture's size. Code that changes texture_ must therefore call setTextureRect afterwards.
    empty_ = !texture_ || rect.size.width <= 0 || rect.size.height <= 0;
    setContentSize(rect.size);
    markDirty();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame leaves the current picture in place, unlike setTexture(nullptr), which clears
    // it.
    if (!frame) return;
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect());
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    // A sprite without a texture still gives a frame, one that carries only its size, so setting
    // that frame on another sprite passes the size on.
    if (!texture_) return SpriteFrame::createEmpty(rect_.size);
    return SpriteFrame::create(texture_.get(), rect_);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares texture and rectangle, not the frame object, so a separate frame with the same
    // values counts as displayed.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

std::string Sprite::getImageName() const {
    return texture_ ? texture_->getName() : std::string();
}

void Sprite::setFlipX(bool f) {
    flipX_ = f;
    markDirty();
}
void Sprite::setFlipY(bool f) {
    flipY_ = f;
    markDirty();
}

bool Sprite::hasContent() const {
    return !empty_;
}

void Sprite::appendQuad(std::vector<Vertex>& out, const AffineTransform& world, uint8_t opacity,
                        Color3B color) const {
    // Checked before the resize, or an empty sprite would leave four blank vertices in the list.
    if (empty_) return;
    const size_t first = out.size();
    out.resize(first + 4);
    writeQuad(out.data() + first, world, opacity, color);
}

bool Sprite::appendBatchQuads(std::vector<Vertex>& out, const Texture2D* texture,
                              const AffineTransform& world, uint8_t opacity, Color3B color) const {
    // False means the texture is not this sprite's; an empty sprite with the right texture returns
    // true and adds nothing.
    if (texture != texture_.get()) return false;
    appendQuad(out, world, opacity, color);
    return true;
}

bool Sprite::writeQuad(Vertex* out, const AffineTransform& world, uint8_t opacity, Color3B color) const {
    if (empty_) return false;
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // Pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide give u from
    // 0.25 to 0.375.
    float u0 = rect_.getMinX() / tw, u1 = rect_.getMaxX() / tw;
    float vTop = rect_.getMinY() / th, vBottom = rect_.getMaxY() / th;
    // Flipping swaps texture coordinates only, so the corners and the content size stay where they
    // are.
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    const float w = getContentSize().width, h = getContentSize().height;
    // The corners (0, 0), (w, 0), (0, h), (w, h) through the transform, as
    // AffineTransform::apply computes them.
    const Vec2 p0 = world.apply({0, 0}), p1 = world.apply({w, 0}), p2 = world.apply({0, h}),
               p3 = world.apply({w, h});
    // The rectangle's y runs down from the top of the texture, so the corners at local y 0 take
    // vBottom and those at h take vTop.
    out[0] = Vertex{p0.x, p0.y, u0, vBottom, color.r, color.g, color.b, opacity};
    out[1] = Vertex{p1.x, p1.y, u1, vBottom, color.r, color.g, color.b, opacity};
    out[2] = Vertex{p2.x, p2.y, u0, vTop, color.r, color.g, color.b, opacity};
    out[3] = Vertex{p3.x, p3.y, u1, vTop, color.r, color.g, color.b, opacity};
    return true;
}

void Sprite::draw(DrawList& list, const AffineTransform& world, const VisitState& state) {
    if (empty_) return;
    Vertex quad[4];
    writeQuad(quad, world, displayedOpacity(state), displayedColor(state));
    // The mask belongs to the shared list, so it is put back after this quad; otherwise later
    // nodes would inherit it.
    ColorMask saved = list.currentMask;
    if (mask_ != ColorMask::all()) list.currentMask = mask_;
    list.addQuads(texture_.get(), blend_, quad, 4);
    list.currentMask = saved;
}

void Sprite::describe(DumpWriter& out) const {
    out.field("image", getImageName());
    // The rectangle is written only when it differs from the whole texture, which for a sprite
    // without one means any rectangle other than all zeros.
    if (!(rect_ == Rect(0, 0, texture_ ? float(texture_->getPixelsWide()) : 0.f,
                        texture_ ? float(texture_->getPixelsHigh()) : 0.f))) {
        out.numbers("rect", {rect_.origin.x, rect_.origin.y, rect_.size.width, rect_.size.height});
    }
}

}  // namespace engine
