/*
 * Builds a framed message box with one ok button, fills it according to a type and takes it off
 * the screen again. Creation yields null if the frame or the button can't be made. The type is set
 * on a finished popup, since it writes to the label that init() obtained. Ok and the back key both
 * end in removal from the parent.
 */
#include "menus/AlertPopup.h"

#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "shell/SoundManager.h"
#include "shell/StringUtil.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;
using engine::Vec2;

RefPtr<AlertPopup> AlertPopup::create() {
    RefPtr<AlertPopup> popup(new AlertPopup());
    if (!popup->init()) return nullptr;
    return popup;
}

bool AlertPopup::init() {
    setKeypadEnabled(true);
    messageLabel_ = popup_frame::addFramedPopup(this, engine::Size(400, 370), Vec2(240, 400), Vec2(240, 440));
    if (!messageLabel_) return false;
    RefPtr<engine::MenuItemSprite> ok =
        popup_frame::makeButton(popup_frame::languageImage("popup", "ok"),
                                [this](engine::MenuItem* sender) { callback_menuBtn(sender); });
    if (!ok) return false;
    ok->setTag(0);
    ok->setPosition(popup_frame::inMenu(240, 270));
    addChild(engine::Menu::create({ok.get()}).get(), 2);
    return true;
}

void AlertPopup::setPopupType(AlertPopupType::Type type) {
    type_ = type;
    switch (type) {
        case AlertPopupType::ENEMY_LEFT:
            messageLabel_->setString(StringUtil::instance()->getText("ALERT_ENEMY_LEFT"));
            break;
        case AlertPopupType::FAIL_CREATE_ROOM:
            messageLabel_->setString(StringUtil::instance()->getText("ALERT_FAIL_CREATE_ROOM"));
            break;
        case AlertPopupType::NETWORK_ERROR:
            messageLabel_->setString(StringUtil::instance()->getText("ALERT_NETWORK_ERROR"));
            break;
        // The text is blanked because the picture takes its place; if the picture can't be loaded,
        // the popup stays blank but the warning sound still plays.
        case AlertPopupType::DARK_MODE_LOCKED: {
            messageLabel_->setString("");
            RefPtr<engine::Sprite> picture = engine::Sprite::create("mainmenu/darkmode_unlock000.png");
            if (picture) {
                picture->setPosition(240, 410);
                addChild(picture.get(), 2);
            }
            break;
        }
        default:
            messageLabel_->setString("Load fail");
            // Returns before the sound, so an unlisted type is silent, though type_ already holds
            // it.
            return;
    }
    SoundManager::Instance()->playSound(SOUND_LIST::WARNING_POPUP);
}

void AlertPopup::callback_menuBtn(engine::MenuItem*) {
    // Removal may drop the parent's reference, so this one keeps the popup alive until the method
    // returns.
    RefPtr<AlertPopup> keep(this);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    removeFromParent();
}

void AlertPopup::onKeyBack() {
    RefPtr<AlertPopup> keep(this);
    removeFromParent();
}
