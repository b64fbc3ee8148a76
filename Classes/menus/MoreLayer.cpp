/*
 * Builds a page of four promoted apps and turns touches on it into store, listing or main menu
 * calls. init() lays out the bars, buttons and icons, then fills the column either from downloaded
 * records or from a shuffled built-in table. It also saves what packageOf() needs later: the
 * package names in one case, the region and draw order in the other. A press runs through
 * onTouchBegan, onTouchMoved and onTouchEnded, which share touched_, the index of the held icon or
 * -1. The actions and touch handlers do nothing while updatePending() holds.
 */
#include "menus/MoreLayer.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "menus/Mainmenu.h"
#include "menus/PromotionTable.h"
#include "menus/UpdatePopup.h"
#include "online/CRecInfo.h"
#include "online/DownloadClient.h"
#include "records/GameManager.h"
#include "shell/JNIManager.h"
#include "ui/MoreWidgets.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// The design scene the pages are laid out for, its divisor and its scale.
constexpr int ex_nSceneWidth = 480;
constexpr int ex_nSceneHeight = 800;
constexpr int ex_nRetinaScale = 1;
constexpr float ex_fScale = 1.0f;

}  // namespace

RefPtr<engine::Scene> MoreLayer::scene() {
    RefPtr<MoreLayer> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->setScale(ex_fScale);
    scene->addChild(layer.get());
    return scene;
}

// A failed init() drops the only reference, so the half-built layer is freed and the caller gets
// null, which scene() passes on.
RefPtr<MoreLayer> MoreLayer::create() {
    RefPtr<MoreLayer> layer(new MoreLayer());
    if (!layer->init()) return nullptr;
    return layer;
}

MoreLayer::MoreLayer() {
    JNIManager::Instance()->cpp2java(JNIType::BANNER_SHOW);
}

