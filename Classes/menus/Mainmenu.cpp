// Sections, in order: send, playButton, fadedButton, scene, create, show, installFlow, Mainmenu,
//  init, addDecoration, addButtons, lock, addOnlineServiceButton, addBanner, dailyAttendance,
//  openStageList, openDarkStageList, openLoginPopup, callback_menuBtn, callback_exitgame,
//  callback_gplus, callback_moregames, gPlusTouchAble, callback_startMulti, changeBanner, update,
//  onKeyBack.

#include "menus/Mainmenu.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GameSettings.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "menus/AlertPopup.h"
#include "menus/AttendancePopup.h"
#include "menus/GPlusLoginPopup.h"
#include "menus/GPlusPopup.h"
#include "menus/MoreLayer.h"
#include "menus/PromotionTable.h"
#include "menus/SettingPopup.h"
#include "menus/StageScene_dark.h"
#include "menus/StageScene_myscroll.h"
#include "online/DownloadClient.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/JNIManager.h"
#include "shell/SoundManager.h"
#include "ui/ChoicePopup.h"
#include "ui/PopupFrame.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Compared with getClearLevel() both where addButtons puts on the padlocks and where
// callback_menuBtn refuses the tap, so the picture and the behaviour agree. Reaching the number is
// enough: 29 clears leave dark mode locked, 30 open it.
constexpr int kClearsForTimeAttack = 1;
constexpr int kClearsForDarkMode = 30;
const char* kTouchAbleKey = "Mainmenu::gPlusTouchAble";

void send(JNIType::Type code) {
    JNIManager::Instance()->cpp2java(code);
}

void playButton() {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
}

// The pressed copy faded: opacity 220, scale 0.95.
RefPtr<engine::MenuItemSprite> fadedButton(const std::string& image, engine::MenuItem::Handler handler) {
    return popup_frame::makeFadedButton(image, 220, std::move(handler), 0.95f);
}

}  // namespace

// Null when the layer cannot be built, for example because a picture is missing; show() depends on
// this to keep the current scene.
RefPtr<engine::Scene> Mainmenu::scene() {
    RefPtr<Mainmenu> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer.get());
    return scene;
}

RefPtr<Mainmenu> Mainmenu::create() {
    RefPtr<Mainmenu> layer(new Mainmenu());
    if (!layer->init()) return nullptr;
    return layer;
}

