#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Touch.h"

namespace engine {

class Layer;

// Delivers touches to the layers of the running scene. Owned by the Director.
//
// Targeted (one-by-one) layers see each touch first, in priority order: lower
// priority values first; among equal priorities the most recently registered
// layer first. A targeted layer claims a touch by returning true from
// onTouchBegan; it then gets that touch's moves and end. A claiming layer that
// swallows takes the touch away from every layer after it. Standard
// (all-at-once) layers then get the touches nobody swallowed, as sets.
//
// Layers register when they enter the running scene with touches enabled (in
// drawing order, so a popup added on top registers after the screen below it)
// and unregister when they leave. Registration changes during a delivery take
// effect for the next event; a layer that unregisters is not called again.
// Touches are delivered whether or not the director is paused.
//
// A shield (raised by a menu whose tap took it off the screen) screens an area
// for a short time: a touch that begins in it reaches no layer at all, in any
// of its phases, so the second tap of a double tap falls neither onto what lay
// under a closed popup nor onto what the first tap brought up there (a popup,
// an overlay, the next screen). It lasts until its time is up, whatever the
// running scene: the tap that raised it often replaced the scene itself.
class TouchDispatcher {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    void addTargetedLayer(Layer* layer, int priority, bool swallows);
    void addStandardLayer(Layer* layer, int priority);
    void removeLayer(Layer* layer);
    bool isRegistered(const Layer* layer) const;
    void clear();
    // While held (the director is replacing the running scene), touches that
    // begin, move or end reach no layer: the leaving screen takes no further
    // activation, and the next one never sees the rest of those touches.
    // Cancellations still reach the layers that claimed the touch.
    void setHeld(bool held) { held_ = held; }
    bool isHeld() const { return held_; }

    // Touch events in design points.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // Several fingers moving at once (one event).
    void dispatch(Phase phase, const std::vector<std::pair<int, Vec2>>& touches);

    // Screens `area` for `seconds` of the clock: a touch that begins there
    // meanwhile reaches no layer, neither those registered now nor those that
    // register later; its moves and end go nowhere either.
    void shield(Rect area, double seconds);
    size_t activeShieldCount() const;
    // The clock shields count in; the director moves it by each frame's time,
    // paused or not.
    void advanceClock(double seconds) { clock_ += seconds; }

    size_t handlerCount() const { return handlers_.size(); }
    size_t activeTouchCount() const { return touches_.size(); }

private:
    struct Handler {
        Layer* layer = nullptr;
        int priority = 0;
        bool swallows = false;
        bool targeted = true;
        uint64_t order = 0;  // registration counter
        bool removed = false;
        std::set<int> claimed;
    };
    struct Shield {
        Rect area;
        double until = 0;
    };
    void add(Layer* layer, int priority, bool swallows, bool targeted);
    std::vector<std::shared_ptr<Handler>> sorted() const;
    // Whether a shield screens `p` now.
    bool screened(Vec2 p);

    std::vector<std::shared_ptr<Handler>> handlers_;
    std::map<int, Touch> touches_;
    uint64_t nextOrder_ = 1;
    bool held_ = false;
    std::vector<Shield> shields_;
    double clock_ = 0;
};

}  // namespace engine
