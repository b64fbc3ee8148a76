#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItemSprite.h"
#include "records/JNIType.h"

// The online-service panel that slides in from the right edge of the main
// menu: race a random opponent, achievements, leaderboards, invite friends,
// received invitations, and sign in or out. Actions that need a sign-in open
// the sign-in popup on top of the panel. A tap outside the panel or the back
// key slides it out again.
class GPlusPopup : public engine::Layer {
public:
    enum Tag {
        QUICK_RACE = 201,
        ACHIEVEMENTS = 202,
        LEADERBOARDS = 203,
        INVITE = 204,
        INVITATIONS = 205,
        SIGN_IN = 206,
        SIGN_OUT = 207,
        DIMMER = 208,
        LOGIN_POPUP = 209,
    };

    static engine::RefPtr<GPlusPopup> create();

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;
    void update(float dt) override;

    // Opens the sign-in popup over the panel (z 5, tag 209).
    void gplusLoginPopup();
    // Removes the panel.
    void callback_GPlusPopupClose();
    // 30 s after a race request: re-enables the buttons unless the host did.
    void gplus_touchAble(float dt);

    engine::Menu* getButtonMenu() const { return buttonMenu_; }

    // The race set-up shared by the panel's race buttons (and the desktop
    // runner's --race): stage mode, a random level, the start gate, an
    // opponent present, network play; then the maze kind (110 or 111).
    static void prepareRace();
    static void sendMapKind();

protected:
    GPlusPopup() = default;
    bool init();

private:
    void slideOut();
    void disableUntilAnswered();
    // A race request from the panel: the sign-in popup when signed out, else
    // the race state, the maze kind and `code` (buttons held until the host
    // answers when `waitForAnswer`).
    void requestRace(bool signedIn, JNIType::Type code, bool waitForAnswer);
    void replaceBottomButton(int oldTag, const char* image, int newTag);

    engine::Menu* panelMenu_ = nullptr;
    engine::Menu* buttonMenu_ = nullptr;
    bool closing_ = false;
};
