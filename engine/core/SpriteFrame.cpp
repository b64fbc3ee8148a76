/*
 * Builds sprite frames, each a texture with a rectangle, and the animations that hold lists of
 * them. The image name overloads look the texture up in TextureCache and return null when there is
 * none.
 */
#include "engine/core/SpriteFrame.h"

#include "engine/core/Animation.h"
#include "engine/core/TextureCache.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, Rect rect) {
    if (!texture) return nullptr;
    RefPtr<SpriteFrame> f(new SpriteFrame());
    f->texture_ = texture;
    f->rect_ = rect;
    return f;
}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& imageName, Rect rect) {
    return create(TextureCache::getInstance()->addImage(imageName), rect);
}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& imageName) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageName);
    if (!t) return nullptr;
    return create(t, Rect(0, 0, t->getContentSize().width, t->getContentSize().height));
}

// A frame with a size but no texture: a sprite given it draws nothing yet takes on that content
// size.
RefPtr<SpriteFrame> SpriteFrame::createEmpty(Size size) {
    RefPtr<SpriteFrame> f(new SpriteFrame());
    f->rect_ = Rect(0, 0, size.width, size.height);
    return f;
}

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delay, unsigned loops) {
    RefPtr<Animation> a(new Animation());
    for (auto& f : frames)
        if (f) a->frames_.push_back(f);
    a->delay_ = delay;
    // Zero loops counts as one.
    a->loops_ = loops ? loops : 1;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

}  // namespace engine
