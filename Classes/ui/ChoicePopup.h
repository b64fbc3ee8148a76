#pragma once

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/MenuItemImage.h"
#include "ui/ChoicePopupType.h"

// A yes/no question over the screen that opened it. The opener creates it,
// adds it as a child and sets its type, which chooses the text and what yes
// does. The popup asks the host for the middle ad box while it exists (hidden
// again when it is destroyed, whatever the path), takes every touch that
// misses its buttons, and closes on the back key.
class ChoicePopup : public engine::Layer {
public:
    static engine::RefPtr<ChoicePopup> create();

    void setPopupType(ChoicePopupType::Type type);
    int getPopupType() const { return type_; }

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;

    // Shows the pending race invitation over `parent` at z-order `z`: in the
    // invitation popup already open there (its text now names the newest
    // inviter), else in a new one, so at most one is open. Clears the flag.
    static void offerInvitation(engine::Node* parent, int z);

    // Loads the glyphs of the message of `type` in the game's language, so that
    // the popup opens without a long frame (the first use of a character,
    // above all of the font for Korean or Japanese, costs several frames'
    // work). A screen from which the popup opens calls it when it is built.
    // Does nothing for the invitation, whose text names the inviter.
    static void prepareMessage(ChoicePopupType::Type type);

    // Replaces the running scene with the main menu (scheduled on the scene).
    static void gotoMain(float dt);

    engine::Label* getMessageLabel() const { return messageLabel_; }
    engine::MenuItem* getYesButton() const { return yesButton_; }
    engine::MenuItem* getNoButton() const { return noButton_; }

protected:
    ChoicePopup();
    ~ChoicePopup() override;
    bool init();

private:
    void closeWithNo();
    void yesGoToMain();
    void yesRestart();
    void yesAcceptInvitation();

    int type_ = 0;
    // Yes to the main menu was pressed: the popup stays until the main menu
    // comes, but its buttons and the back key are done.
    bool leaving_ = false;
    engine::Label* messageLabel_ = nullptr;
    engine::MenuItem* yesButton_ = nullptr;
    engine::MenuItem* noButton_ = nullptr;
};
