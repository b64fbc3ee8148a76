#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace engine {

// A full-screen node that can take touches, the back key and per-frame updates.
//
// Touches: setTouchEnabled(true) registers the layer with the touch dispatcher
// while it is in the running scene. In AllAtOnce mode (the default) it gets
// onTouches* with the touches nobody swallowed; in OneByOne mode it gets each
// touch through onTouchBegan (return true to claim it) and then
// onTouchMoved / onTouchEnded / onTouchCancelled for the claimed touch, with
// the priority and swallowing set here (see TouchDispatcher).
//
// Back key: with setKeypadEnabled(true) the layer's onKeyBack() runs when the
// back key is pressed while the layer is the topmost such layer of the running
// scene (Director::keyBackClicked): one press reaches one layer.
class Layer : public Node {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    static RefPtr<Layer> create();
    const char* kind() const override { return "Layer"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallows_; }

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // One-by-one handlers.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // All-at-once handlers.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches);
    // The back key.
    virtual void onKeyBack();

    void onEnter() override;
    void onExit() override;

protected:
    Layer();
    ~Layer() override;

private:
    void registerTouches();
    void unregisterTouches();
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallows_ = true;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
};

}  // namespace engine
