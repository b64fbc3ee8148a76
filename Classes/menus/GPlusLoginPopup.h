#pragma once

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"

// Asks the player to sign in to the online game service when an action needs
// it: a framed text with a sign-in button and a close button. Shows the banner
// ad while it is open; when it goes the banner is hidden and the banner (or,
// after setMiddleAdmobwithClose(), the middle ad box) comes back.
class GPlusLoginPopup : public engine::Layer {
public:
    static constexpr int kCloseTag = 0;
    static constexpr int kSignInTag = 1;

    static engine::RefPtr<GPlusLoginPopup> create();

    void setMiddleAdmobwithClose() { closeWithMiddleAd_ = true; }

    void callback_menuBtn(engine::MenuItem* sender);
    void onKeyBack() override;

protected:
    GPlusLoginPopup();
    ~GPlusLoginPopup() override;
    bool init();

private:
    bool closeWithMiddleAd_ = false;
};
