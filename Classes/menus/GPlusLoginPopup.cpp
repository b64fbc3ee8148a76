/*
 * Builds a small layer with a description text, a sign-in button and a close button, and tells the
 * host which ads to show around its lifetime. The constructor and destructor send the ad messages,
 * so they follow the object's life and not one particular button. Both buttons share one handler
 * that tells them apart by tag; either one removes the layer, and sign-in then also asks the host
 * to log in. The layer does not wait for the outcome of that login.
 */
#include "menus/GPlusLoginPopup.h"

#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "shell/StringUtil.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;
using engine::Vec2;

namespace {
void send(JNIType::Type code) {
    JNIManager::Instance()->cpp2java(code);
}
}  // namespace

RefPtr<GPlusLoginPopup> GPlusLoginPopup::create() {
    RefPtr<GPlusLoginPopup> popup(new GPlusLoginPopup());
    if (!popup->init()) return nullptr;
    return popup;
}

GPlusLoginPopup::GPlusLoginPopup() {
    send(JNIType::BANNER_SHOW);
}

GPlusLoginPopup::~GPlusLoginPopup() {
    // Hiding goes first, so that the ad asked for by the next message is the one left showing.
    send(JNIType::BANNER_HIDE);
    send(closeWithMiddleAd_ ? JNIType::MIDDLE_AD_SHOW : JNIType::BANNER_SHOW);
}

bool GPlusLoginPopup::init() {
    auto handler = [this](engine::MenuItem* sender) { callback_menuBtn(sender); };
    RefPtr<engine::Menu> dimmer = popup_frame::makeDimmer();
    RefPtr<engine::MenuItemSprite> frame = popup_frame::makeFrameItem(engine::Size(400, 470), Vec2(240, 310));
    RefPtr<engine::MenuItemSprite> close =
        popup_frame::makeFadedButton("mainmenu/popup_close.png", 200, handler);
    RefPtr<engine::MenuItemSprite> signIn = popup_frame::makeButton("mainmenu/slide_signin.png", handler);
    if (!dimmer || !frame || !close || !signIn) return false;
    addChild(dimmer.get(), 0);

    close->setTag(kCloseTag);
    close->setPosition(207, 147);
    RefPtr<engine::Menu> frameMenu = engine::Menu::create();
    frameMenu->addChild(frame.get(), 0);
    frameMenu->addChild(close.get(), 1);
    addChild(frameMenu.get(), 1);

    signIn->setTag(kSignInTag);
    signIn->setPosition(0, -250);
    addChild(engine::Menu::create({signIn.get()}).get(), 2);

    RefPtr<engine::Label> text =
        engine::Label::create(StringUtil::instance()->getText("GPLUS_LOGIN_DESCRIPTION"), "Arial", 30);
    text->setColor(engine::Color3B::black());
    text->setPosition(240, 350);
    addChild(text.get(), 3);

    setKeypadEnabled(true);
    return true;
}

void GPlusLoginPopup::callback_menuBtn(engine::MenuItem* sender) {
    // Removal from the parent may drop the last reference. This one holds the layer until the
    // method returns, so the destructor's ad messages go out after the login request.
    RefPtr<GPlusLoginPopup> keep(this);
    if (sender->getTag() == kCloseTag) {
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        removeFromParent();
    } else if (sender->getTag() == kSignInTag) {
        removeFromParent();
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        send(JNIType::GPLUS_LOGIN);
    }
}

void GPlusLoginPopup::onKeyBack() {
    RefPtr<GPlusLoginPopup> keep(this);
    send(closeWithMiddleAd_ ? JNIType::MIDDLE_AD_SHOW : JNIType::BANNER_SHOW);
    removeFromParent();
}
