#include "engine/core/SpriteBatchNode.h"

#include "engine/core/DumpWriter.h"
#include "engine/core/TextureCache.h"

namespace engine {

// --- SpriteBatchNode

namespace {
uint64_t g_nextBatchKey = 1;
}

SpriteBatchNode::SpriteBatchNode() : cacheKey_(g_nextBatchKey++) {
    setTracksDescendants(true);
}

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& name, size_t capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(name), capacity);
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    if (!texture) return nullptr;
    RefPtr<SpriteBatchNode> b(new SpriteBatchNode());
    b->texture_ = texture;
    b->vertices_.reserve(capacity * 4);
    return b;
}

void SpriteBatchNode::collect(Node* node, const AffineTransform& world, const VisitState& state) {
    if (!node->isVisible()) return;
    AffineTransform w = world * node->getNodeToParentTransform();
    const auto& kids = node->getChildren();
    VisitState childState = state;
    // What a sprite hands down matters only to its children.
    if (!kids.empty() && dynamic_cast<Sprite*>(node)) {
        childState.opacity = node->isCascadeOpacityEnabled()
                                 ? uint8_t(unsigned(node->getOpacity()) * state.opacity / 255)
                                 : 255;
        Color3B c = node->getColor();
        childState.color = node->isCascadeColorEnabled()
                               ? Color3B(uint8_t(unsigned(c.r) * state.color.r / 255),
                                         uint8_t(unsigned(c.g) * state.color.g / 255),
                                         uint8_t(unsigned(c.b) * state.color.b / 255))
                               : Color3B::white();
    }
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) collect(kids[i].get(), w, childState);
    {
        uint8_t o = uint8_t(unsigned(node->getOpacity()) * state.opacity / 255);
        Color3B c = node->getColor();
        Color3B dc(uint8_t(unsigned(c.r) * state.color.r / 255), uint8_t(unsigned(c.g) * state.color.g / 255),
                   uint8_t(unsigned(c.b) * state.color.b / 255));
        node->appendBatchQuads(vertices_, texture_.get(), w, o, dc);
    }
    for (; i < kids.size(); ++i) collect(kids[i].get(), w, childState);
}

void SpriteBatchNode::rebuild(const AffineTransform& world, const VisitState& state) {
    vertices_.clear();
    VisitState childState = stateForChildren(state);
    for (auto& c : getChildren()) collect(c.get(), world, childState);
    builtWorld_ = world;
    builtOpacity_ = childState.opacity;
    builtColor_ = childState.color;
    dirty_ = false;
    built_ = true;
    ++version_;
}

void SpriteBatchNode::visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state) {
    if (!isVisible()) return;
    AffineTransform world = parentWorld * getNodeToParentTransform();
    VisitState childState = stateForChildren(state);
    const bool sameShape = world.a == builtWorld_.a && world.b == builtWorld_.b && world.c == builtWorld_.c &&
                           world.d == builtWorld_.d;
    const bool cameToRest = world != builtWorld_ && world == lastWorld_;
    if (!built_ || dirty_ || !sameShape || cameToRest || childState.opacity != builtOpacity_ ||
        childState.color != builtColor_)
        rebuild(world, state);
    lastWorld_ = world;
    const Vec2 offset(world.tx - builtWorld_.tx, world.ty - builtWorld_.ty);
    list.addCachedQuads(texture_.get(), blend_, vertices_.data(), uint32_t(vertices_.size()), cacheKey_,
                        version_, offset);
}

void SpriteBatchNode::describe(DumpWriter& out) const {
    out.field("image", texture_ ? texture_->getName() : "");
}

}  // namespace engine