void Mainmenu::show() {
    RefPtr<engine::Scene> next = scene();
    if (!next) {
        ENGINE_LOG_ERROR("main menu: cannot be built");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    // A scene that is queued but not yet running counts too. runWithScene is used just for the
    // very first scene, when the director has neither.
    if (director->getRunningScene() || director->getNextScene())
        director->replaceScene(next.get());
    else
        director->runWithScene(next.get());
}

// Hands the flow its two ways into this class. The lambdas capture nothing, so they stay valid
// whether or not a menu exists at the time they are called.
void Mainmenu::installFlow() {
    game_flow::setGoToMainMenu([] { show(); });
    game_flow::setStartRacePlay([] { callback_startMulti(0); });
}

Mainmenu::Mainmenu() {
    send(JNIType::BANNER_SHOW);
}

bool Mainmenu::init() {
    if (!addDecoration()) return false;
    RefPtr<engine::Menu> buttons = engine::Menu::create();
    buttons->setPosition(0, 0);
    // Must be set before addButtons and addBanner run, as both add their items through `menu`. The
    // layer owns the object once it is added as a child, at z 1 over the decoration at z 0.
    menu = buttons.get();
    addChild(buttons.get(), 1);
    if (!addButtons() || !addBanner()) return false;
    // The back key's question shows at once, even in the first frame it opens.
    ChoicePopup::prepareMessage(ChoicePopupType::QUIT_APPLICATION);

    SoundManager::Instance()->playBgm(BGM_LIST::TITLE);
    scheduleUpdate();
    setKeypadEnabled(true);
    // The pictures of the popups the menu opens (settings, the daily gift, the
    // quit question), read and decoded ahead of the tap that opens them.
    engine::TextureCache::getInstance()->preload({
        "mainmenu/popup.png",
        "mainmenu/popup_close.png",
        "white.png",
        "popup/sound_on.png",
        "popup/sound_off.png",
        "popup/face_in.png",
        "popup/face_out.png",
        "popup/posting_off.png",
        "popup/posting_on.png",
        "mainmenu/item.png",
        "mainmenu/shine.png",
        "mainmenu/everyday.png",
        "mainmenu/get.png",
        popup_frame::languageImage("popup", "no"),
        popup_frame::languageImage("popup", "yes"),
    });
    // Comes last, when the menu underneath is complete; the gift popup lies over it at z 100.
    dailyAttendance();
    return true;
}

// Adds the unmoving pictures, all at z 0, so the order of the list is the drawing order: the
// background has to stay first. One picture that cannot be loaded makes the whole menu fail.
bool Mainmenu::addDecoration() {
    const std::string language = GameManager::Instance()->getLanguage();
    struct Piece {
        const char* image;
        Vec2 anchor;
        Vec2 at;
        float scale;
    };
    std::vector<Piece> pieces = {
        {"mainmenu/main_bg.png", Vec2(0, 0), Vec2(0, 0), 1},
        {"mainmenu/tree.png", Vec2(0, 1), Vec2(0, 800), 1},
        {"mainmenu/title.png", Vec2(0.5f, 0.5f), Vec2(240, 630), 1},
    };
    if (language == "kr") {
        pieces.push_back({"mainmenu/kr/title_k.png", Vec2(0.5f, 0.5f), Vec2(140, 580), 1});
        pieces.push_back({"mainmenu/kr/all.png", Vec2(1, 0.5f), Vec2(480, 610), 0.7f});
    } else if (language == "jp") {
        pieces.push_back({"mainmenu/jp/title_j.png", Vec2(0.5f, 0.5f), Vec2(140, 580), 1});
    }
    // Added after the language pieces so that it is drawn over them where they meet.
    pieces.push_back({"mainmenu/bottom_bar.png", Vec2(0, 0), Vec2(0, 0), 1});
    for (const Piece& p : pieces) {
        RefPtr<engine::Sprite> sprite = engine::Sprite::create(p.image);
        if (!sprite) return false;
        sprite->setAnchorPoint(p.anchor);
        sprite->setPosition(p.at);
        sprite->setScale(p.scale);
        addChild(sprite.get(), 0);
    }
    return true;
}

// Fills `menu` with the buttons and then marks the locked modes. The items are told apart by tag
// in callback_menuBtn, except for exit, more games and the online-service button, which have
// handlers of their own.
bool Mainmenu::addButtons() {
    auto onMenu = [this](engine::MenuItem* sender) { callback_menuBtn(sender); };
    struct Grey {
        int tag;
        std::string image;
        Vec2 at;
    };
    const std::vector<Grey> greys = {
        {STAGE, popup_frame::languageImage("mainmenu", "mainmenu_stage"), Vec2(130, 460)},
        {TIME_ATTACK, popup_frame::languageImage("mainmenu", "mainmenu_time"), Vec2(350, 460)},
        {DARK, popup_frame::languageImage("mainmenu", "mainmenu_dark"), Vec2(130, 325)},
        {MULTI, popup_frame::languageImage("mainmenu", "mainmenu_multi"), Vec2(350, 325)},
        {ACHIEVEMENTS, popup_frame::languageImage("mainmenu", "mainmenu_achive"), Vec2(130, 210)},
        {LEADERBOARDS, popup_frame::languageImage("mainmenu", "mainmenu_leader"), Vec2(350, 210)},
    };
    for (const Grey& g : greys) {
        RefPtr<engine::MenuItemSprite> item = popup_frame::makeButton(g.image, onMenu);
        if (!item) return false;
        item->setTag(g.tag);
        item->setPosition(g.at);
        menu->addChild(item.get(), 0);
        // Kept because a tap on the locked time attack button makes this one pulse, to point at
        // what has to be played first.
        if (g.tag == STAGE) stageButton = item.get();
    }

    RefPtr<engine::MenuItemSprite> back = popup_frame::makeButton(
        "mainmenu/button_back.png", [this](engine::MenuItem* sender) { callback_exitgame(sender); });
    RefPtr<engine::MenuItemSprite> option = popup_frame::makeButton("mainmenu/button_option.png", onMenu);
    RefPtr<engine::MenuItemSprite> more = fadedButton(
        "mainmenu/button_moregames.png", [this](engine::MenuItem* sender) { callback_moregames(sender); });
    RefPtr<engine::MenuItemSprite> facebook = fadedButton("mainmenu/facebook-btn.png", onMenu);
    RefPtr<engine::MenuItemSprite> share = fadedButton("mainmenu/main_share.png", onMenu);
    RefPtr<engine::MenuItemSprite> rate = fadedButton("mainmenu/main_comment.png", onMenu);
    // All six are checked before the first is used, since any of them may be null.
    if (!back || !option || !more || !facebook || !share || !rate) return false;
    back->setTag(EXIT);
    // The anchor is the corner at the screen edge, so the button touches the left side at x 0; the
    // option button does the same on the right at x 480.
    back->setAnchorPoint(Vec2(0, 1));
    back->setPosition(0, 720);
    option->setTag(OPTION);
    option->setAnchorPoint(Vec2(1, 1));
    option->setPosition(480, 720);
    more->setTag(MORE_GAMES);
    more->setAnchorPoint(Vec2(0, 0));
    more->setPosition(8, 13);
    facebook->setTag(FACEBOOK);
    facebook->setPosition(240, 30);
    share->setTag(SHARE);
    share->setPosition(130, 30);
    rate->setTag(RATE);
    rate->setPosition(350, 30);
    for (engine::MenuItemSprite* item :
         {back.get(), option.get(), more.get(), facebook.get(), share.get(), rate.get()})
        menu->addChild(item, 0);
    // Signed out to begin with: the first frame that sees a sign-in swaps it
    // and reports the achievements and scores.
    addOnlineServiceButton(GPLUS_SIGNED_OUT);

    // Has to follow the loop above, because the buttons to lock are looked up by tag. With 0
    // clears both modes are locked, with 12 just dark mode, with 30 neither.
    const int cleared = PlayerInfo::Instance()->getClearLevel();
    if (cleared < kClearsForTimeAttack)
        lock(static_cast<engine::MenuItemSprite*>(menu->getChildByTag(TIME_ATTACK)));
    if (cleared < kClearsForDarkMode) lock(static_cast<engine::MenuItemSprite*>(menu->getChildByTag(DARK)));
    return true;
}

// Changes only the look: a padlock and the pressed tint. The button still takes taps, and
// callback_menuBtn checks the clear count again to answer them with a hint. Without the padlock
// picture the tint is still applied.
void Mainmenu::lock(engine::MenuItemSprite* button) {
    if (!button) return;
    RefPtr<engine::Sprite> padlock = engine::Sprite::create("mainmenu/lock.png");
    if (padlock) {
        const engine::Size s = button->getContentSize();
        // In the button's own coordinates, 20 above its centre: on a button of 200 by 100 that is
        // (100, 70).
        padlock->setPosition(s.width / 2, s.height / 2 + 20);
        padlock->setScale(0.8f);
        button->addChild(padlock.get(), 2);
    }
    button->setColor(popup_frame::kPressedTint);
}

// The tag picks the picture and also serves as the record of the displayed state, which
// changeBanner looks up. Both versions open the same panel. If the picture cannot be loaded, no
// button is added.
void Mainmenu::addOnlineServiceButton(int tag) {
    const bool signedIn = tag == GPLUS_SIGNED_IN;
    RefPtr<engine::MenuItemSprite> item =
        fadedButton(signedIn ? "mainmenu/main_control000.png" : "mainmenu/button_gplus.png",
                    [this](engine::MenuItem* sender) { callback_gplus(sender); });
    if (!item) return;
    item->setTag(tag);
    // Anchored at the bottom right corner, so both pictures end 8 short of the right edge at 480,
    // whatever their widths.
    item->setAnchorPoint(Vec2(1, 0));
    item->setPosition(472, signedIn ? 13 : 8);
    menu->addChild(item.get(), 100);
}

// Picks one promoted app at random and stores its package in bannerPackage for the tap on the
// banner. The source is the downloaded list if it yields four records, and otherwise the built-in
// table for the player's region. Picture and package must come from the same entry, or the tap
// would open a different app from the one shown.
bool Mainmenu::addBanner() {
    std::string picture;
    uint8_t pressedOpacity = 200;
    _DLInfo records[4];
    // All four records have to be filled, because the draw below may choose any of them: a draw of
    // 10 gives 10 % 4 = 2, the third record.
    if (More_GetDLInfoCount() > 0 && More_GetDLInfo(records, 4) == 4) {
        engine::seedRandomFromClock();
        _DLInfo& chosen = records[engine::random48().next() % 4];
        // The fields are fixed-size arrays that may be filled to the last byte. They are
        // terminated here because both are read as C strings just below.
        chosen.szData[sizeof(chosen.szData) - 1] = '\0';
        chosen.szFileName[sizeof(chosen.szFileName) - 1] = '\0';
        // Copied into the member, since `records` is gone when this method returns and the package
        // is needed at the tap.
        std::strncpy(bannerPackage, chosen.szData, sizeof(bannerPackage) - 1);
        picture = engine::FileUtils::getInstance()->getWritablePath() + chosen.szFileName;
        pressedOpacity = 220;
    } else {
        engine::seedRandomFromClock();
        const auto region = promotion_table::regionOf(GameManager::Instance()->getMyCountry());
        const auto& entry = promotion_table::entry(
            region, static_cast<int>(engine::random48().next() % promotion_table::kEntries));
        std::strncpy(bannerPackage, entry.package, sizeof(bannerPackage) - 1);
        picture = entry.banner;
    }
    RefPtr<engine::MenuItemSprite> banner = popup_frame::makeFadedButton(
        picture, pressedOpacity, [this](engine::MenuItem* sender) { callback_menuBtn(sender); });
    if (!banner) {
        // A downloaded icon that cannot be read: no banner rather than no menu.
        engine::log("main menu: no banner picture %s", picture.c_str());
        return true;
    }
    banner->setTag(BANNER);
    banner->setScale(0.75f);
    banner->setPosition(240, 115);
    menu->addChild(banner.get(), 0);
    return true;
}

void Mainmenu::dailyAttendance() {
    // The check is made each time a menu is built; when it returns false no popup opens.
    if (!PlayerInfo::Instance()->checkAttendance()) return;
    RefPtr<AttendancePopup> popup = AttendancePopup::create();
    if (popup) addChild(popup.get(), 100, ATTENDANCE_POPUP);
}

void Mainmenu::openStageList() {
    RefPtr<engine::Scene> scene = StageScene_myscroll::createScene();
    // If the list cannot be built the menu simply stays on screen.
    if (scene) engine::Director::getInstance()->replaceScene(scene.get());
}

void Mainmenu::openDarkStageList() {
    RefPtr<engine::Scene> scene = StageScene_dark::createScene();
    if (scene) engine::Director::getInstance()->replaceScene(scene.get());
}

// A negative tag adds the popup without one. Either way it lies at z 5, above the buttons at z 1.
void Mainmenu::openLoginPopup(int tag) {
    RefPtr<GPlusLoginPopup> popup = GPlusLoginPopup::create();
    if (!popup) return;
    if (tag >= 0)
        addChild(popup.get(), 5, tag);
    else
        addChild(popup.get(), 5);
}

void Mainmenu::callback_menuBtn(engine::MenuItem* sender) {
    // Some branches replace the scene, which may release this layer; the reference keeps it alive
    // until the method is done.
    RefPtr<Mainmenu> keep(this);
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
    switch (sender->getTag()) {
        case STAGE:
            playButton();
            // The start position, network flag and game mode live in GameManager and outlast a
            // menu, so each single-player mode sets all three and inherits nothing from an earlier
            // race.
            gm->setStartStartPosition();
            gm->setNetWork(false);
            gm->setGameMode(GameMode::STAGE);
            openStageList();
            break;
        case TIME_ATTACK: {
            playButton();
            if (pi->getClearLevel() < kClearsForTimeAttack) {
                // Stopping the old pulse and resetting the scale lets repeated taps start cleanly
                // from normal size. The hint is four beats of 0.4 s, 1.6 s in all.
                stageButton->stopAllActions();
                stageButton->setScale(1.0f);
                stageButton->runAction(
                    engine::Repeat::create(engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.1f),
                                                                     engine::ScaleTo::create(0.2f, 1.0f)}),
                                           4));
                menu->setEnabled(true);
                setKeypadEnabled(true);
                break;
            }
            engine::seedRandomFromClock();
            const long level = engine::random48().next();
            engine::random48().next();  // the start side, which the menu sets back to the start gate
            gm->setGameMode(GameMode::TIME_ATTACK);
            gm->setStartStartPosition();
            gm->setNetWork(false);
            // Maps the draw to levels 501 to 1000: a draw of 1234 gives 234 + 501 = 735.
            gm->setCurrentLevel(static_cast<int>(level % 500) + 501);
            (void)showNewPlayScene();  // a failure is logged; the menu stays
            break;
        }
        case DARK:
            if (pi->getClearLevel() < kClearsForDarkMode) {
                // A locked dark mode is answered with an explanation, and the game state stays
                // untouched.
                RefPtr<AlertPopup> alert = AlertPopup::create();
                if (alert) {
                    addChild(alert.get(), 100, DARK_LOCKED_POPUP);
                    alert->setPopupType(AlertPopupType::DARK_MODE_LOCKED);
                }
                menu->setEnabled(true);
                setKeypadEnabled(true);
                break;
            }
            playButton();
            gm->setStartStartPosition();
            gm->setNetWork(false);
            gm->setGameMode(GameMode::DARK);
            openDarkStageList();
            break;
        case MULTI:
            if (pi->isLoginGPlus()) {
                // Stops further taps while the host looks for an opponent. The shared flag must go
                // false as well, or update would enable the menu in the next frame. The menu comes
                // back when the flag turns true or, failing that, after 10 s through
                // gPlusTouchAble.
                menu->setEnabled(false);
                scheduleOnce([this](float dt) { gPlusTouchAble(dt); }, kTouchAbleKey, 10.0f);
                gm->setGPlusTouchAble(false);
                gm->setGameMode(GameMode::STAGE);
                gm->makeRandomMapLevel();
                playButton();
                gm->setEnemyLeft(false);
                // The maze kind goes out ahead of the start request, in the same order as in
                // GPlusPopup. The network flag is not set here but in callback_startMulti, when
                // the race begins.
                send(pi->isUseDarkMode() ? JNIType::MULTI_DARK_MAP : JNIType::MULTI_NORMAL_MAP);
                send(JNIType::MULTI_QUICK_START);
            } else {
                playButton();
                openLoginPopup(-1);
            }
            break;
        case OPTION: {
            playButton();
            RefPtr<SettingPopup> popup = SettingPopup::create();
            if (popup) addChild(popup.get(), 100, SETTING_POPUP);
            break;
        }
        case SHARE:
            playButton();
            send(JNIType::SHARE);
            break;
        case RATE:
            playButton();
            JNIManager::Instance()->cpp2javaString(JNIType::OPEN_MARKET, settings::kAppPackage);
            break;
        case LEADERBOARDS:
        case ACHIEVEMENTS:
            playButton();
            if (pi->isLoginGPlus())
                send(sender->getTag() == LEADERBOARDS ? JNIType::GPLUS_LEADERBOARDS
                                                      : JNIType::GPLUS_ACHIEVEMENTS);
            else
                openLoginPopup(LOGIN_POPUP);
            break;
        case BANNER:
            playButton();
            // The package that addBanner stored along with the picture on show.
            JNIManager::Instance()->cpp2javaString(JNIType::OPEN_MARKET, bannerPackage);
            break;
        case FACEBOOK:
            send(JNIType::FACEBOOK_PAGE);
            break;
        default:
            break;
    }
}

