/*
 * Builds a popup whose buttons depend on the update type, which init copies from GameManager into
 * type_. Both buttons share one handler that tells them apart by tag; no and the back key meet in
 * declined, where type_ decides between ending the application and removing the popup.
 */
#include "menus/UpdatePopup.h"

#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "records/GameManager.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "shell/StringUtil.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr int kYesTag = 0;
constexpr int kNoTag = 1;
}  // namespace

RefPtr<UpdatePopup> UpdatePopup::create() {
    RefPtr<UpdatePopup> popup(new UpdatePopup());
    if (!popup->init()) return nullptr;
    return popup;
}

bool UpdatePopup::init() {
    setKeypadEnabled(true);
    engine::Label* label =
        popup_frame::addFramedPopup(this, engine::Size(400, 370), Vec2(240, 400), Vec2(240, 440));
    // A false result here or below makes create return null, so no half-built popup is handed out.
    if (!label) return false;
    type_ = GameManager::Instance()->getUpdateType();
    if (type_ != 1 && type_ != 2) return true;  // "Load fail", closed by the back key only

    label->setString(StringUtil::instance()->getText(type_ == 1 ? "VERSION_CHECK_STRONG" : "VERSION_CHECK"));
    // The handler holds a plain pointer, since a counted one would let the popup and its own
    // buttons keep each other alive.
    auto handler = [this](engine::MenuItem* sender) { callback_menuBtn(sender); };
    RefPtr<engine::MenuItemSprite> no =
        popup_frame::makeButton(popup_frame::languageImage("popup", "no"), handler);
    RefPtr<engine::MenuItemSprite> yes =
        popup_frame::makeButton(popup_frame::languageImage("popup", "yes"), handler);
    if (!no || !yes) return false;
    no->setTag(kNoTag);
    no->setPosition(popup_frame::inMenu(160, 270));
    yes->setTag(kYesTag);
    yes->setPosition(popup_frame::inMenu(320, 270));
    addChild(engine::Menu::create({no.get(), yes.get()}).get(), 2);
    return true;
}

void UpdatePopup::callback_menuBtn(engine::MenuItem* sender) {
    // Removal from the parent may drop the last other reference; this one keeps the object alive
    // until the method returns.
    RefPtr<UpdatePopup> keep(this);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    GameManager* gm = GameManager::Instance();
    if (sender->getTag() == kYesTag) {
        JNIManager::Instance()->cpp2javaString(JNIType::OPEN_MARKET,
                                               type_ == 1 ? gm->getPidStrong() : gm->getPidChoice());
        return;
    }
    declined();
}

void UpdatePopup::onKeyBack() {
    RefPtr<UpdatePopup> keep(this);
    declined();
}

void UpdatePopup::declined() {
    // Resets the shared update state first. The test below still works because type_ keeps the
    // value read in init.
    GameManager::Instance()->setUpdateNone();
    if (type_ == 1) {
        // The installed version may no longer be played.
        engine::Director::getInstance()->end();
        return;
    }
    removeFromParent();
}
