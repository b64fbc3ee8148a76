// Sections: geometry; tree; life cycle; timers; actions; drawing.

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"

namespace engine {

RefPtr<Node> Node::create() {
    return RefPtr<Node>(new Node());
}

Node::Node() = default;

Node::~Node() {
    // Children may outlive us (held elsewhere): they lose their parent.
    for (auto& c : children_) c->parent_ = nullptr;
    // The scheduler and the action manager were both handed this node's pointer, so both must drop
    // it before the memory goes. Actions are stopped as well, because a caller may still hold
    // references to them.
    Director* d = Director::getInstance();
    d->getScheduler().unscheduleAll(this);
    for (auto& a : actions_) a->stop();
    actions_.clear();
    if (registeredForActions_) d->getActionManager().remove(this);
}

// Tells each tracking ancestor which of its direct children leads to the change. If C sits in B
// and B in A, a change in C reports B to A. The node itself is not told, which is why the methods
// that change the child list also call descendantChanged(nullptr).
void Node::markDirty() {
    Node* through = this;
    for (Node* p = parent_; p; through = p, p = p->parent_)
        if (p->tracksDescendants_) p->descendantChanged(through);
}

// --- geometry

void Node::setPosition(Vec2 p) {
    // Setting an equal value returns early, so code that sets the same position every frame does
    // not keep notifying tracking ancestors.
    if (p == position_) return;
    position_ = p;
    markDirty();
}
void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_) return;
    anchor_ = a;
    markDirty();
}
void Node::setContentSize(Size s) {
    if (s == size_) return;
    size_ = s;
    markDirty();
}
void Node::setScale(float s) {
    setScale(s, s);
}
void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    markDirty();
}
void Node::setScaleX(float s) {
    setScale(s, scaleY_);
}
void Node::setScaleY(float s) {
    setScale(scaleX_, s);
}
void Node::setRotation(float r) {
    if (r == rotation_) return;
    rotation_ = r;
    markDirty();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markDirty();
}
void Node::setOpacity(uint8_t o) {
    if (o == opacity_) return;
    opacity_ = o;
    markDirty();
}
void Node::setColor(Color3B c) {
    if (c == color_) return;
    color_ = c;
    markDirty();
}
void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    markDirty();
}

AffineTransform Node::getNodeToParentTransform() const {
    float c = 1, s = 0;
    if (rotation_ != 0) {
        const float rad =
            -rotation_ * float(M_PI) / 180.0f;  // clockwise degrees -> counter-clockwise radians
        c = std::cos(rad);
        s = std::sin(rad);
    }
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The translation is chosen so that the anchor point lands on position_. With position (100,
    // 50), scale 2, no rotation and an anchor at (20, 10) points, tx is 60 and ty is 30; the
    // anchor then maps to 60 + 2 * 20 = 100 and 30 + 2 * 10 = 50.
    Vec2 ap = ignoreAnchor_ ? Vec2() : getAnchorPointInPoints();
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent is multiplied on the left, so a point passes through the node's own transform
    // first and the root's last. visit() builds its world transform in the same order.
    for (Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return transformRect(Rect(0, 0, size_.width, size_.height), getNodeToParentTransform());
}

// --- tree

void Node::addChild(Node* child) {
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->tag_ : kInvalidTag);
}

void Node::insertChild(Node* child, int z) {
    // Keeps children_ sorted by z, which visit() and the touch order of Menu rely on. upper_bound
    // places a node after those of equal z: adding z 0 to 0, 0, 5 puts it third, so later
    // additions draw on top. The child must not be in the list already.
    child->zOrder_ = z;
    auto it = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const RefPtr<Node>& n) { return zz < n->zOrder_; });
    children_.insert(it, RefPtr<Node>(child));
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    // A node has one parent at most; to move it, remove it from the old one first.
    if (child->parent_) {
        log("addChild: the node already has a parent");
        return;
    }
    RefPtr<Node> keep(child);
    insertChild(child, z);
    child->tag_ = tag;
    child->parent_ = this;
    markDirty();
    if (tracksDescendants_) descendantChanged(nullptr);
    // This comes last, so that onEnter() sees the parent, tag and z order in place. Under a node
    // that is not running, the child waits for the parent's own onEnter().
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // The list may hold the last reference, and the child is still used after being erased.
    RefPtr<Node> keep(child);
    // The child leaves the scene while it is still linked to its parent, so its onExit() can still
    // reach its ancestors.
    if (running_) child->onExit();
    // Without cleanup the child keeps its actions and timers, which suits a node that will be
    // added again.
    if (cleanup) child->cleanup();
    // The position is looked up only now, because the callbacks above may have changed the list.
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const RefPtr<Node>& n) { return n.get() == child; });
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    markDirty();
    if (tracksDescendants_) descendantChanged(nullptr);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> old;
    // Emptying the list first means that callbacks which add children cannot disturb this loop,
    // and what they add stays.
    old.swap(children_);
    for (auto& c : old) {
        if (running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
    markDirty();
    if (tracksDescendants_) descendantChanged(nullptr);
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only and returns the first match in drawing order.
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    // Erasing could otherwise free the child before it is inserted again. It gets no onExit() or
    // onEnter(), since it stays in the tree.
    RefPtr<Node> keep(child);
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const RefPtr<Node>& n) { return n.get() == child; });
    children_.erase(it);
    insertChild(child, z);
    markDirty();
    if (tracksDescendants_) descendantChanged(nullptr);
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