// The sender is not used, which is why onKeyBack may pass null.
void Mainmenu::callback_exitgame(engine::MenuItem*) {
    playButton();
    RefPtr<ChoicePopup> popup = ChoicePopup::create();
    if (!popup) return;
    addChild(popup.get(), 100, QUIT_POPUP);
    popup->setPopupType(ChoicePopupType::QUIT_APPLICATION);
}

// Opens the panel whether or not the player is signed in; the panel deals with that itself.
void Mainmenu::callback_gplus(engine::MenuItem*) {
    playButton();
    RefPtr<GPlusPopup> popup = GPlusPopup::create();
    if (popup) addChild(popup.get(), 100, GPLUS_POPUP);
}

void Mainmenu::callback_moregames(engine::MenuItem*) {
    playButton();
    RefPtr<engine::Scene> next = MoreLayer::scene();
    if (next) engine::Director::getInstance()->replaceScene(next.get());
}

void Mainmenu::gPlusTouchAble(float) {
    GameManager* gm = GameManager::Instance();
    // The flag is already true when the answer came before the timeout; update then enables the
    // menu, and nothing is left to do.
    if (gm->isGPlusTouchAble()) return;
    menu->setEnabled(true);
    gm->setGPlusTouchAble(true);
}

void Mainmenu::callback_startMulti(float) {
    // Set before the play scene is built, so that the scene is created with the race already
    // marked as a network game.
    GameManager::Instance()->setNetWork(true);
    (void)showNewPlayScene();  // a failure is logged; the menu stays
}

