/*
 * Builds a framed yes/no question and carries out the answer. create() makes the popup with both
 * buttons set to close; setPopupType then picks the text and writes the action into the button
 * tags, which callback_menuBtn reads when a button is pressed. The actions combine messages to the
 * host, changes to the shared GameManager and scene changes through game_flow or the director.
 * While leaving_ is set, the buttons and the back key do nothing.
 */
#include "ui/ChoicePopup.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "shell/StringUtil.h"
#include "ui/PopupFrame.h"
#include "ui/TextFit.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

void send(JNIType::Type code) {
    JNIManager::Instance()->cpp2java(code);
}

const char* kGotoMainKey = "ChoicePopup::gotoMain";
// The frame is 400 wide at the screen's middle; a line keeps 20 inside it.
constexpr float kMessageWidth = 360;

// The text key of a type's message; null for the invitation (its text names
// the inviter) and for an unknown type.
const char* messageKey(ChoicePopupType::Type type) {
    switch (type) {
        case ChoicePopupType::GO_TO_MAIN:
            return "GO_TO_MAIN_DESCRIPTION";
        case ChoicePopupType::RESTART:
            return "RESTART_DESCRIPTION";
        case ChoicePopupType::QUIT_APPLICATION:
            return "QUIT_APPLICATION";
        case ChoicePopupType::VERSION_STRONG:
            return "VERSION_CHECK_STRONG";
        case ChoicePopupType::VERSION_CHOICE:
            return "VERSION_CHECK";
        case ChoicePopupType::PING_CHECK:
            return "ALERT_PING_CHECK";
        default:
            return nullptr;
    }
}

}  // namespace

void ChoicePopup::prepareMessage(ChoicePopupType::Type type) {
    if (const char* key = messageKey(type)) popup_frame::prepareMessage(StringUtil::instance()->getText(key));
}

RefPtr<ChoicePopup> ChoicePopup::create() {
    RefPtr<ChoicePopup> popup(new ChoicePopup());
    if (!popup->init()) return nullptr;
    return popup;
}

ChoicePopup::ChoicePopup() {
    send(JNIType::BANNER_HIDE);
    send(JNIType::MIDDLE_AD_SHOW);
}

// The button paths that close the popup have already sent this message, so the host can receive it
// twice for one popup; the back key relies on this one alone.
ChoicePopup::~ChoicePopup() {
    send(JNIType::MIDDLE_AD_HIDE);
}

bool ChoicePopup::init() {
    setKeypadEnabled(true);
    messageLabel_ = popup_frame::addFramedPopup(this, engine::Size(400, 370), Vec2(240, 200), Vec2(240, 250));
    if (!messageLabel_) return false;

    // Both buttons share one handler, which tells them apart by tag only. A new button therefore
    // needs a tag that callback_menuBtn knows.
    auto handler = [this](engine::MenuItem* sender) { callback_menuBtn(sender); };
    RefPtr<engine::MenuItemSprite> no =
        popup_frame::makeButton(popup_frame::languageImage("popup", "no"), handler);
    RefPtr<engine::MenuItemSprite> yes =
        popup_frame::makeButton(popup_frame::languageImage("popup", "yes"), handler);
    if (!no || !yes) return false;
    no->setTag(0);
    no->setPosition(popup_frame::inMenu(160, 80));
    yes->setTag(0);
    yes->setPosition(popup_frame::inMenu(320, 80));
    RefPtr<engine::Menu> buttons = engine::Menu::create({no.get(), yes.get()});
    addChild(buttons.get(), 2);
    // Plain pointers: the items live as long as the menu, which is a child of this popup.
    noButton_ = no.get();
    yesButton_ = yes.get();
    return true;
}

void ChoicePopup::setPopupType(ChoicePopupType::Type type) {
    type_ = type;
    const char* key = messageKey(type);
    // The invitation has no key either, so a null key alone does not mean an unknown type.
    if (!key && type != ChoicePopupType::INVITED) {
        // An unknown type keeps "Load fail" and the default buttons (both close).
        messageLabel_->setString("Load fail");
        yesButton_->setTag(0);
        noButton_->setTag(0);
        return;
    }
    if (type == ChoicePopupType::INVITED) {
        // The inviter's name on a line of its own, cut to the frame's width.
        const std::string name =
            text_fit::fitToWidth(messageLabel_, GameManager::Instance()->getEnemyName(), kMessageWidth);
        messageLabel_->setString(name + "\n" + StringUtil::instance()->getText("INVITED_FRIEND"));
    } else {
        messageLabel_->setString(StringUtil::instance()->getText(key));
    }
    // The roles are swapped here: yes carries 0 and just closes the popup, while no carries 7 and
    // ends the race. For the other types yes carries the type and no closes.
    if (type == ChoicePopupType::PING_CHECK) {
        yesButton_->setTag(0);
        noButton_->setTag(ChoicePopupType::PING_CHECK);
    } else {
        yesButton_->setTag(type);
        noButton_->setTag(0);
    }
}

