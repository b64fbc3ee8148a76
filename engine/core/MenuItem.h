#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace engine {

// A button inside a Menu. The handler runs when a touch that began on the item
// ends on it. Opacity and colour set on an item reach its images.
class MenuItem : public Node {
public:
    using Handler = std::function<void(MenuItem*)>;

    const char* kind() const override { return "MenuItem"; }
    void setCallback(Handler h) { handler_ = std::move(h); }
    bool hasCallback() const { return bool(handler_); }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected();
    virtual void unselected();
    // Runs the handler (if enabled).
    virtual void activate();
    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }
    void describe(DumpWriter& out) const override;

protected:
    MenuItem();
    Handler handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace engine