// Runs every frame and acts only when the sign-in state differs from the button on show. The tag
// is that memory: once swapped, the condition is false again, so achievements and scores are sent
// once per change. Each new menu starts with the signed-out button, so a player who is already
// signed in is reported again in its first frame.
void Mainmenu::changeBanner() {
    PlayerInfo* pi = PlayerInfo::Instance();
    if (pi->isLoginGPlus() && menu->getChildByTag(GPLUS_SIGNED_OUT)) {
        menu->removeChildByTag(GPLUS_SIGNED_OUT);
        addOnlineServiceButton(GPLUS_SIGNED_IN);
        pi->sendAllAchievement();
        JNIManager::Instance()->cpp2javaInteger(JNIType::LEADERBOARD_DARK_MODE, pi->getTotalDarkModePoint());
        // Milliseconds of the stored float, the fraction dropped, as the record reports them.
        const double millis = static_cast<double>(pi->getBestTimeAttackTime()) * 1000.0;
        // A time of 12.3456 s is sent as 12345. The limit matters because converting a double too
        // large for an int is undefined: 3,000,000 s would be 3,000,000,000 ms, above INT_MAX, and
        // is sent as INT_MAX.
        JNIManager::Instance()->cpp2javaInteger(
            JNIType::LEADERBOARD_TIME_ATTACK, millis >= double(INT_MAX) ? INT_MAX : static_cast<int>(millis));
    } else if (!pi->isLoginGPlus() && menu->getChildByTag(GPLUS_SIGNED_IN)) {
        menu->removeChildByTag(GPLUS_SIGNED_IN);
        addOnlineServiceButton(GPLUS_SIGNED_OUT);
    }
}

void Mainmenu::update(float) {
    changeBanner();
    GameManager* gm = GameManager::Instance();
    ChoicePopup::offerInvitation(this, 200);
    // The flag is the signal, and the menu is changed only here or in the timeout. The online
    // panel watches the same flag for its own buttons.
    if (gm->isGPlusTouchAble() && !menu->isEnabled()) menu->setEnabled(true);
}

void Mainmenu::onKeyBack() {
    // Looks at the layer's direct children. The buttons have tags too, but they are children of
    // `menu` and so do not count here.
    for (int tag = 0; tag <= 7; ++tag)
        if (getChildByTag(tag)) return;
    callback_exitgame(nullptr);
}
