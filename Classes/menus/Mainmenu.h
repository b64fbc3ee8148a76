#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItemSprite.h"
#include "engine/core/Scene.h"

// The hub scene: starts each way to play (stages, time attack, dark mode, the
// two-player race), opens the settings, online-service and cross-promotion
// screens, forwards the social, sharing, rating and leaderboard buttons to the
// host, shows one promoted app as a banner, gives the daily attendance reward
// and asks before quitting.
class Mainmenu : public engine::Layer {
public:
    // Button tags.
    enum Button {
        STAGE = 0,
        TIME_ATTACK = 1,
        DARK = 2,
        MULTI = 3,
        OPTION = 5,
        EXIT = 6,
        GPLUS_SIGNED_IN = 7,
        GPLUS_SIGNED_OUT = 8,
        MORE_GAMES = 9,
        SHARE = 12,
        RATE = 13,
        LEADERBOARDS = 14,
        ACHIEVEMENTS = 15,
        BANNER = 16,
        FACEBOOK = 18,
    };
    // Tags of the popups the layer adds (the back key leaves them alone).
    enum PopupTag {
        QUIT_POPUP = 0,
        SETTING_POPUP = 1,
        GPLUS_POPUP = 2,
        LOGIN_POPUP = 4,
        ATTENDANCE_POPUP = 6,
        DARK_LOCKED_POPUP = 7,
    };

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Mainmenu> create();
    // Replaces the running scene with a new main menu (or starts with it).
    static void show();
    // Makes every "go to the main menu" path and the host's race start
    // (message 9) come here. Called once at launch.
    static void installFlow();

    void callback_menuBtn(engine::MenuItem* sender);
    void callback_exitgame(engine::MenuItem* sender);
    void callback_gplus(engine::MenuItem* sender);
    void callback_moregames(engine::MenuItem* sender);
    void gPlusTouchAble(float dt);
    // A matched race: network play on, then a new play scene.
    static void callback_startMulti(float dt);
    // Keeps the online-service button in step with the sign-in state.
    void changeBanner();

    void update(float dt) override;
    void onKeyBack() override;

    engine::Menu* getMenu() const { return menu; }
    engine::MenuItemSprite* getStageButton() const { return stageButton; }
    const char* getBannerPackage() const { return bannerPackage; }

    // Stage mode and dark mode begin here; each in one place so that the
    // stage lists can take over.
    static void openStageList();
    static void openDarkStageList();

protected:
    Mainmenu();
    bool init();

private:
    bool addDecoration();
    bool addButtons();
    bool addBanner();
    void addOnlineServiceButton(int tag);
    void lock(engine::MenuItemSprite* button);
    void openLoginPopup(int tag);
    void dailyAttendance();

    engine::Menu* menu = nullptr;
    engine::MenuItemSprite* stageButton = nullptr;
    char bannerPackage[52] = {};
};
