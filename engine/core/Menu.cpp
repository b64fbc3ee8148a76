#include "engine/core/Menu.h"

#include <json/json.h>

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"

namespace engine {

// --- MenuItem

MenuItem::MenuItem() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }
void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::activate() {
    if (!enabled_ || !handler_) return;
    RefPtr<MenuItem> keep(this);
    Handler h = handler_;  // the handler may replace itself or remove the item
    h(this);
}

void MenuItem::describe(Json::Value& out) const {
    out["enabled"] = enabled_;
    out["selected"] = selected_;
}

// --- MenuItemSprite

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Handler handler) {
    if (!normal) return nullptr;
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->normal_ = normal;
    item->selectedImage_ = selected;
    item->disabled_ = disabled;
    item->handler_ = std::move(handler);
    for (Node* n : {normal, selected, disabled}) {
        if (!n) continue;
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        item->addChild(n);
    }
    item->setContentSize(normal->getContentSize());
    item->updateShown();
    return item;
}

Node* MenuItemSprite::getShownImage() const {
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

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected, Handler handler) {
    return create(normal, selected, "", std::move(handler));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, Handler handler) {
    RefPtr<Sprite> n = Sprite::create(normal);
    RefPtr<Sprite> s = selected.empty() ? nullptr : Sprite::create(selected);
    RefPtr<Sprite> d = disabled.empty() ? nullptr : Sprite::create(disabled);
    if (!n || (!selected.empty() && !s) || (!disabled.empty() && !d)) return nullptr;
    RefPtr<MenuItemImage> item(new MenuItemImage());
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

// --- Menu

Menu::Menu() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    Director* d = Director::getInstance();
    Size vs = d->getVisibleSize();
    Vec2 vo = d->getVisibleOrigin();
    setPosition(vo.x + vs.width / 2, vo.y + vs.height / 2);
}

RefPtr<Menu> Menu::create() { return RefPtr<Menu>(new Menu()); }

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    RefPtr<Menu> m(new Menu());
    for (MenuItem* i : items)
        if (i) m->addChild(i);
    return m;
}

void Menu::alignItemsVertically(float padding) {
    float total = -padding;
    for (auto& c : getChildren()) total += c->getContentSize().height * c->getScaleY() + padding;
    float y = total / 2;
    for (auto& c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float total = -padding;
    for (auto& c : getChildren()) total += c->getContentSize().width * c->getScaleX() + padding;
    float x = -total / 2;
    for (auto& c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    // Topmost item first: children are kept in drawing order.
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(touch->getLocation());
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (tracking_ || !enabled_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    if (!item) return;
    item->unselected();
    // The finger must still be on the item it ends on.
    if (itemForTouch(touch) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

void Menu::onExit() {
    onTouchCancelled(nullptr);
    Layer::onExit();
}

}  // namespace engine
