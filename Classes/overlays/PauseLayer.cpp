/*
 * Shows the pause menu over a running play and ties the pause to the life of the layer: the
 * constructor stops the engine and the destructor starts it again, except in a race, which goes on
 * underneath. The buttons share one handler that tells them apart by tag. Sound is switched in
 * place, continue removes the layer, and menu and retry open a confirmation popup as a tagged
 * child. Those tags are the sole record of an open popup, and both the handler and the back key
 * look them up before acting.
 */
#include "overlays/PauseLayer.h"

#include "engine/core/Director.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/SoundManager.h"
#include "ui/ChoicePopup.h"
#include "ui/OverlayWidgets.h"

using engine::RefPtr;
using engine::Vec2;

namespace {
// Button positions relative to the menu at the screen centre.
const Vec2 kSoundShown(0, 100);
// The menu sits at y = 400, so this puts a button at 850, above the 800-high screen.
const Vec2 kSoundHidden(0, 450);  // off screen
}  // namespace

std::vector<std::string> PauseLayer::pictures() {
    return {"popup/sound_on.png", "popup/sound_off.png", "popup/menu.png",
            "popup/retry.png",    "popup/continue.png",  "white.png"};
}

RefPtr<PauseLayer> PauseLayer::create() {
    RefPtr<PauseLayer> layer(new PauseLayer());
    // The constructor may already have paused the engine; dropping the layer here runs the
    // destructor, which resumes it.
    if (!layer->init()) return nullptr;
    return layer;
}

PauseLayer::PauseLayer() {
    // A race cannot be stopped: the opponent keeps running.
    if (!GameManager::Instance()->isNetWork()) {
        engine::Director::getInstance()->pause();
        pausedDirector_ = true;
    }
}

// Runs when the last reference goes, not at removeFromParent(): while a handler still holds
// `keep`, the engine stays paused until that handler returns.
PauseLayer::~PauseLayer() {
    // Resumes only what this overlay paused, so that a play state switched to
    // a race meanwhile (an accepted invitation) cannot leave the engine stopped.
    if (pausedDirector_) {
        engine::Director::getInstance()->resume();
        GameManager::Instance()->resume_app();
    }
}

bool PauseLayer::init() {
    scheduleUpdate();
    setKeypadEnabled(true);

    RefPtr<engine::Menu> veil = overlay_widgets::makeVeil(engine::Color3B::black(), 255);
    if (!veil) return false;
    addChild(veil.get(), 0);

    auto handler = [this](engine::MenuItem* sender) { callback_menuBtn(sender); };
    RefPtr<engine::MenuItemSprite> on = overlay_widgets::makeButton("popup/sound_on.png", handler);
    RefPtr<engine::MenuItemSprite> off = overlay_widgets::makeButton("popup/sound_off.png", handler);
    RefPtr<engine::MenuItemSprite> menu = overlay_widgets::makeButton("popup/menu.png", handler);
    RefPtr<engine::MenuItemSprite> retry = overlay_widgets::makeButton("popup/retry.png", handler);
    RefPtr<engine::MenuItemSprite> cont = overlay_widgets::makeButton("popup/continue.png", handler);
    // All five buttons are required, because the code below uses their pointers unchecked.
    if (!on || !off || !menu || !retry || !cont) return false;
    on->setTag(kSoundOnTag);
    off->setTag(kSoundOffTag);
    menu->setTag(kMenuTag);
    retry->setTag(kRetryTag);
    cont->setTag(kContinueTag);
    // Plain pointers that own nothing; the menu keeps the items alive. They must be set before
    // placeSoundButtons(), which dereferences both.
    soundOnButton = on.get();
    soundOffButton = off.get();
    placeSoundButtons(PlayerInfo::Instance()->isSound());
    menu->setPosition(0, 0);
    retry->setPosition(0, -100);
    cont->setPosition(0, -200);

    RefPtr<engine::Menu> buttons =
        engine::Menu::create({on.get(), off.get(), menu.get(), retry.get(), cont.get()});
    // Button positions are offsets from this point, so retry at -100 appears at y = 300.
    buttons->setPosition(240, 400);
    addChild(buttons.get(), 1);
    buttonMenu = buttons.get();
    return true;
}

// Both buttons exist throughout and swap places. The visible one shows the present state, so
// pressing the "on" button turns the sound off.
void PauseLayer::placeSoundButtons(bool soundOn) {
    soundOnButton->setPosition(soundOn ? kSoundShown : kSoundHidden);
    soundOffButton->setPosition(soundOn ? kSoundHidden : kSoundShown);
}

void PauseLayer::update(float) {}

bool PauseLayer::hasConfirmationPopup() const {
    return getChildByTag(kGoToMainPopupTag) != nullptr || getChildByTag(kRestartPopupTag) != nullptr;
}

// `tag` should be one of the two that hasConfirmationPopup() looks for, otherwise a second popup
// could be opened on top. If no popup can be made, nothing changes.
void PauseLayer::openPopup(int type, int tag) {
    RefPtr<ChoicePopup> popup = ChoicePopup::create();
    if (!popup) return;
    addChild(popup.get(), kPopupZOrder, tag);
    popup->setPopupType(static_cast<ChoicePopupType::Type>(type));
}

void PauseLayer::callback_menuBtn(engine::MenuItem* sender) {
    RefPtr<PauseLayer> keep(this);  // continue removes the layer
    SoundManager* sound = SoundManager::Instance();
    switch (sender->getTag()) {
        case kSoundOffTag:
            // The setting is stored first, so the click and the music are requested with sound
            // already on. The music has to be chosen again by mode because switching off stopped
            // it.
            PlayerInfo::Instance()->setSound(true);
            sound->playSound(SOUND_LIST::BUTTON);
            sound->playBgm(GameManager::Instance()->getGameMode() == GameMode::DARK ? BGM_LIST::DARK_BGM
                                                                                    : BGM_LIST::BGM);
            placeSoundButtons(true);
            break;
        case kSoundOnTag:
            PlayerInfo::Instance()->setSound(false);
            sound->stopAllSound();
            placeSoundButtons(false);
            break;
        case kMenuTag:
            sound->playSound(SOUND_LIST::BUTTON);
            // The click is heard either way, but a second popup is not stacked on an open one.
            if (!hasConfirmationPopup()) openPopup(ChoicePopupType::GO_TO_MAIN, kGoToMainPopupTag);
            break;
        case kRetryTag:
            sound->playSound(SOUND_LIST::BUTTON);
            if (!hasConfirmationPopup()) openPopup(ChoicePopupType::RESTART, kRestartPopupTag);
            break;
        case kContinueTag:
            sound->playSound(SOUND_LIST::BUTTON);
            removeFromParent();
            break;
        default:
            break;
    }
}

void PauseLayer::onKeyBack() {
    if (hasConfirmationPopup()) return;  // the popup takes the key itself
    // Same exit as continue, without the click sound; the reference keeps the layer alive until
    // this method returns.
    RefPtr<PauseLayer> keep(this);
    removeFromParent();
}
