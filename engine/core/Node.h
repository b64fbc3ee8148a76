#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class DrawList;
class DumpWriter;
class Texture2D;
struct Vertex;

// Display state a parent hands to its children while the tree is visited.
struct VisitState {
    uint8_t opacity = 255;             // the parent's displayed opacity (255 unless it cascades)
    Color3B color = Color3B::white();  // the parent's displayed colour (white unless it cascades)
};

// The base of the scene graph.
//
// Geometry: `position` is where the anchor point sits in the parent's space;
// the anchor is a fraction of the content size ((0.5, 0.5) by default, (0, 0)
// for layers, scenes and menus, which also place their own origin at their
// position). Rotation is in degrees, clockwise. Children are kept ordered by
// z-order; children with equal z keep the order in which they were added.
// Children with z < 0 are drawn before the node itself, the rest after it.
//
// Ownership: a parent holds its children (RefPtr); everything else refers to
// nodes through raw pointers or its own RefPtr. removeFromParent(true) (the
// default) also cleans the node up: its actions and timers stop for good.
//
// Time: actions and timers of a node advance only while the node is in the
// running scene (isRunning()) and the director is not paused.
class Node : public Ref {
public:
    static RefPtr<Node> create();

    // Short name of the node kind in scene dumps ("Node", "Sprite", "Label", ...).
    virtual const char* kind() const { return "Node"; }

    // --- geometry
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return size_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }  // the x scale (equal to y when set uniformly)
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degreesClockwise);
    float getRotation() const { return rotation_; }
    // Layers, scenes and menus: the node's origin is at its position whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // --- appearance
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B color);
    Color3B getColor() const { return color_; }
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // When set, children draw with their opacity / colour multiplied by this node's.
    void setCascadeOpacityEnabled(bool on) {
        cascadeOpacity_ = on;
        markDirty();
    }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) {
        cascadeColor_ = on;
        markDirty();
    }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- identity and user data
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setUserData(intptr_t value) { userValue_ = value; }
    intptr_t getUserData() const { return userValue_; }
    void setUserPointer(void* p) { userPointer_ = p; }
    void* getUserPointer() const { return userPointer_; }
    static constexpr int kInvalidTag = -1;

    // --- tree
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // Removing with cleanup (the default) stops the child's actions and timers for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // First child (in drawing order) with the tag, or null.
    Node* getChildByTag(int tag) const;
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void reorderChild(Node* child, int zOrder);
    void setZOrder(int z);  // reorders within the parent
    int getZOrder() const { return zOrder_; }

    // --- coordinates
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // World (scene) points to the node's own space, origin at its bottom left.
    Vec2 convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
    // Same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 world) const {
        return convertToNodeSpace(world) - getAnchorPointInPoints();
    }
    Vec2 convertToWorldSpaceAR(Vec2 local) const {
        return convertToWorldSpace(local + getAnchorPointInPoints());
    }
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- life cycle
    bool isRunning() const { return running_; }
    // Called when the node (with its scene) starts or stops being shown.
    virtual void onEnter();
    virtual void onExit();
    // Stops the node's actions and timers and those of its children.
    virtual void cleanup();

    // --- timers (run while the node is running and the director is not paused)
    using TimerCallback = std::function<void(float dt)>;
    static constexpr int kRepeatForever = -1;
    // update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // `callback` every `interval` seconds (0: every frame), `times` times in all
    // (kRepeatForever: until unscheduled); the first call comes after `delay`
    // seconds when delay > 0, else after one interval. Re-scheduling a key
    // replaces its timer.
    void schedule(TimerCallback callback, const std::string& key, float interval = 0,
                  int times = kRepeatForever, float delay = 0);
    // One call after `delay` seconds.
    void scheduleOnce(TimerCallback callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllTimers();  // timers and the per-frame update
    bool isScheduled(const std::string& key) const;

    // --- actions (the node keeps the actions it runs; they refer back to it weakly)
    Action* runAction(RefPtr<Action> action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    void stopAllActions();
    size_t getNumberOfRunningActions() const { return actions_.size(); }

    // --- drawing
    // Adds this node and its visible children to the list. `parentWorld` is the
    // parent's node-to-world transform.
    virtual void visit(DrawList& list, const AffineTransform& parentWorld, const VisitState& state);
    // Draws only this node (children are handled by visit).
    virtual void draw(DrawList& list, const AffineTransform& world, const VisitState& displayed);
    // A sprite batch of `texture` collects its children through this: the
    // node's own quads in world space, with its displayed opacity and colour.
    // False (nothing added) when the node draws nothing of that texture.
    virtual bool appendBatchQuads(std::vector<Vertex>& out, const Texture2D* texture,
                                  const AffineTransform& world, uint8_t opacity, Color3B color) const;

    // --- scene dump: writes the fields of the node kind (the common ones are written for it)
    virtual void describe(DumpWriter& out) const;

    // Internal: the action step loop and the scheduler use these.
    std::vector<RefPtr<Action>>& actionsForStep() { return actions_; }
    void detachFinishedAction(Action* action);

protected:
    Node();
    ~Node() override;

    // Called on every change that alters how this node or a descendant draws
    // (geometry, colour, visibility, children); ancestors keeping cached
    // vertices (batches) hear about it through descendantChanged(), which
    // names the child of theirs the change came through, or null when their
    // own list of children changed.
    void markDirty();
    virtual void descendantChanged(Node* /*throughChild*/) {}
    void setTracksDescendants(bool on) { tracksDescendants_ = on; }

    // Displayed opacity / colour given what the parent hands down.
    uint8_t displayedOpacity(const VisitState& s) const {
        return uint8_t(unsigned(opacity_) * s.opacity / 255);
    }
    Color3B displayedColor(const VisitState& s) const {
        return {uint8_t(unsigned(color_.r) * s.color.r / 255), uint8_t(unsigned(color_.g) * s.color.g / 255),
                uint8_t(unsigned(color_.b) * s.color.b / 255)};
    }
    VisitState stateForChildren(const VisitState& s) const;

    void insertChild(Node* child, int z);

private:
    friend class ActionManager;
    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    std::vector<RefPtr<Action>> actions_;
    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchor_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool tracksDescendants_ = false;
    bool registeredForActions_ = false;
    size_t actionSlot_ = 0;  // its place in the action manager's list while registered
    friend class SpriteBatchNode;
    uint32_t batchSpan_ = 0;  // its entry in its batch parent's table of vertex ranges
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    intptr_t userValue_ = 0;
    void* userPointer_ = nullptr;
};

}  // namespace engine
