/*
 * Shows a settings panel whose buttons mirror the player record instead of being changed by the
 * presses themselves. A press goes to callback_optionMenuBtn(), which changes the record or sends
 * the host a request. update() then compares the record with the tags present in the option menu
 * and swaps any button that no longer fits. The tag is therefore the displayed state, and each
 * picture must be created with its matching tag.
 */
#include "menus/SettingPopup.h"

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;
using engine::Vec2;

namespace {
// These positions also identify the options: replaceOption() compares against them to choose which
// pointer to renew, so the three must stay different.
const Vec2 kSoundAt(0, 30);
const Vec2 kSocialAt(0, -80);
const Vec2 kPostingAt(0, -190);
}  // namespace

RefPtr<SettingPopup> SettingPopup::create() {
    RefPtr<SettingPopup> popup(new SettingPopup());
    if (!popup->init()) return nullptr;
    return popup;
}

bool SettingPopup::init() {
    auto handler = [this](engine::MenuItem* sender) { callback_optionMenuBtn(sender); };

    RefPtr<engine::Menu> dimmer = popup_frame::makeDimmer(handler, DIMMER);
    RefPtr<engine::MenuItemSprite> panel = popup_frame::makeFrameItem(engine::Size(400, 470), Vec2(240, 310));
    RefPtr<engine::MenuItemSprite> close =
        popup_frame::makeFadedButton("mainmenu/popup_close.png", 200, handler);
    if (!dimmer || !panel || !close) return false;
    addChild(dimmer.get(), 0);
    close->setTag(CLOSE);
    close->setPosition(207, 147);
    RefPtr<engine::Menu> panelMenu = engine::Menu::create();
    panelMenu->addChild(panel.get(), 0);
    panelMenu->addChild(close.get(), 1);
    addChild(panelMenu.get(), 1);

    RefPtr<engine::Label> version =
        engine::Label::create(GameManager::Instance()->getVersionName(), "Arial", 15);
    version->setColor(engine::Color3B::black());
    version->setPosition(240, 100);
    addChild(version.get(), 10);

    RefPtr<engine::Menu> options = engine::Menu::create();
    // Set before the first addOption() call, which adds its button to this menu.
    optionMenu = options.get();
    addChild(options.get(), 2);
    // Whatever the real state: the first frame corrects them.
    soundButton = addOption("popup/sound_on.png", SOUND_ON, kSoundAt);
    socialButton = addOption("popup/face_in.png", SOCIAL_SIGN_IN, kSocialAt);
    // Posting starts disabled to match the signed-out social button beside it. update() relies on
    // this pairing.
    postingButton = addOption("popup/posting_off.png", POSTING_OFF, kPostingAt, false);
    if (!soundButton || !socialButton || !postingButton) return false;

    setKeypadEnabled(true);
    scheduleUpdate();
    return true;
}

// The menu holds the button once it is added, so the returned pointer is valid only while the
// button stays in the menu. A disabled option gets no handler at all.
engine::MenuItemSprite* SettingPopup::addOption(const char* image, int tag, Vec2 at, bool enabled) {
    RefPtr<engine::MenuItemSprite> item;
    if (enabled) {
        item = popup_frame::makeButton(image,
                                       [this](engine::MenuItem* sender) { callback_optionMenuBtn(sender); });
    } else {
        // One picture for both states.
        RefPtr<engine::Sprite> picture = engine::Sprite::create(image);
        if (picture) item = engine::MenuItemSprite::create(picture.get(), nullptr, nullptr, nullptr);
    }
    if (!item) return nullptr;
    item->setTag(tag);
    item->setPosition(at);
    item->setEnabled(enabled);
    optionMenu->addChild(item.get(), 0);
    return item.get();
}