bool MoreLayer::init() {
    setTouchMode(TouchMode::OneByOne);
    // Touches are not swallowed, so claiming each one in onTouchBegan does not keep it from the
    // other touch handlers.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    setKeypadEnabled(true);

    // The popup goes in at z-order 100, above the page's own children at 0 to 2. Its tag is what
    // onKeyBack() looks for.
    if (CRecInfo::decideUpdatePopup() > 0) {
        RefPtr<UpdatePopup> popup = UpdatePopup::create();
        if (popup) addChild(popup.get(), 100, kUpdatePopupTag);
    }

    screen_ = engine::Director::getInstance()->getWinSize();
    const float winW = screen_.width, winH = screen_.height;
    const float sceneW = ex_nSceneWidth, sceneH = ex_nSceneHeight, retina = ex_nRetinaScale;

    RefPtr<engine::Sprite> top = engine::Sprite::create("more/top.png");
    RefPtr<engine::Sprite> bottom = engine::Sprite::create("more/bottom.png");
    RefPtr<engine::Sprite> left = engine::Sprite::create("more/board_v.png");
    RefPtr<engine::Sprite> right = engine::Sprite::create("more/board_v.png");
    if (!top || !bottom || !left || !right) return false;
    // Each bar is set half its own height inside the 800-high design scene, which is centred in
    // the window. In a window 800 high, a top bar 100 high has its centre at 400 + 400 - 50 = 750.
    top->setPosition(winW / 2, winH / 2 + sceneH / 2 - top->getContentSize().height / 2);
    top->setScaleX(6.4f);
    addChild(top.get(), 1);
    bottom->setPosition(winW / 2, winH / 2 - sceneH / 2 + bottom->getContentSize().height / 2);
    bottom->setScaleX(6.4f);
    addChild(bottom.get(), 1);
    // One board picture serves both halves: the two copies meet at the middle of the window, the
    // right one mirrored.
    left->setPosition(winW / 2 - left->getContentSize().width / 2, winH / 2);
    addChild(left.get(), 0);
    right->setFlipX(true);
    right->setPosition(winW / 2 + right->getContentSize().width / 2, winH / 2);
    addChild(right.get(), 0);

    RefPtr<engine::MenuItemSprite> more =
        more_widgets::makeImageButton("more/button_more_v00.png", "more/button_more_v01.png",
                                      [this](engine::MenuItem* sender) { cb_more_select(sender); });
    RefPtr<engine::MenuItemSprite> start =
        more_widgets::makeImageButton("more/button_start_v_e00.png", "more/button_start_v_e01.png",
                                      [this](engine::MenuItem* sender) { cb_start_select(sender); });
    if (!more || !start) return false;
    const float barY = bottom->getPositionY();
    more->setPosition(winW / 2 - sceneW / 2 + more->getContentSize().width / 2 + 10 / retina, barY);
    start->setPosition(winW / 2 + sceneW / 2 - start->getContentSize().width / 2 - 10 / retina, barY);
    more_widgets::pulseForever(start.get());
    RefPtr<engine::Menu> buttons = engine::Menu::create({more.get(), start.get()});
    // With the menu at the origin, the button positions are also layer positions, so the hand
    // below can be placed from the start button's.
    buttons->setPosition(0, 0);
    addChild(buttons.get(), 2);

    RefPtr<engine::Sprite> hand = more_widgets::makePointingHand();
    // The hand is only decoration, so the page still opens without it.
    if (hand) {
        hand->setPosition(start->getPositionX() - 120, start->getPositionY() + 15);
        addChild(hand.get(), 2);
    }

    // The list: the download client's four records, else the built-in one.
    _DLInfo records[kIcons];
    // Both tests must hold: at least four records reported, and exactly four copied out. Any
    // shortfall selects the built-in table, so the two sources are never mixed.
    downloaded_ = More_GetDLInfoCount() > 3 && More_GetDLInfo(records, kIcons) == kIcons;
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (downloaded_) {
        for (int i = 0; i < kIcons; ++i) {
            // The records are ended by hand before being read as C strings, so text that fills its
            // field cannot run past it.
            records[i].szData[sizeof(records[i].szData) - 1] = '\0';
            records[i].szFileName[sizeof(records[i].szFileName) - 1] = '\0';
            // At most 47 characters are copied. packages_ starts zeroed, so its 48th byte stays
            // the terminator.
            std::strncpy(packages_[i], records[i].szData, sizeof(packages_[i]) - 1);
            RefPtr<engine::Sprite> icon = engine::Sprite::create(writable + records[i].szFileName);
            // A record whose picture will not load still gets an empty sprite, so the icon index
            // stays in step with packages_.
            if (!icon) icon = engine::Sprite::create();
            icon->setPosition(winW / 2, winH / 2 + (220 - 150 * i) / retina);
            addChild(icon.get(), 1);
            icons_[i] = icon.get();
        }
    } else {
        engine::seedRandomFromClock();
        // Draws without repeats: a random place in the pool is taken, then the entries after it
        // move down to close the gap. If the first draw is place 1, order_[0] is 1 and the pool's
        // live part becomes 0, 2, 3, 4. All five are drawn but only the first four are shown, so
        // one app is left out each time.
        int pool[promotion_table::kEntries] = {0, 1, 2, 3, 4};
        int remaining = promotion_table::kEntries;
        for (int i = 0; i < promotion_table::kEntries; ++i) {
            const int at = static_cast<int>(engine::random48().next() % remaining);
            order_[i] = pool[at];
            for (int k = at; k + 1 < remaining; ++k) pool[k] = pool[k + 1];
            --remaining;
        }
        // Kept in the layer because packageOf() must look up the same region and order that chose
        // the pictures.
        region_ = promotion_table::regionOf(GameManager::Instance()->getMyCountry());
        for (int i = 0; i < kIcons; ++i) {
            const auto& entry = promotion_table::entry(promotion_table::Region(region_), order_[i]);
            RefPtr<engine::Sprite> icon = engine::Sprite::create(entry.icon);
            if (!icon) icon = engine::Sprite::create();
            icon->setPosition(winW / 2, winH / 2 + (250 - 160 * i) / retina);
            addChild(icon.get(), 1);
            icons_[i] = icon.get();
        }
    }
    return true;
}

