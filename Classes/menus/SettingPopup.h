#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItemSprite.h"

// The settings panel of the main menu: sound on/off, social sign-in/out and
// posting, and the version name. The option buttons follow the record every
// frame, so a sign-in the host reports while the panel is open swaps them at
// once. Close button, a tap outside the panel and the back key close it.
class SettingPopup : public engine::Layer {
public:
    enum Tag {
        CLOSE = 200,
        SOUND_ON = 201,
        SOUND_OFF = 202,
        SOCIAL_SIGN_IN = 203,
        SOCIAL_SIGN_OUT = 204,
        POSTING_ON = 205,
        POSTING_OFF = 206,
        DIMMER = 207,
    };

    static engine::RefPtr<SettingPopup> create();

    void callback_optionMenuBtn(engine::MenuItem* sender);
    void onKeyBack() override;
    void update(float dt) override;

    engine::Menu* getOptionMenu() const { return optionMenu; }

protected:
    SettingPopup() = default;
    bool init();

private:
    // A new option button (pressed copy tinted) with `tag` at the item position.
    engine::MenuItemSprite* addOption(const char* image, int tag, engine::Vec2 at, bool enabled = true);
    void replaceOption(int oldTag, const char* image, int newTag, engine::Vec2 at, bool enabled = true);

    engine::Menu* optionMenu = nullptr;
    engine::MenuItemSprite* soundButton = nullptr;
    engine::MenuItemSprite* socialButton = nullptr;
    engine::MenuItemSprite* postingButton = nullptr;
};