void SettingPopup::replaceOption(int oldTag, const char* image, int newTag, Vec2 at, bool enabled) {
    optionMenu->removeChildByTag(oldTag);
    engine::MenuItemSprite* item = addOption(image, newTag, at, enabled);
    // The old button has left the menu, so the pointer for this position must move to the new one.
    if (at == kSoundAt) soundButton = item;
    if (at == kSocialAt) socialButton = item;
    if (at == kPostingAt) postingButton = item;
}

void SettingPopup::update(float) {
    PlayerInfo* pi = PlayerInfo::Instance();
    // Only the social tag is tested, and both buttons are swapped together: sign-in goes with
    // posting off, sign-out with posting on. After a swap the tested tag is gone, so the branch
    // does not run again until the login state changes. A player already signed in when the panel
    // opens gets both swaps on the first update.
    if (pi->isLoginFacebook() && optionMenu->getChildByTag(SOCIAL_SIGN_IN)) {
        replaceOption(SOCIAL_SIGN_IN, "popup/face_out.png", SOCIAL_SIGN_OUT, kSocialAt);
        replaceOption(POSTING_OFF, "popup/posting_on.png", POSTING_ON, kPostingAt);
    } else if (!pi->isLoginFacebook() && optionMenu->getChildByTag(SOCIAL_SIGN_OUT)) {
        replaceOption(SOCIAL_SIGN_OUT, "popup/face_in.png", SOCIAL_SIGN_IN, kSocialAt);
        replaceOption(POSTING_ON, "popup/posting_off.png", POSTING_OFF, kPostingAt, false);
    }
    if (pi->isSound() && optionMenu->getChildByTag(SOUND_OFF)) {
        replaceOption(SOUND_OFF, "popup/sound_on.png", SOUND_ON, kSoundAt);
    } else if (!pi->isSound() && optionMenu->getChildByTag(SOUND_ON)) {
        replaceOption(SOUND_ON, "popup/sound_off.png", SOUND_OFF, kSoundAt);
    }
}

// Tags name the state shown, so pressing SOUND_ON turns the sound off. No button is replaced here;
// that waits for update(), so a button is not removed from the menu during its own callback.
void SettingPopup::callback_optionMenuBtn(engine::MenuItem* sender) {
    // Removing the popup from its parent may drop the last other reference, so this one keeps it
    // alive until the function returns.
    RefPtr<SettingPopup> keep(this);
    SoundManager* sound = SoundManager::Instance();
    switch (sender->getTag()) {
        case CLOSE:
            sound->playSound(SOUND_LIST::BUTTON);
            removeFromParent();
            break;
        case SOUND_ON:
            PlayerInfo::Instance()->setSound(false);
            // No click is played here, as everything sounding is being stopped.
            sound->stopAllSound();
            break;
        case SOUND_OFF:
            PlayerInfo::Instance()->setSound(true);
            // The record is switched on first, then the click and the title music start.
            sound->playSound(SOUND_LIST::BUTTON);
            sound->playBgm(BGM_LIST::TITLE);
            break;
        case SOCIAL_SIGN_IN:
            sound->playSound(SOUND_LIST::BUTTON);
            // Only a request to the host: the buttons stay as they are until the record reports
            // the new login state.
            JNIManager::Instance()->cpp2java(JNIType::FACEBOOK_LOGIN);
            break;
        case SOCIAL_SIGN_OUT:
            sound->playSound(SOUND_LIST::BUTTON);
            JNIManager::Instance()->cpp2java(JNIType::FACEBOOK_LOGOUT);
            break;
        case POSTING_ON:
            sound->playSound(SOUND_LIST::BUTTON);
            JNIManager::Instance()->cpp2java(JNIType::FACEBOOK_POSTING);
            break;
        // A tap on the dimmer closes the panel without the click that the close button plays.
        case DIMMER:
            removeFromParent();
            break;
        default:
            break;
    }
}

void SettingPopup::onKeyBack() {
    RefPtr<SettingPopup> keep(this);
    removeFromParent();
}
