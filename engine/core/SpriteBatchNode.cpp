/*
 * Gathers the quads of a tree of nodes into one vertex array and draws them with a single command.
 * descendantChanged only marks what is stale; the next visit picks between a whole rebuild, a
 * rebuild of the marked ranges, or reusing the array with an offset. Both rebuilds go through
 * collect and raise version_, which is passed along with the cache key. The ranges in spans_
 * follow the order of the children and together cover vertices_ without gaps.
 */
#include "engine/core/SpriteBatchNode.h"

#include <algorithm>

#include "engine/core/DumpWriter.h"
#include "engine/core/TextureCache.h"

namespace engine {

// --- SpriteBatchNode

namespace {
// Each batch takes its own number at construction, so two batches never share a cache key.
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
    // Four vertices per quad, so capacity 29 reserves 116. It is no limit: the vector grows when
    // more are added.
    b->vertices_.reserve(capacity * 4);
    return b;
}

void SpriteBatchNode::descendantChanged(Node* child) {
    if (dirty_) return;
    // batchSpan_ is only an index left by an earlier rebuild. If it is out of range or its span
    // names another child, it is stale, and only a whole rebuild can assign it again.
    if (!child || child->parent_ != this || child->batchSpan_ >= spans_.size() ||
        spans_[child->batchSpan_].child != child) {
        dirty_ = true;
        return;
    }
    Span& span = spans_[child->batchSpan_];
    // Each span is listed once; a duplicate would make rebuildChanged subtract its old count from
    // the total twice.
    if (span.changed) return;
    span.changed = true;
    changedSpans_.push_back(child->batchSpan_);
}

void SpriteBatchNode::collect(std::vector<Vertex>& out, Node* node, const AffineTransform& world,
                              const VisitState& state) {
    // Hides the whole subtree. A hidden direct child still gets a span, with count 0, so it can be
    // marked when it is shown again.
    if (!node->isVisible()) return;
    AffineTransform w = world * node->getNodeToParentTransform();
    const auto& kids = node->getChildren();
    VisitState childState = state;
    // What a sprite hands down matters only to its children.
    if (!kids.empty() && dynamic_cast<Sprite*>(node)) {
        // Opacity multiplies down the tree with rounding down: 128 under 128 gives 16384 / 255 =
        // 64. With cascading off, children start again from 255.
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
    // Children with negative z-order go in before the node's own quad and the rest after it. The
    // loop stops at the first non-negative one, so the list must be sorted by z-order.
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) collect(out, kids[i].get(), w, childState);
    {
        uint8_t o = uint8_t(unsigned(node->getOpacity()) * state.opacity / 255);
        Color3B c = node->getColor();
        Color3B dc(uint8_t(unsigned(c.r) * state.color.r / 255), uint8_t(unsigned(c.g) * state.color.g / 255),
                   uint8_t(unsigned(c.b) * state.color.b / 255));
        // The result is ignored: a node that adds no quads still has its children collected.
        node->appendBatchQuads(out, texture_.get(), w, o, dc);
    }
    for (; i < kids.size(); ++i) collect(out, kids[i].get(), w, childState);
}

void SpriteBatchNode::rebuild(const AffineTransform& world, const VisitState& state) {
    vertices_.clear();
    spans_.clear();
    changedSpans_.clear();
    VisitState childState = stateForChildren(state);
    for (auto& c : getChildren()) {
        const size_t first = vertices_.size();
        collect(vertices_, c.get(), world, childState);
        c->batchSpan_ = uint32_t(spans_.size());
        spans_.push_back({c.get(), uint32_t(first), uint32_t(vertices_.size() - first), 0, 0, false});
    }
    // A span is marked at most once between rebuilds, so this is all the room the list needs.
    changedSpans_.reserve(spans_.size());
    builtWorld_ = world;
    builtChildState_ = childState;
    dirty_ = false;
    built_ = true;
    ++version_;
    ++wholeRebuilds_;
}

void SpriteBatchNode::rebuildChanged() {
    // Each changed child is collected again where the batch was built.
    fresh_.clear();
    size_t total = vertices_.size();
    bool sameCounts = true;
    for (uint32_t i : changedSpans_) {
        Span& span = spans_[i];
        span.freshFirst = uint32_t(fresh_.size());
        // Uses the transform and state of the last whole rebuild, not the current ones, so the new
        // vertices match the untouched ranges and visit's offset suits them all.
        collect(fresh_, span.child, builtWorld_, builtChildState_);
        span.fresh = uint32_t(fresh_.size() - span.freshFirst);
        sameCounts = sameCounts && span.fresh == span.count;
        total = total - span.count + span.fresh;
    }
    if (sameCounts) {
        // Each new range takes the place of the old one.
        for (uint32_t i : changedSpans_) {
            Span& span = spans_[i];
            std::copy_n(fresh_.data() + span.freshFirst, span.count, vertices_.data() + span.first);
            span.changed = false;
        }
    } else {
        // The old vertices with the changed ranges replaced, copied in runs.
        if (spare_.size() < total) spare_.resize(total);
        Vertex* out = spare_.data();
        const Vertex* old = vertices_.data();
        size_t at = 0;        // vertices written to spare_
        size_t runStart = 0;  // where in the old vertices the run not yet copied begins
        for (Span& span : spans_) {
            if (!span.changed) {
                // Nothing is written until the run is copied.
                span.first = uint32_t(at + (span.first - runStart));
                continue;
            }
            const size_t run = span.first - runStart;
            std::copy_n(old + runStart, run, out + at);
            at += run;
            runStart = size_t(span.first) + span.count;
            std::copy_n(fresh_.data() + span.freshFirst, span.fresh, out + at);
            span.first = uint32_t(at);
            span.count = span.fresh;
            span.changed = false;
            at += span.fresh;
        }
        std::copy_n(old + runStart, vertices_.size() - runStart, out + at);
        // Trims a spare_ left larger by an earlier swap, since the size of vertices_ is the number
        // of vertices drawn.
        spare_.resize(total);
        vertices_.swap(spare_);
    }
    changedSpans_.clear();
    ++version_;
}

void SpriteBatchNode::visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state) {
    if (!isVisible()) return;
    AffineTransform world = parentWorld * getNodeToParentTransform();
    VisitState childState = stateForChildren(state);
    const bool sameShape = world.a == builtWorld_.a && world.b == builtWorld_.b && world.c == builtWorld_.c &&
                           world.d == builtWorld_.d;
    // Built at x 100 and sliding to 110 and 120, the batch draws with offsets 10 and 20. A second
    // visit at 120 rebuilds there, and the offset returns to 0.
    const bool cameToRest = world != builtWorld_ && world == lastWorld_;
    // An offset can only express a move, so a change of scale, rotation, opacity or colour needs
    // every vertex made again.
    if (!built_ || dirty_ || !sameShape || cameToRest || childState.opacity != builtChildState_.opacity ||
        childState.color != builtChildState_.color)
        rebuild(world, state);
    else if (!changedSpans_.empty())
        rebuildChanged();
    lastWorld_ = world;
    const Vec2 offset(world.tx - builtWorld_.tx, world.ty - builtWorld_.ty);
    list.addCachedQuads(texture_.get(), blend_, vertices_.data(), uint32_t(vertices_.size()), cacheKey_,
                        version_, offset);
}

void SpriteBatchNode::describe(DumpWriter& out) const {
    out.field("image", texture_ ? texture_->getName() : "");
}

}  // namespace engine
