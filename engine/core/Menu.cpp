/*
 * Turns single touches into presses of the menu's child items, and lays those items out in a
 * column or row. A touch that begins on a usable item starts a press, which tracking_ and
 * selectedItem_ carry through the moves until the touch ends, is cancelled or the menu leaves the
 * scene. The press may slide from item to item; the one still under the finger at the end is
 * activated.
 */
#include "engine/core/Menu.h"

#include "engine/core/Director.h"

namespace engine {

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

RefPtr<Menu> Menu::create() {
    return RefPtr<Menu>(new Menu());
}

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
    // Starting at -padding leaves one gap fewer than there are items. Heights 40 and 20 with
    // padding 5 give 65, so y starts at 32.5 and the items go to 12.5 and -22.5. These are item
    // centres, which suits a middle anchor.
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
    // One press at a time: a second finger is refused while the first is tracked.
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
    // This becomes null when the finger slides off, but tracking_ stays set, so sliding back on
    // selects an item again.
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    // The press is cleared before the handler runs, so if the handler removes the menu, onExit
    // finds nothing left to unselect.
    tracking_ = false;
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    if (!item) return;
    item->unselected();
    // The finger must still be on the item it ends on.
    if (itemForTouch(touch) != item.get()) return;
    TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
    // The handler may drop the last other reference to this menu, and isRunning() is read after
    // it.
    RefPtr<Menu> keep(this);
    item->activate();
    if (isRunning()) return;
    // The tap took this menu off the screen (its popup closed): a second tap of
    // the same finger belongs to what is gone, not to what lay under it nor to
    // what the tap brings up there.
    const Vec2 at = touch->getLocation();
    const float r = kTapShieldReach;
    touches.shield(Rect(at.x - r, at.y - r, 2 * r, 2 * r), kTapShieldSeconds);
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