bool MoreLayer::updatePending() const {
    return GameManager::Instance()->getUpdateType() > 0;
}

// Takes the icon number 1 to 4, one more than the index used in icons_, order_ and packages_. Any
// other number gives an empty string.
std::string MoreLayer::packageOf(int icon) const {
    if (icon < 1 || icon > kIcons) return "";
    if (downloaded_) return packages_[icon - 1];
    return promotion_table::entry(promotion_table::Region(region_), order_[icon - 1]).package;
}

// Every icon's store request passes through here, so the update check needs to stand only once.
void MoreLayer::openStore(int icon) {
    if (updatePending()) return;
    JNIManager::Instance()->cpp2javaString(JNIType::OPEN_MARKET, packageOf(icon).c_str());
}

void MoreLayer::game1_touched() {
    openStore(1);
}
void MoreLayer::game2_touched() {
    openStore(2);
}
void MoreLayer::game3_touched() {
    openStore(3);
}
void MoreLayer::game4_touched() {
    openStore(4);
}

void MoreLayer::cb_more_select(engine::MenuItem*) {
    if (updatePending()) return;
    JNIManager::Instance()->cpp2java(JNIType::MORE_GAMES);
}

// Also called by onKeyBack() with a null sender, so the parameter must stay unused.
void MoreLayer::cb_start_select(engine::MenuItem*) {
    if (updatePending()) return;
    Mainmenu::show();
}

// The point is converted into each icon's own space, so the test follows the icon's position and
// current scale. The first match in column order wins.
int MoreLayer::iconAt(Vec2 point) const {
    for (int i = 0; i < kIcons; ++i) {
        if (!icons_[i]) continue;
        const Vec2 local = icons_[i]->convertToNodeSpace(point);
        const engine::Size s = icons_[i]->getContentSize();
        if (engine::Rect(0, 0, s.width, s.height).containsPoint(local)) return i;
    }
    return -1;
}

// Returns true even when no icon is hit. touched_ is then -1, and the move and end handlers return
// at once.
bool MoreLayer::onTouchBegan(engine::Touch* touch) {
    if (updatePending()) return false;
    touched_ = iconAt(touch->getLocation());
    if (touched_ >= 0) icons_[touched_]->setScale(1.1f);
    return true;
}

void MoreLayer::onTouchMoved(engine::Touch* touch) {
    if (updatePending() || touched_ < 0) return;
    // The icon shrinks when the finger slides off it and grows again on return. Sliding onto
    // another icon does not select that one.
    icons_[touched_]->setScale(iconAt(touch->getLocation()) == touched_ ? 1.1f : 1.0f);
}

void MoreLayer::onTouchEnded(engine::Touch* touch) {
    if (updatePending() || touched_ < 0) return;
    // Scales are reset before the final hit test, so the release is judged against the icon at its
    // normal size.
    for (engine::Sprite* icon : icons_)
        if (icon) icon->setScale(1.0f);
    const int icon = touched_;
    // Cleared before any action, so the press is over whether or not the release counts.
    touched_ = -1;
    // A release away from the pressed icon cancels the press.
    if (iconAt(touch->getLocation()) != icon) return;
    switch (icon) {
        case 0:
            game1_touched();
            break;
        case 1:
            game2_touched();
            break;
        case 2:
            game3_touched();
            break;
        case 3:
            game4_touched();
            break;
        default:
            break;
    }
}

void MoreLayer::onKeyBack() {
    // The back key is ignored while the popup is up, even if no update is recorded as pending.
    // Otherwise it acts as the start button, whose own update check still applies.
    if (GameManager::Instance()->isUpdate() || getChildByTag(kUpdatePopupTag)) return;
    cb_start_select(nullptr);
}
