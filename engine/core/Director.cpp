/*
 * Drives the program frame by frame. Scene calls only edit the stack and record a pending scene in
 * next_; mainLoop later makes the swap, advances time and builds the draw list. Touch input is
 * held while a change or the end is pending, so code that alters those flags calls holdInput
 * afterwards. Window and design sizes feed updateGeometry, whose scale and viewport also turn
 * window touches into design points.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/SaveWriter.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes alive at exit still reach it from their destructors.
    static Director* instance = new Director();
    return instance;
}

Director::Director() {
    updateGeometry();
}

// --- scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    stack_.emplace_back(scene);
    next_ = scene;
    // The scene below stays on the stack to come back, so it gets onExit without cleanup.
    cleanupOld_ = false;
    holdInput();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    stack_.back() = scene;
    next_ = scene;
    cleanupOld_ = true;
    holdInput();
}

void Director::popScene() {
    if (stack_.empty()) return;
    // running_ still holds the scene on screen, so popping does not destroy it before the swap.
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    next_ = stack_.back();
    cleanupOld_ = true;
    holdInput();
}

void Director::end() {
    endRequested_ = true;
    holdInput();
}

bool Director::isLeaving() const {
    // ended_ counts too, because mainLoop clears endRequested_ once the end is carried out.
    return next_ || endRequested_ || ended_;
}

void Director::holdInput() {
    touches_.setHeld(isLeaving());
}

void Director::swapScene() {
    RefPtr<Scene> old = running_;
    RefPtr<Scene> incoming = next_;
    // Cleared before the callbacks below, so an onExit or onEnter that asks for another scene sets
    // a fresh next_ for the following frame.
    next_.reset();
    holdInput();
    // A push followed by a pop within one frame leads back to the running scene, which then sees
    // neither onExit nor onEnter.
    if (old == incoming) return;
    // Tap shields stay: the tap that raised one often asked for this change,
    // and the next screen's buttons under the finger are shielded too.
    if (old) {
        old->onExit();
        if (cleanupOld_) old->cleanup();
    }
    // The old scene goes (and is released, unless held elsewhere) before the new one enters.
    running_ = incoming;
    old.reset();
    if (running_) running_->onEnter();
}

void Director::purge() {
    next_.reset();
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    // Scenes pushed under were never exited twice: they are not running.
    for (auto& s : stack_)
        if (s) s->cleanup();
    stack_.clear();
}

// --- geometry

void Director::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) return;
    frame_ = Size(width, height);
    updateGeometry();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    design_ = Size(width, height);
    policy_ = policy;
    updateGeometry();
}

// Example: design 480x800 in a 1080x1920 window gives factors 2.25 and 2.4. ShowAll takes 2.25, so
// the viewport is 1080x1800 with bars of 60 pixels below and above. NoBorder takes 2.4, so the
// viewport is 1152 wide starting at x = -36, and 450 design points are visible from x = 15.
void Director::updateGeometry() {
    float sx = frame_.width / design_.width;
    float sy = frame_.height / design_.height;
    switch (policy_) {
        case ResolutionPolicy::ExactFit:
            break;
        case ResolutionPolicy::NoBorder:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::ShowAll:
            sx = sy = std::min(sx, sy);
            break;
    }
    scaleX_ = sx;
    scaleY_ = sy;
    float vw = design_.width * sx, vh = design_.height * sy;
    viewport_ = Rect((frame_.width - vw) / 2, (frame_.height - vh) / 2, vw, vh);
    if (policy_ == ResolutionPolicy::NoBorder) {
        visibleSize_ = Size(frame_.width / sx, frame_.height / sy);
        visibleOrigin_ =
            Vec2((design_.width - visibleSize_.width) / 2, (design_.height - visibleSize_.height) / 2);
    } else {
        visibleSize_ = design_;
        visibleOrigin_ = Vec2();
    }
}

Vec2 Director::convertWindowToDesign(Vec2 px) const {
    // Window y runs down and design y runs up. A touch on a letter-box bar gives a point outside
    // the design area.
    float fromBottom = frame_.height - px.y;
    return Vec2((px.x - viewport_.origin.x) / scaleX_, (fromBottom - viewport_.origin.y) / scaleY_);
}

void Director::handleWindowTouch(TouchDispatcher::Phase phase, int id, Vec2 pixels) {
    touches_.dispatch(phase, {{id, convertWindowToDesign(pixels)}});
}

// --- frames

void Director::mainLoop(float dt) {
    markEngineThread();
    // Tasks run before the checks below, so a scene change or end() they ask for takes effect in
    // this same frame.
    runPostedTasks();
    if (endRequested_) {
        endRequested_ = false;
        purge();
        // Placed after purge so that saves made while scenes exit are included.
        drainSaves();  // the program ends: every save on disk first
        ended_ = true;
        return;
    }
    ++frames_;  // callbacks of this frame see its number
    // Runs even while paused, unlike actions and timers.
    touches_.advanceClock(dt);
    if (next_) swapScene();
    if (!paused_) {
        actions_.update(dt);
        scheduler_.update(dt);
    }

    frameList_.clear();
    frameList_.designSize = design_;
    frameList_.viewportPixels = viewport_;
    frameList_.framePixels = frame_;
    // Offscreen passes go first so the scene can draw their results; clearing them afterwards
    // keeps them from being drawn again next frame.
    frameList_.append(offscreen_);
    offscreen_.clear();
    if (running_) running_->visit(frameList_, AffineTransform::identity(), VisitState());
    if (consumer_) consumer_->consumeFrame(frameList_);
}

// --- back key

void Director::registerBackKeyLayer(Layer* layer) {
    // Registering again keeps the layer's old place. The list holds plain pointers, so a layer
    // must unregister before it is destroyed.
    if (std::find(backKeyLayers_.begin(), backKeyLayers_.end(), layer) == backKeyLayers_.end())
        backKeyLayers_.push_back(layer);
}

void Director::unregisterBackKeyLayer(Layer* layer) {
    backKeyLayers_.erase(std::remove(backKeyLayers_.begin(), backKeyLayers_.end(), layer),
                         backKeyLayers_.end());
}

namespace {

// The last registered layer met in drawing order below `node` (visible nodes only).
void findTopmost(Node* node, const std::vector<Layer*>& registered, Layer*& topmost) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children with negative z-order are drawn before their parent, the rest after it. This relies
    // on the children being sorted by z-order; each later match overwrites the earlier one.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        findTopmost(children[i].get(), registered, topmost);
    if (auto* layer = dynamic_cast<Layer*>(node))
        if (std::find(registered.begin(), registered.end(), layer) != registered.end()) topmost = layer;
    for (; i < children.size(); ++i) findTopmost(children[i].get(), registered, topmost);
}

}  // namespace

Layer* Director::backKeyTarget() const {
    if (backKeyLayers_.empty()) return nullptr;
    Layer* topmost = nullptr;
    if (running_) findTopmost(running_.get(), backKeyLayers_, topmost);
    return topmost ? topmost : backKeyLayers_.back();
}

void Director::keyBackClicked() {
    // A screen that is being replaced (or a program that is ending) takes no key.
    if (isLeaving()) return;
    // Holds a reference during the call, since the handler may remove the layer.
    RefPtr<Layer> target(backKeyTarget());
    if (target) target->onKeyBack();
}

void Director::reset() {
    clearPostedTasks();
    purge();
    touches_.clear();
    backKeyLayers_.clear();
    actions_.clear();
    scheduler_.clear();
    offscreen_.clear();
    frameList_.clear();
    ended_ = endRequested_ = paused_ = false;
    cleanupOld_ = true;
    // Must follow the clearing of the flags, or touches would stay held.
    holdInput();
    frames_ = 0;
    interval_ = 1.0 / 60;
    displayStats_ = false;
    contentScale_ = 1;
}

}  // namespace engine
