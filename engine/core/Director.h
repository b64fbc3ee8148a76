#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ActionManager.h"
#include "engine/core/DrawList.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {

class Layer;
class Scene;

// How the design area is fitted to the window. ShowAll (2) keeps the whole
// design area visible with its proportions kept, letter-boxed and centred.
enum class ResolutionPolicy { ExactFit = 0, NoBorder = 1, ShowAll = 2 };

// The one director: scenes, the frame step, screen geometry, and the owners
// of the scheduler, the action steps and the touch dispatcher.
//
// Scene changes (runWithScene, pushScene, replaceScene, popScene) take effect at
// the start of the next frame: the old scene keeps running and drawing for the
// rest of the current frame; then it gets onExit (and, unless it was pushed
// under, cleanup), and the new one onEnter.
//
// mainLoop(dt), once per frame: runs the tasks posted from other threads,
// swaps in a pending scene, advances actions, per-frame updates and timers by
// dt (nothing advances while paused), then visits the running scene into the
// frame's DrawList and hands it to the frame consumer (the renderer).
class Director {
public:
    static Director* getInstance();

    // --- scenes
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return running_.get(); }
    // The scene that becomes running at the next frame, if any.
    Scene* getNextScene() const { return next_.get(); }
    // Ends the program: the scenes are released at the next frame, then isEnded().
    void end();
    bool isEnded() const { return ended_; }

    // --- time
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    uint64_t getTotalFrames() const { return frames_; }

    // --- screen geometry
    // Window size in pixels.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The design size (what game code lays out in).
    Size getWinSize() const { return design_; }
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return visibleOrigin_; }
    // Where the design area lands in the window, in pixels, origin bottom left.
    Rect getViewportRect() const { return viewport_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }
    // Window pixels (origin top left, as windows report them) to design points.
    Vec2 convertWindowToDesign(Vec2 pixels) const;
    // A touch event from the window, in window pixels (origin top left).
    void handleWindowTouch(TouchDispatcher::Phase phase, int id, Vec2 pixels);

    // --- frames
    void mainLoop(float dt);
    void setFrameConsumer(FrameConsumer* consumer) { consumer_ = consumer; }
    FrameConsumer* getFrameConsumer() const { return consumer_; }
    // The frame built by the last mainLoop.
    const DrawList& getLastFrame() const { return frameList_; }
    // Render-texture passes issued since the last frame; drawn before the scene.
    DrawList& getOffscreenPasses() { return offscreen_; }

    // --- services
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    TouchDispatcher& getTouchDispatcher() { return touches_; }

    // --- the back key
    void registerBackKeyLayer(Layer* layer);
    void unregisterBackKeyLayer(Layer* layer);
    // Delivers the back key to the topmost registered layer of the running
    // scene (the one drawn last; the newest registered when none is drawn),
    // and to nothing while a scene change or the end is pending.
    void keyBackClicked();
    Layer* backKeyTarget() const;
    // A scene change or the end is pending: the running scene is leaving and
    // takes no more touches or keys (see TouchDispatcher::setHeld).
    bool isLeaving() const;
    size_t backKeyLayerCount() const { return backKeyLayers_.size(); }

    // Back to a fresh director: scenes exited and released, timers, actions,
    // touch handlers and posted tasks dropped, not paused, not ended. Keeps the
    // frame consumer and the screen geometry.
    void reset();

private:
    Director();
    ~Director() = default;
    void swapScene();
    void purge();
    void updateGeometry();
    void holdInput();

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    bool cleanupOld_ = true;
    bool ended_ = false;
    bool endRequested_ = false;
    bool paused_ = false;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60;
    uint64_t frames_ = 0;

    Size frame_{480, 800};
    Size design_{480, 800};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    Size visibleSize_{480, 800};
    Vec2 visibleOrigin_;
    Rect viewport_{0, 0, 480, 800};
    float scaleX_ = 1, scaleY_ = 1;
    float contentScale_ = 1;

    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    std::vector<Layer*> backKeyLayers_;
    FrameConsumer* consumer_ = nullptr;
    DrawList frameList_;
    DrawList offscreen_;
};

}  // namespace engine
