/*
 * Slides a panel of online-service buttons into view, turns each tap into messages to the host,
 * and slides the panel out before removing it. The panel picture and the buttons are two separate
 * menus that get the same moves, so they travel as one. Sign-in state is polled every frame from
 * PlayerInfo, and the bottom button is swapped when it changes. Race requests that wait for an
 * answer switch the button menu off; a flag in GameManager, watched by update, or a timer switches
 * it on again.
 */
#include "menus/GPlusPopup.h"

#include <string>

#include "engine/core/Actions.h"
#include "engine/core/Sprite.h"
#include "menus/GPlusLoginPopup.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Positions of the two menus, to which their items' positions are added. The panel item at (65,
// 30) rests at (305, 430) when shown and starts at (655, 430), past the right edge of the 480-wide
// screen.
const Vec2 kOutside(590, 400);
const Vec2 kShown(240, 400);
constexpr float kSlideTime = 0.3f;
const Vec2 kBottomButtonAt(65, -250);
const char* kTouchAbleKey = "GPlusPopup::gplus_touchAble";

void send(JNIType::Type code) {
    JNIManager::Instance()->cpp2java(code);
}

void playButton() {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
}

}  // namespace

RefPtr<GPlusPopup> GPlusPopup::create() {
    RefPtr<GPlusPopup> popup(new GPlusPopup());
    if (!popup->init()) return nullptr;
    return popup;
}

bool GPlusPopup::init() {
    auto handler = [this](engine::MenuItem* sender) { callback_menuBtn(sender); };

    RefPtr<engine::Menu> dimmer = popup_frame::makeDimmer(handler, DIMMER);
    RefPtr<engine::Sprite> slide = engine::Sprite::create("mainmenu/slide.png");
    if (!dimmer || !slide) return false;
    addChild(dimmer.get(), 0);

    // The picture is a menu item without a handler, lying at z 1 over the dimmer at z 0, so a tap
    // on the panel itself does not count as a tap outside it.
    RefPtr<engine::MenuItemSprite> panel =
        engine::MenuItemSprite::create(slide.get(), nullptr, nullptr, nullptr);
    panel->setPosition(65, 30);
    RefPtr<engine::Menu> panelMenu = engine::Menu::create({panel.get()});
    panelMenu->setPosition(kOutside);
    addChild(panelMenu.get(), 1);
    // A plain pointer is enough here because the layer holds the menu as its child; buttonMenu_
    // works the same way.
    panelMenu_ = panelMenu.get();

    struct Button {
        int tag;
        std::string image;
        float y;
    };
    const Button buttons[] = {
        {QUICK_RACE, popup_frame::languageImage("mainmenu", "slide_multi"), 190},
        {ACHIEVEMENTS, popup_frame::languageImage("mainmenu", "slide_achieve"), 110},
        {LEADERBOARDS, popup_frame::languageImage("mainmenu", "slide_leader"), 30},
        {INVITE, popup_frame::languageImage("mainmenu", "slide_invite"), -50},
        {INVITATIONS, popup_frame::languageImage("mainmenu", "slide_invitation"), -130},
    };
    RefPtr<engine::Menu> buttonMenu = engine::Menu::create();
    for (const Button& b : buttons) {
        RefPtr<engine::MenuItemSprite> item = popup_frame::makeButton(b.image, handler);
        if (!item) return false;
        item->setTag(b.tag);
        item->setPosition(65, b.y);
        buttonMenu->addChild(item.get(), 0);
    }
    // Signed out to begin with; the first frame swaps it when signed in.
    RefPtr<engine::MenuItemSprite> signIn = popup_frame::makeButton("mainmenu/slide_signin.png", handler);
    if (!signIn) return false;
    signIn->setTag(SIGN_IN);
    signIn->setPosition(kBottomButtonAt);
    buttonMenu->addChild(signIn.get(), 0);
    buttonMenu->setPosition(kOutside);
    addChild(buttonMenu.get(), 2);
    buttonMenu_ = buttonMenu.get();

    panelMenu_->runAction(engine::MoveTo::create(kSlideTime, kShown));
    buttonMenu_->runAction(engine::MoveTo::create(kSlideTime, kShown));

    setKeypadEnabled(true);
    scheduleUpdate();
    return true;
}

// The new button takes the old one's place but carries newTag, and that tag is how update knows
// which state is on display.
void GPlusPopup::replaceBottomButton(int oldTag, const char* image, int newTag) {
    buttonMenu_->removeChildByTag(oldTag);
    RefPtr<engine::MenuItemSprite> item =
        popup_frame::makeButton(image, [this](engine::MenuItem* sender) { callback_menuBtn(sender); });
    if (!item) return;
    item->setTag(newTag);
    item->setPosition(kBottomButtonAt);
    buttonMenu_->addChild(item.get(), 0);
}

