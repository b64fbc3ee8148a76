// MenuItem and the two kinds of items made of images.
#include "engine/core/DumpWriter.h"
#include "engine/core/MenuItemImage.h"
#include "engine/core/Sprite.h"

namespace engine {

// --- MenuItem

MenuItem::MenuItem() {
    // Without these two flags the images would be given full opacity and white instead of the
    // item's own values (see Node::stateForChildren).
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}
void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::activate() {
    if (!enabled_ || !handler_) return;
    // The handler may remove the item from its menu; this reference keeps it alive until the call
    // returns.
    RefPtr<MenuItem> keep(this);
    Handler h = handler_;  // the handler may replace itself or remove the item
    h(this);
}

void MenuItem::describe(DumpWriter& out) const {
    out.field("enabled", enabled_);
    out.field("selected", selected_);
}

// --- MenuItemSprite

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Handler handler) {
    // The normal node is the only required one: it sets the content size and is the fallback for
    // the other two states.
    if (!normal) return nullptr;
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->normal_ = normal;
    item->selectedImage_ = selected;
    item->disabled_ = disabled;
    item->handler_ = std::move(handler);
    for (Node* n : {normal, selected, disabled}) {
        if (!n) continue;
        // With the anchor and position at zero, each image's corner sits on the item's origin, so
        // the normal image exactly fills the rectangle that Menu tests touches against.
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        item->addChild(n);
    }
    item->setContentSize(normal->getContentSize());
    item->updateShown();
    return item;
}

Node* MenuItemSprite::getShownImage() const {
    // Disabled is tested first, so an item disabled while pressed never shows its selected image,
    // even though selected_ stays true.
    if (!enabled_ && disabled_) return disabled_;
    if (enabled_ && selected_ && selectedImage_) return selectedImage_;
    return normal_;
}

void MenuItemSprite::updateShown() {
    Node* shown = getShownImage();
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // The base class changes the flag first because updateShown() picks the image from it.
    MenuItem::setEnabled(enabled);
    updateShown();
}
void MenuItemSprite::selected() {
    MenuItem::selected();
    updateShown();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateShown();
}

// --- MenuItemImage

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            Handler handler) {
    return create(normal, selected, "", std::move(handler));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, Handler handler) {
    RefPtr<Sprite> n = Sprite::create(normal);
    RefPtr<Sprite> s = selected.empty() ? nullptr : Sprite::create(selected);
    RefPtr<Sprite> d = disabled.empty() ? nullptr : Sprite::create(disabled);
    // An empty name means the image is not wanted, while a name that fails to load gives up the
    // whole item.
    if (!n || (!selected.empty() && !s) || (!disabled.empty() && !d)) return nullptr;
    RefPtr<MenuItemImage> item(new MenuItemImage());
    // These are plain pointers. The addChild calls below make the item own the sprites, which
    // outlive the local references that way.
    item->normal_ = n.get();
    item->selectedImage_ = s.get();
    item->disabled_ = d.get();
    item->handler_ = std::move(handler);
    for (Sprite* sp : {n.get(), s.get(), d.get()}) {
        if (!sp) continue;
        sp->setAnchorPoint(Vec2(0, 0));
        item->addChild(sp);
    }
    item->setContentSize(n->getContentSize());
    item->updateShown();
    return item;
}

}  // namespace engine
