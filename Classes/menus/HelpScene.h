#pragma once

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Scene.h"

// How to play, shown after the intro: the instructions picture, a start button
// that goes on to the main menu and a more-games button for the host's list.
// When a newer version is published it opens the update popup on top, and its
// buttons and the back key do nothing while an update is pending.
class HelpScene : public engine::Layer {
public:
    static constexpr int kMoreGamesTag = 0;
    static constexpr int kStartTag = 1;
    static constexpr int kUpdatePopupTag = 100;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<HelpScene> create();

    void callback_btn(engine::MenuItem* sender);
    void onKeyBack() override;

protected:
    HelpScene();
    bool init();
};