// --- life cycle

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their callbacks is entered by
    // addChild(). The loop runs over a copy, and its test skips children that were removed
    // meanwhile or are already running.
    running_ = true;
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
    // Cleared last, the reverse of onEnter(): a child removed by a callback during the loop still
    // gets its onExit() from removeChild(), and the parent test then keeps the loop from calling
    // it again.
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    // The copy keeps the children alive and the loop valid if a cleanup() override changes the
    // list.
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// --- timers

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler().scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler().unscheduleUpdate(this);
}
void Node::update(float) {}
void Node::schedule(TimerCallback cb, const std::string& key, float interval, int times, float delay) {
    Director::getInstance()->getScheduler().schedule(this, key, std::move(cb), interval, times, delay);
}
void Node::scheduleOnce(TimerCallback cb, const std::string& key, float delay) {
    // A one-shot with no delay still waits for the next timer pass.
    Director::getInstance()->getScheduler().schedule(this, key, std::move(cb), 0, 1, delay);
}
void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler().unschedule(this, key);
}
void Node::unscheduleAllTimers() {
    Director::getInstance()->getScheduler().unscheduleAll(this);
}
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler().isScheduled(this, key);
}

// --- actions

Action* Node::runAction(RefPtr<Action> action) {
    if (!action) return nullptr;
    if (action->getTarget()) return nullptr;  // already running somewhere: clone() it
    // Stored before it starts, so that startWithTarget() can already find the action on the node.
    // The list shares ownership, and the returned pointer is good only while something holds the
    // action.
    actions_.push_back(action);
    action->startWithTarget(this);
    // The node registers once, however many actions it runs, and leaves the manager when its last
    // action goes.
    if (!registeredForActions_) {
        registeredForActions_ = true;
        Director::getInstance()->getActionManager().add(this);
    }
    return action.get();
}

void Node::detachFinishedAction(Action* action) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [&](const RefPtr<Action>& a) { return a.get() == action; });
    if (it == actions_.end()) return;
    RefPtr<Action> keep = *it;
    actions_.erase(it);
    // The action is off the list before stop() runs, and keep holds it alive through the call.
    keep->stop();
    if (actions_.empty() && registeredForActions_) {
        registeredForActions_ = false;
        Director::getInstance()->getActionManager().remove(this);
    }
}

void Node::stopAction(Action* action) {
    if (action) detachFinishedAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag)) stopAction(a);
}

Action* Node::getActionByTag(int tag) const {
    for (auto& a : actions_)
        if (a->getTag() == tag) return a.get();
    return nullptr;
}

void Node::stopAllActions() {
    std::vector<RefPtr<Action>> old;
    // Swapping the list out first lets stop() touch the node's actions without breaking the loop.
    old.swap(actions_);
    for (auto& a : old) a->stop();
    if (registeredForActions_) {
        registeredForActions_ = false;
        Director::getInstance()->getActionManager().remove(this);
    }
}

// --- drawing

VisitState Node::stateForChildren(const VisitState& s) const {
    VisitState out;
    // With cascading off, children start again from full opacity or white, which cuts off not just
    // this node's value but everything inherited from further up.
    out.opacity = cascadeOpacity_ ? displayedOpacity(s) : 255;
    out.color = cascadeColor_ ? displayedColor(s) : Color3B::white();
    return out;
}

void Node::visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state) {
    // Hiding a node hides its whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    AffineTransform world = parentWorld * getNodeToParentTransform();
    VisitState childState = stateForChildren(state);
    size_t i = 0;
    // Relies on the z order of children_: negative children are drawn behind the node and the rest
    // in front. Children at -1, 0 and 3 give -1, the node, 0, 3.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(list, world, childState);
    // The node draws with the state from its parent, not childState, which may already include its
    // own opacity and colour.
    draw(list, world, state);
    for (; i < children_.size(); ++i) children_[i]->visit(list, world, childState);
}

void Node::draw(DrawList&, const AffineTransform&, const VisitState&) {}

bool Node::appendBatchQuads(std::vector<Vertex>&, const Texture2D*, const AffineTransform&, uint8_t,
                            Color3B) const {
    return false;
}

void Node::describe(DumpWriter&) const {}

}  // namespace engine