void ChoicePopup::offerInvitation(engine::Node* parent, int z) {
    GameManager* gm = GameManager::Instance();
    if (!gm->isInvited()) return;
    // Cleared before a popup is looked for or made, so one invitation is offered once, even if
    // creating the popup fails.
    gm->setInvited(false);
    for (const auto& child : parent->getChildren()) {
        auto* open = dynamic_cast<ChoicePopup*>(child.get());
        if (open && open->type_ == ChoicePopupType::INVITED && !open->leaving_) {
            // Setting the same type again rebuilds the text, which reads the inviter's name afresh
            // from GameManager.
            open->setPopupType(ChoicePopupType::INVITED);
            return;
        }
    }
    if (RefPtr<ChoicePopup> popup = ChoicePopup::create()) {
        parent->addChild(popup.get(), z);
        popup->setPopupType(ChoicePopupType::INVITED);
    }
}

void ChoicePopup::callback_menuBtn(engine::MenuItem* sender) {
    RefPtr<ChoicePopup> keep(this);  // a handler may remove the popup
    if (leaving_) return;
    // 0 means close; other tags are ChoicePopupType values written by setPopupType, whichever
    // button holds them.
    switch (sender->getTag()) {
        case 0:
            closeWithNo();
            break;
        case ChoicePopupType::GO_TO_MAIN:
            yesGoToMain();
            break;
        case ChoicePopupType::RESTART:
            yesRestart();
            break;
        case ChoicePopupType::QUIT_APPLICATION:
        case ChoicePopupType::VERSION_STRONG:
            send(JNIType::MIDDLE_AD_HIDE);
            SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
            engine::Director::getInstance()->end();
            break;
        case ChoicePopupType::VERSION_CHOICE:
            break;
        case ChoicePopupType::INVITED:
            yesAcceptInvitation();
            break;
        case ChoicePopupType::PING_CHECK:
            // "No" to a slow connection: the race ends; the popup stays.
            send(JNIType::MIDDLE_AD_HIDE);
            GameManager::Instance()->setFinishGame();
            break;
        default:
            break;
    }
}

void ChoicePopup::closeWithNo() {
    send(JNIType::MIDDLE_AD_HIDE);
    send(JNIType::BANNER_SHOW);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    removeFromParent();
}

// Closes without the button sound and without running either button's action, whatever the type.
// The middle ad is hidden by the destructor.
void ChoicePopup::onKeyBack() {
    RefPtr<ChoicePopup> keep(this);
    if (leaving_) return;
    send(JNIType::BANNER_SHOW);
    removeFromParent();
}

void ChoicePopup::yesGoToMain() {
    // Set first, because the popup stays on screen during the half-second delay: a second press
    // would otherwise send the leave message and ask for the full ad again.
    leaving_ = true;
    GameManager* gm = GameManager::Instance();
    if (gm->isNetWork()) send(JNIType::MULTI_LEAVE_ROOM);
    send(JNIType::MIDDLE_AD_HIDE);
    engine::log("choice popup gotomain switch");
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    send(JNIType::FULL_AD_SHOW);
    engine::log("choice popup gotomain switch1");
    engine::Director* director = engine::Director::getInstance();
    // The timer belongs to the scene and its lambda captures nothing, so the switch does not
    // depend on this popup still existing when it fires.
    if (engine::Scene* scene = director->getRunningScene())
        scene->scheduleOnce([](float dt) { ChoicePopup::gotoMain(dt); }, kGotoMainKey, 0.5f);
    engine::log("choice popup gotomain switch2");
    // The game may be paused under the popup; the director has to run again for the delayed switch
    // and the menu that follows.
    if (director->isPaused()) director->resume();
}

void ChoicePopup::gotoMain(float) {
    engine::log("choice popup gotoMain()");
    game_flow::goToMainMenu();
}

// A network race cannot be replayed alone, so yes gives up there: the host is told, the game is
// finished and only the popup goes. Otherwise the play scene is opened anew, and in time attack a
// level is drawn before that.
void ChoicePopup::yesRestart() {
    GameManager* gm = GameManager::Instance();
    send(JNIType::MIDDLE_AD_HIDE);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (gm->isNetWork()) {
        send(JNIType::MULTI_GIVE_UP);
        gm->setFinishGame();
        removeFromParent();
        return;
    }
    if (gm->getGameMode() == GameMode::TIME_ATTACK) game_flow::drawTimeAttackLevel();
    game_flow::openPlayScene();
}

// Prepares GameManager for a network race in STAGE mode before the host hears of the acceptance.
// The map kind, dark or normal by the player's own setting, is also sent ahead of
// MULTI_ACCEPT_INVITATION; keep that order when adding steps.
void ChoicePopup::yesAcceptInvitation() {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::STAGE);
    gm->setStartStartPosition();
    gm->setNetWork(true);
    gm->makeRandomMapLevel();
    gm->setEnemyLeft(false);
    send(PlayerInfo::Instance()->isUseDarkMode() ? JNIType::MULTI_DARK_MAP : JNIType::MULTI_NORMAL_MAP);
    send(JNIType::MIDDLE_AD_HIDE);
    send(JNIType::MULTI_ACCEPT_INVITATION);
    removeFromParent();
}
