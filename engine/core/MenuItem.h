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
    void describe(Json::Value& out) const override;

protected:
    MenuItem();
    Handler handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by nodes: the normal one, the one shown while the finger is on
// it (the normal one when none), and the one shown while disabled (the normal
// one when none). The item's content size is the normal node's.
class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled = nullptr,
                                         Handler handler = nullptr);
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Handler handler) {
        return create(normal, selected, nullptr, std::move(handler));
    }
    const char* kind() const override { return "MenuItemSprite"; }

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_ ? selectedImage_ : nullptr; }
    Node* getSelectedNode() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    // The node shown now.
    Node* getShownImage() const;

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

protected:
    MenuItemSprite() = default;
    void updateShown();
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A MenuItemSprite made from picture files. Null when a named picture is missing.
class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        Handler handler = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Handler handler = nullptr);
    const char* kind() const override { return "MenuItemImage"; }

protected:
    MenuItemImage() = default;
};

}  // namespace engine
