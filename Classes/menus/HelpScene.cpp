/*
 * Assembles the instructions screen from a board, two bars, a picture and two buttons, and routes
 * the start button and the back key to the main menu. The update check runs while the screen is
 * being built; afterwards both input paths look at the update type held by GameManager and ignore
 * input while it is above zero. A missing picture makes init fail, and then create and scene
 * return null; only the update popup and the pointing hand may be absent.
 */
#include "menus/HelpScene.h"

#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Scale9Sprite.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Log.h"
#include "menus/Mainmenu.h"
#include "menus/UpdatePopup.h"
#include "online/CRecInfo.h"
#include "records/GameManager.h"
#include "shell/JNIManager.h"
#include "ui/MoreWidgets.h"

using engine::RefPtr;
using engine::Vec2;

RefPtr<engine::Scene> HelpScene::scene() {
    RefPtr<HelpScene> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer.get());
    return scene;
}

RefPtr<HelpScene> HelpScene::create() {
    RefPtr<HelpScene> layer(new HelpScene());
    if (!layer->init()) return nullptr;
    return layer;
}

HelpScene::HelpScene() {
    JNIManager::Instance()->cpp2java(JNIType::BANNER_SHOW);
}

bool HelpScene::init() {
    setKeypadEnabled(true);

    if (CRecInfo::decideUpdatePopup() > 0) {
        RefPtr<UpdatePopup> popup = UpdatePopup::create();
        // Added before the rest of the screen, but z 100 keeps it above the pictures and buttons
        // at z 0 to 2.
        if (popup) addChild(popup.get(), 100, kUpdatePopupTag);
    }

    RefPtr<engine::Sprite> board = engine::Sprite::create("more/board_v.png");
    if (!board) return false;
    board->setPosition(240, 400);
    board->setScale(1.2f);
    addChild(board.get(), 0);

    for (const char* image : {"more/top.png", "more/bottom.png"}) {
        RefPtr<engine::Scale9Sprite> bar =
            engine::Scale9Sprite::create(image, engine::Rect(0, 0, 100, 90), engine::Rect(0, 0, 100, 90));
        if (!bar) return false;
        bar->setPreferredSize(engine::Size(480, 90));
        // Index 5 is the first letter after "more/": 't' for the top bar, 'b' for the bottom one.
        // Renaming these files or their folder would break the test.
        const bool top = image[5] == 't';
        // Each bar is anchored on its outer edge, so with a height of 90 the top one covers y 710
        // to 800 and the bottom one y 0 to 90. The buttons at y 45 sit at mid-height of the bottom
        // bar.
        bar->setAnchorPoint(Vec2(0.5f, top ? 1.0f : 0.0f));
        bar->setPosition(240, top ? 800 : 0);
        addChild(bar.get(), 1);
    }

    RefPtr<engine::Sprite> howto = engine::Sprite::create("popup/howtoplay.png");
    if (!howto) return false;
    howto->setPosition(240, 400);
    addChild(howto.get(), 1);

    auto handler = [this](engine::MenuItem* sender) { callback_btn(sender); };
    RefPtr<engine::MenuItemSprite> more =
        more_widgets::makeImageButton("more/button_more_v00.png", "more/button_more_v01.png", handler);
    RefPtr<engine::MenuItemSprite> start =
        more_widgets::makeImageButton("more/button_start_v_e00.png", "more/button_start_v_e01.png", handler);
    if (!more || !start) return false;
    more->setTag(kMoreGamesTag);
    more->setPosition(60, 45);
    RefPtr<engine::Menu> moreMenu = engine::Menu::create({more.get()});
    moreMenu->setPosition(0, 0);
    addChild(moreMenu.get(), 2);

    start->setTag(kStartTag);
    start->setPosition(290, 45);
    more_widgets::pulseForever(start.get());
    RefPtr<engine::Menu> startMenu = engine::Menu::create({start.get()});
    startMenu->setPosition(0, 0);
    addChild(startMenu.get(), 2);

    RefPtr<engine::Sprite> hand = more_widgets::makePointingHand();
    if (hand) {
        // Placed relative to the start button at (290, 45), which gives (170, 60). Move the two
        // together.
        hand->setPosition(290 - 120, 45 + 15);
        addChild(hand.get(), 2);
    }
    return true;
}

void HelpScene::callback_btn(engine::MenuItem* sender) {
    if (GameManager::Instance()->getUpdateType() > 0) return;
    switch (sender->getTag()) {
        case kMoreGamesTag:
            JNIManager::Instance()->cpp2java(JNIType::MORE_GAMES);
            break;
        case kStartTag:
            Mainmenu::show();
            break;
        default:
            ENGINE_LOG_ERROR(":: HelpScene :: ERROR, type can not find !!!");
            break;
    }
}

void HelpScene::onKeyBack() {
    if (GameManager::Instance()->getUpdateType() > 0) return;
    Mainmenu::show();
}
