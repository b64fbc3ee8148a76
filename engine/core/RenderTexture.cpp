/*
 * Records drawing into a texture as passes on the director's off-screen list and shows the result
 * through a child sprite. begin() opens a pass and end() closes it; drawing_ tells the other
 * methods whether one is open.
 */
#include "engine/core/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"

namespace engine {

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    RefPtr<Texture2D> t = Texture2D::createRenderTarget(width, height);
    if (!t) return nullptr;
    RefPtr<RenderTexture> rt(new RenderTexture());
    rt->texture_ = t;
    rt->sprite_ = Sprite::createWithTexture(t.get());
    rt->setContentSize(Size(float(width), float(height)));
    rt->sprite_->setPosition(float(width) / 2, float(height) / 2);
    rt->addChild(rt->sprite_.get());
    return rt;
}

void RenderTexture::begin() {
    // Passes do not nest: a second begin() is ignored, and the first end() closes the pass.
    if (drawing_) return;
    drawing_ = true;
    ++passes_;
    Director::getInstance()->getOffscreenPasses().beginTarget(texture_.get());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Only a pass opened here is closed here, so a clear inside a caller's pass leaves it open.
    bool own = !drawing_;
    if (own) begin();
    Director::getInstance()->getOffscreenPasses().clearTarget(texture_.get(), Color4F(r, g, b, a));
    if (own) end();
}

void RenderTexture::visitNode(Node* node, ColorMask mask) {
    if (!drawing_ || !node) return;
    DrawList& list = Director::getInstance()->getOffscreenPasses();
    // The mask is state of the shared list, so it is put back for whatever is recorded next.
    ColorMask saved = list.currentMask;
    list.currentMask = mask;
    node->visit(list, AffineTransform::identity(), VisitState());
    list.currentMask = saved;
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    Director::getInstance()->getOffscreenPasses().endTarget(texture_.get());
}

}  // namespace engine