void GPlusPopup::update(float) {
    PlayerInfo* pi = PlayerInfo::Instance();
    // The tag of the button records the last state seen, so the swap and the achievement report
    // happen once per change and not in every frame. Tapping sign-in or sign-out only messages the
    // host; the picture follows when PlayerInfo changes.
    if (pi->isLoginGPlus() && buttonMenu_->getChildByTag(SIGN_IN)) {
        replaceBottomButton(SIGN_IN, "mainmenu/slide_signout.png", SIGN_OUT);
        pi->sendAllAchievement();
    } else if (!pi->isLoginGPlus() && buttonMenu_->getChildByTag(SIGN_OUT)) {
        replaceBottomButton(SIGN_OUT, "mainmenu/slide_signin.png", SIGN_IN);
    }
    if (GameManager::Instance()->isGPlusTouchAble() && !buttonMenu_->isEnabled())
        buttonMenu_->setEnabled(true);
}

void GPlusPopup::prepareRace() {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::STAGE);
    gm->makeRandomMapLevel();
    gm->setStartStartPosition();
    gm->setEnemyLeft(false);
    gm->setNetWork(true);
}

void GPlusPopup::sendMapKind() {
    send(PlayerInfo::Instance()->isUseDarkMode() ? JNIType::MULTI_DARK_MAP : JNIType::MULTI_NORMAL_MAP);
}

// Both the menu and the shared flag must be switched off: with the flag left true, the next update
// would enable the menu again. The timer is the fallback for when no answer arrives within 30
// seconds.
void GPlusPopup::disableUntilAnswered() {
    buttonMenu_->setEnabled(false);
    GameManager::Instance()->setGPlusTouchAble(false);
    scheduleOnce([this](float dt) { gplus_touchAble(dt); }, kTouchAbleKey, 30.0f);
}

void GPlusPopup::requestRace(bool signedIn, JNIType::Type code, bool waitForAnswer) {
    if (!signedIn) {
        gplusLoginPopup();
        return;
    }
    if (waitForAnswer) disableUntilAnswered();
    // The race state is set and the maze kind sent before the request itself, so both are in place
    // when the host starts acting on `code`.
    prepareRace();
    sendMapKind();
    send(code);
}

void GPlusPopup::callback_menuBtn(engine::MenuItem* sender) {
    RefPtr<GPlusPopup> keep(this);
    if (closing_) return;  // sliding out: the panel's buttons are already leaving
    const bool signedIn = PlayerInfo::Instance()->isLoginGPlus();
    switch (sender->getTag()) {
        case QUICK_RACE:
            playButton();
            requestRace(signedIn, JNIType::MULTI_QUICK_START, true);
            break;
        case ACHIEVEMENTS:
            playButton();
            if (signedIn)
                send(JNIType::GPLUS_ACHIEVEMENTS);
            else
                gplusLoginPopup();
            break;
        case LEADERBOARDS:
            playButton();
            if (signedIn)
                send(JNIType::GPLUS_LEADERBOARDS);
            else
                gplusLoginPopup();
            break;
        case INVITE:
            playButton();
            requestRace(signedIn, JNIType::MULTI_INVITE, true);
            break;
        case INVITATIONS:
            playButton();
            requestRace(signedIn, JNIType::MULTI_INVITATIONS, false);
            break;
        case SIGN_IN:
            playButton();
            send(JNIType::GPLUS_LOGIN);
            break;
        case SIGN_OUT:
            playButton();
            send(JNIType::GPLUS_LOGOUT);
            break;
        case DIMMER:
            slideOut();
            break;
        default:
            break;
    }
}

void GPlusPopup::gplusLoginPopup() {
    // The tag keeps a second sign-in popup from being stacked on an open one.
    if (getChildByTag(LOGIN_POPUP)) return;
    RefPtr<GPlusLoginPopup> popup = GPlusLoginPopup::create();
    if (popup) addChild(popup.get(), 5, LOGIN_POPUP);
}

void GPlusPopup::gplus_touchAble(float) {
    GameManager* gm = GameManager::Instance();
    // A true flag means the answer came first, and update takes care of the menu in that case.
    if (gm->isGPlusTouchAble()) return;
    buttonMenu_->setEnabled(true);
    gm->setGPlusTouchAble(true);
}

void GPlusPopup::slideOut() {
    if (closing_) return;
    // Set before the moves start, so a second tap or back key cannot start another slide or a
    // second removal.
    closing_ = true;
    buttonMenu_->runAction(engine::MoveTo::create(kSlideTime, kOutside));
    // Both moves last 0.3 s, but only this one is followed by the removal, which therefore comes
    // once the panel is out of view.
    panelMenu_->runAction(
        engine::Sequence::create({engine::MoveTo::create(kSlideTime, kOutside),
                                  engine::CallFunc::create([this] { callback_GPlusPopupClose(); })}));
}

void GPlusPopup::callback_GPlusPopupClose() {
    RefPtr<GPlusPopup> keep(this);
    removeFromParent();
}

void GPlusPopup::onKeyBack() {
    // While the sign-in popup is open the key is left to it, as it has its own back handling.
    if (getChildByTag(LOGIN_POPUP)) return;
    slideOut();
}
