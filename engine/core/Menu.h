#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/MenuItemImage.h"

namespace engine {

// A layer of MenuItems taking single touches at priority -128, swallowing the
// touches it claims. A touch is claimed when the menu (and every ancestor) is
// visible and enabled and the touch lands on an enabled, visible item; the
// item shows its selected image while the finger is on it and runs its
// handler when the touch ends on it. An item without a handler still claims
// touches (a full-screen veil item swallows everything below a popup).
//
// A tap whose handler takes the menu itself off the screen (the button that
// closes a popup) screens the place of that tap, kTapShieldReach points around
// it, for kTapShieldSeconds (see TouchDispatcher::shield): a touch beginning
// there meanwhile reaches no layer at all, so the second tap of a double tap
// falls neither through to what lay under the popup nor onto what the handler
// brought up there a frame or two later (another popup, an overlay, the next
// screen: the shield outlives a change of scene). A tap after that time, or
// outside the reach, is taken as usual.
//
// A menu sits at the centre of the screen by default (its origin there), so
// items at (0, 0) are centred; set the position to place it elsewhere.
class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    static constexpr float kTapShieldSeconds = 0.3f;
    static constexpr float kTapShieldReach = 48.0f;

    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);
    const char* kind() const override { return "Menu"; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item under the finger now, or null.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    // Lays the items out in a column / row centred on the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    Menu();
    MenuItem* itemForTouch(Touch* touch) const;
    bool enabled_ = true;
    RefPtr<MenuItem> selectedItem_;
    bool tracking_ = false;
};

}  // namespace engine
