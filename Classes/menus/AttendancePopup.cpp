/*
 * Shows a full-screen picture of an item with a turning shine behind it and one button that closes
 * it. Creation loads every image before the popup is handed out and yields null if a needed one is
 * missing, so callers must check the result. The button and the back key both remove the popup
 * from its parent; only the button plays a sound.
 */
#include "menus/AttendancePopup.h"

#include "engine/core/Actions.h"
#include "engine/core/Menu.h"
#include "engine/core/RepeatForever.h"
#include "engine/core/RotateBy.h"
#include "engine/core/Sprite.h"
#include "shell/SoundManager.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;

RefPtr<AttendancePopup> AttendancePopup::create() {
    RefPtr<AttendancePopup> popup(new AttendancePopup());
    if (!popup->init()) return nullptr;
    return popup;
}

bool AttendancePopup::init() {
    setKeypadEnabled(true);

    // The background is an item without an action: it covers the screen below
    // and takes every touch that misses the button.
    RefPtr<engine::Sprite> bg = engine::Sprite::create("mainmenu/main_bg.png");
    if (!bg) return false;
    RefPtr<engine::MenuItemSprite> cover =
        engine::MenuItemSprite::create(bg.get(), nullptr, nullptr, nullptr);
    addChild(engine::Menu::create({cover.get()}).get(), 0);

    RefPtr<engine::Sprite> item = engine::Sprite::create("mainmenu/item.png");
    RefPtr<engine::Sprite> shine = engine::Sprite::create("mainmenu/shine.png");
    RefPtr<engine::Sprite> everyday = engine::Sprite::create("mainmenu/everyday.png");
    if (!item || !shine || !everyday) return false;
    item->setPosition(240, 350);
    addChild(item.get(), 2);
    // Offset from the item's centre, to (225, 370); layer 1 keeps it behind the item on layer 2.
    shine->setPosition(240 - 15, 350 + 20);
    // One full turn every 2 seconds; each turn ends at the angle it began, so the repeat shows no
    // jump.
    shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360)));
    addChild(shine.get(), 1);
    everyday->setPosition(240, 600);
    addChild(everyday.get(), 1);

    RefPtr<engine::MenuItemSprite> get = popup_frame::makeButton(
        "mainmenu/get.png", [this](engine::MenuItem* sender) { callback_menuBtn(sender); });
    if (!get) return false;
    get->setTag(0);
    RefPtr<engine::Menu> menu = engine::Menu::create({get.get()});
    menu->setPosition(240, 100);
    addChild(menu.get(), 1);

    // Played last, so a popup that failed to build makes no sound.
    SoundManager::Instance()->playSound(SOUND_LIST::HINT_CHECK);
    return true;
}

void AttendancePopup::callback_menuBtn(engine::MenuItem*) {
    // Holds a reference so that removal from the parent can't delete the popup while its own
    // method runs.
    RefPtr<AttendancePopup> keep(this);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    removeFromParent();
}

void AttendancePopup::onKeyBack() {
    RefPtr<AttendancePopup> keep(this);
    removeFromParent();
}
