#pragma once

#include "engine/core/MenuItem.h"

namespace engine {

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

}  // namespace engine
