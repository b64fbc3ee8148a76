/*
 * Turns finger events into calls on registered layers. An event first updates the touch records,
 * where screened or unknown fingers drop out, then goes through a sorted snapshot of the handlers:
 * targeted layers claim and swallow touches one by one, and standard layers get what is left as a
 * set. Handlers are shared and carry a removed flag, so layers may register or unregister from
 * inside a callback. Shields are timed by a clock that advances only through advanceClock().
 */
#include "engine/core/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Layer.h"

namespace engine {

void TouchDispatcher::add(Layer* layer, int priority, bool swallows, bool targeted) {
    // Keeps one handler per layer, which removeLayer() relies on when it stops at the first match.
    // Registering again makes the layer the newest of its priority and forgets its claims.
    removeLayer(layer);
    auto h = std::make_shared<Handler>();
    h->layer = layer;
    h->priority = priority;
    h->swallows = swallows;
    h->targeted = targeted;
    h->order = nextOrder_++;
    handlers_.push_back(h);
}

void TouchDispatcher::addTargetedLayer(Layer* layer, int priority, bool swallows) {
    add(layer, priority, swallows, true);
}
void TouchDispatcher::addStandardLayer(Layer* layer, int priority) {
    add(layer, priority, false, false);
}

// A delivery under way holds its own copy of the handler list, so erasing is not enough; the
// removed flag is what stops further calls to the layer there.
void TouchDispatcher::removeLayer(Layer* layer) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if ((*it)->layer == layer) {
            (*it)->removed = true;
            handlers_.erase(it);
            return;
        }
    }
}

bool TouchDispatcher::isRegistered(const Layer* layer) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h->layer == layer; });
}

// The clock, the registration counter and the held state carry on unchanged.
void TouchDispatcher::clear() {
    for (auto& h : handlers_) h->removed = true;
    handlers_.clear();
    touches_.clear();
    shields_.clear();
}

void TouchDispatcher::shield(Rect area, double seconds) {
    // Raised at clock 10 for 0.5 seconds, a shield screens while the clock is below 10.5 and has
    // expired at 10.5 itself.
    shields_.push_back({area, clock_ + seconds});
}

size_t TouchDispatcher::activeShieldCount() const {
    return size_t(
        std::count_if(shields_.begin(), shields_.end(), [&](const Shield& s) { return clock_ < s.until; }));
}

bool TouchDispatcher::screened(Vec2 p) {
    // Expired shields are dropped here, when a touch begins, so the list does not keep growing.
    shields_.erase(
        std::remove_if(shields_.begin(), shields_.end(), [&](const Shield& s) { return clock_ >= s.until; }),
        shields_.end());
    return std::any_of(shields_.begin(), shields_.end(),
                       [&](const Shield& s) { return s.area.containsPoint(p); });
}

std::vector<std::shared_ptr<TouchDispatcher::Handler>> TouchDispatcher::sorted() const {
    auto list = handlers_;
    // For example, targeted layers registered as A (priority 0), B (priority 0) and C (priority
    // -1) are called in the order C, B, A. A standard layer follows them whatever its priority.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a->targeted != b->targeted) return a->targeted;  // targeted layers first
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->order > b->order;  // newest first
    });
    return list;
}

void TouchDispatcher::touchBegan(int id, Vec2 p) {
    dispatch(Phase::Began, {{id, p}});
}
void TouchDispatcher::touchMoved(int id, Vec2 p) {
    dispatch(Phase::Moved, {{id, p}});
}
void TouchDispatcher::touchEnded(int id, Vec2 p) {
    dispatch(Phase::Ended, {{id, p}});
}
void TouchDispatcher::touchCancelled(int id, Vec2 p) {
    dispatch(Phase::Cancelled, {{id, p}});
}

void TouchDispatcher::dispatch(Phase phase, const std::vector<std::pair<int, Vec2>>& input) {
    // Update the touch records; ignore moves/ends of fingers we never saw go down.
    std::vector<Touch> touches;
    for (auto& [id, p] : input) {
        auto it = touches_.find(id);
        if (phase == Phase::Began) {
            // A screened finger is not recorded: its moves and end are dropped
            // as those of a finger never seen.
            if (screened(p)) {
                // An earlier record under the same id must go too, or the moves of the screened
                // finger would be taken for that touch.
                touches_.erase(id);
                continue;
            }
            Touch t;
            t.id = id;
            t.location = t.previousLocation = t.startLocation = p;
            touches_[id] = t;
            touches.push_back(t);
        } else if (it != touches_.end()) {
            // A finger down at x 10 that moves to 15 and then 18 has a delta of 3 at the second
            // move; its start stays 10.
            it->second.previousLocation = it->second.location;
            it->second.location = p;
            touches.push_back(it->second);
        }
    }
    // The records go before any layer is called, so activeTouchCount() no longer counts these
    // fingers inside the callbacks. The layers are given the copies in touches.
    if (phase == Phase::Ended || phase == Phase::Cancelled)
        for (auto& t : touches) touches_.erase(t.id);
    if (touches.empty()) return;
    if (held_ && phase != Phase::Cancelled) {
        // Forgetting the fingers makes their later moves and ends count as unknown, even once the
        // hold is over.
        for (auto& t : touches) touches_.erase(t.id);
        return;
    }

    // A snapshot: layers added by a callback wait for the next event.
    auto list = sorted();
    std::vector<bool> swallowed(touches.size(), false);
    // Keep the layers alive while they are called (a handler may remove them).
    std::vector<RefPtr<Layer>> keep;
    for (auto& h : list) keep.emplace_back(h->layer);

    for (auto& h : list) {
        if (!h->targeted) continue;
        for (size_t i = 0; i < touches.size(); ++i) {
            // Checked for each touch, since the layer may have unregistered while handling the one
            // before.
            if (swallowed[i] || h->removed) continue;
            Touch* t = &touches[i];
            bool claimed = false;
            if (phase == Phase::Began) {
                claimed = h->layer->onTouchBegan(t);
                // A layer that unregistered inside onTouchBegan gets no claim, but its return
                // value still decides swallowing for this event.
                if (claimed && !h->removed) h->claimed.insert(t->id);
            } else if (h->claimed.count(t->id)) {
                claimed = true;
                // The claim ends before the callback runs, so the handler is already up to date if
                // the callback changes registrations.
                if (phase != Phase::Moved) h->claimed.erase(t->id);
                if (phase == Phase::Moved)
                    h->layer->onTouchMoved(t);
                else if (phase == Phase::Ended)
                    h->layer->onTouchEnded(t);
                else
                    h->layer->onTouchCancelled(t);
            }
            if (claimed && h->swallows) swallowed[i] = true;
        }
    }

    for (auto& h : list) {
        if (h->targeted || h->removed) continue;
        std::vector<Touch*> rest;
        // Touches are left out only if a targeted layer swallowed them; claimed without
        // swallowing, they still arrive here. The pointers refer to this call's local copies and
        // must not be kept by a layer.
        for (size_t i = 0; i < touches.size(); ++i)
            if (!swallowed[i]) rest.push_back(&touches[i]);
        if (rest.empty()) continue;
        switch (phase) {
            case Phase::Began:
                h->layer->onTouchesBegan(rest);
                break;
            case Phase::Moved:
                h->layer->onTouchesMoved(rest);
                break;
            case Phase::Ended:
                h->layer->onTouchesEnded(rest);
                break;
            case Phase::Cancelled:
                h->layer->onTouchesCancelled(rest);
                break;
        }
    }
}

}  // namespace engine
