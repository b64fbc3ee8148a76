/*
 * Connects a node to touch and back-key input for as long as it is running. The setters store
 * their setting and touch the dispatcher or Director only while the layer runs; otherwise
 * onEnter() applies the stored flags later. onExit() undoes the registrations, and the destructor
 * repeats the removal as a last resort.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    return RefPtr<Layer>(new Layer());
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0, 0));
    // The size is read once, here, so the design resolution should be set before layers are
    // created.
    setContentSize(Director::getInstance()->getDesignResolutionSize());
}

Layer::~Layer() {
    // Normally done by onExit; a layer destroyed while still registered must not linger.
    Director* d = Director::getInstance();
    d->getTouchDispatcher().removeLayer(this);
    d->unregisterBackKeyLayer(this);
}

void Layer::registerTouches() {
    auto& td = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == TouchMode::OneByOne)
        td.addTargetedLayer(this, touchPriority_, swallows_);
    else
        td.addStandardLayer(this, touchPriority_);
}

void Layer::unregisterTouches() {
    Director::getInstance()->getTouchDispatcher().removeLayer(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Before onEnter() the flag alone is enough, since onEnter() registers according to it.
    if (!isRunning()) return;
    if (enabled)
        registerTouches();
    else
        unregisterTouches();
}

void Layer::setTouchMode(TouchMode mode) {
    touchMode_ = mode;
    // Hands the layer over again without removing it first, so the dispatcher must accept a layer
    // it already holds. The priority and swallow setters do the same.
    if (touchEnabled_ && isRunning()) registerTouches();
}

void Layer::setTouchPriority(int priority) {
    touchPriority_ = priority;
    if (touchEnabled_ && isRunning()) registerTouches();
}

void Layer::setSwallowsTouches(bool swallows) {
    swallows_ = swallows;
    if (touchEnabled_ && isRunning()) registerTouches();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        Director::getInstance()->registerBackKeyLayer(this);
    else
        Director::getInstance()->unregisterBackKeyLayer(this);
}

void Layer::onEnter() {
    // Register before the children so that children drawn above register later
    // and so come first among equal priorities.
    if (touchEnabled_) registerTouches();
    if (keypadEnabled_) Director::getInstance()->registerBackKeyLayer(this);
    Node::onEnter();
}

void Layer::onExit() {
    // The flags match what is registered, because the setters update both together while the layer
    // runs.
    if (touchEnabled_) unregisterTouches();
    if (keypadEnabled_) Director::getInstance()->unregisterBackKeyLayer(this);
    Node::onExit();
}

// The handlers from here on are do-nothing defaults, so a subclass overrides only those it needs.
bool Layer::onTouchBegan(Touch*) {
    return false;
}
void Layer::onTouchMoved(Touch*) {}
void Layer::onTouchEnded(Touch*) {}
void Layer::onTouchCancelled(Touch*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&) {}
void Layer::onKeyBack() {}

}  // namespace engine
