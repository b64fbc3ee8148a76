/*
 * Draws one picture several times over itself in a single batch. draw has the sprite base build
 * one quad, repeats its four vertices for the other copies and hands the whole run to the draw
 * list.
 */
#include "play/SparkleStack.h"

#include "engine/core/DumpWriter.h"
#include "engine/core/TextureCache.h"

using namespace engine;

RefPtr<SparkleStack> SparkleStack::create(const std::string& imageName, int copies) {
    Texture2D* texture = TextureCache::getInstance()->addImage(imageName);
    if (!texture) return nullptr;
    RefPtr<SparkleStack> s(new SparkleStack());
    s->copies_ = copies < 1 ? 1 : copies;
    s->setTexture(texture);
    return s;
}

void SparkleStack::draw(DrawList& list, const AffineTransform& world, const VisitState& state) {
    if (!hasContent()) return;
    quads_.clear();
    quads_.reserve(size_t(copies_) * 4);
    appendQuad(quads_, world, displayedOpacity(state), displayedColor(state));
    if (quads_.size() != 4) return;
    const Vertex one[4] = {quads_[0], quads_[1], quads_[2], quads_[3]};
    // The source is the separate array, since a vector's insert must not read from the vector
    // itself. With three copies the loop runs twice and leaves 12 vertices.
    for (int i = 1; i < copies_; ++i) quads_.insert(quads_.end(), one, one + 4);
    ColorMask saved = list.currentMask;
    if (getColorMask() != ColorMask::all()) list.currentMask = getColorMask();
    list.addQuads(getTexture(), getBlendFunc(), quads_.data(), uint32_t(quads_.size()));
    list.currentMask = saved;
}

void SparkleStack::describe(DumpWriter& out) const {
    Sprite::describe(out);
    out.field("copies", copies_);
}
