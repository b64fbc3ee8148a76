// Dark mode: the darkness over the maze with its soft lights, the torches and
// the flash, their touches, the item guides of the first dark stages and the
// three-moves-left warning. The rules (fades, budget, points) are play_rules'.
//
// The darkness is a 480 x 800 render texture cleared to black at the
// darkness's opacity every frame; the lights are "mask.png" drawn into its
// alpha channel only with (zero, one minus source alpha), so each light lowers
// the darkness by its own opacity. It sits at z-order 1 above the walls and
// the gates, below the HUD and the marker.
//
// Sections, in order: itemRect, isTorchRow, buildDarkDisplay, showMoveCount, scheduleDarkness,
//  setDarkFadeIn, setDarkFadeOut, drawDarkLight, drawDark, paintDarkness, torchItem, flashItem,
//  darkBtnBegan, darkBtnMoved, onTopDisplayArea, darkBtnEnded, releasePressedItem,
//  drawTorchItemGuide, removeTorchItemGuide, drawFlashItemGuide, removeFlashItemGuide,
//  setBlinkMoveCount.
#include <cstdio>

#include "engine/core/Actions.h"
#include "engine/platform/Log.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "shell/SoundManager.h"

using namespace engine;

namespace {

constexpr const char* kMask = "mask.png";
constexpr const char* kTorchImage = "ingame/item_light-bulb.png";
constexpr const char* kFlashImage = "ingame/item_lightning.png";
constexpr const char* kGuideImage = "ingame/guide.png";
const Color3B kUsedTint(166, 166, 166);

constexpr float kCursorScale = 2.5f;
constexpr float kItemRowY = 680;
constexpr float kTorchRowHitWidth = 150;
constexpr int kItemZ = 2;
constexpr int kGuideZ = 6;
constexpr int kFlashZ = 10;
constexpr float kPressedScale = 0.95f;

constexpr const char* kDarkStartKey = "setDarkFadeIn";
constexpr const char* kFlashFadeOutKey = "flashFadeOut";
constexpr const char* kFlashFadeInKey = "flashFadeIn";

// The item's rectangle: its position plus and minus half its size.
Rect itemRect(const Sprite* sprite) {
    const Size size = sprite->getContentSize();
    const Vec2 p = sprite->getPosition();
    return Rect(p.x - size.width / 2, p.y - size.height / 2, size.width, size.height);
}

bool isTorchRow(const Sprite* sprite) {
    return sprite->getTag() == GameScene::kTorchTag || sprite->getTag() == GameScene::kTorchUsedTag;
}

}  // namespace

void GameScene::buildDarkDisplay() {
    // 1. The torch cursor, hidden until a torch is dragged.
    darkMask = Sprite::create(kMask);
    if (darkMask) {
        darkMask->setScale(kCursorScale);
        darkMask->setVisible(false);
        if (RefPtr<Sprite> bulb = Sprite::create(kTorchImage)) {
            const Size size = darkMask->getContentSize();
            bulb->setScale(1.0f / kCursorScale);
            bulb->setPosition(size.width / 2, size.height / 2);
            darkMask->addChild(bulb.get());
        }
        addChild(darkMask.get(), kItemZ);
    }

    // 2. The torches and the hit area of their row.
    float torchHeight = 0;
    for (int i = 0; i < play_rules::kTorchCount; ++i) {
        torchIcons[i] = Sprite::create(kTorchImage);
        if (!torchIcons[i]) continue;
        torchIcons[i]->setPosition(378.0f - 50.0f * float(i), kItemRowY);
        addChild(torchIcons[i].get(), kItemZ, kTorchTag);
        itemButtons.emplace_back(torchIcons[i], &GameScene::torchItem);
        torchHeight = torchIcons[i]->getContentSize().height;
    }
    if (RefPtr<Sprite> row = Sprite::create("white.png")) {
        // A rectangle of its own size (not a stretched point), so that the
        // pressed scale leaves its size alone.
        row->setTextureRect(Rect(0, 0, kTorchRowHitWidth, torchHeight));
        row->setOpacity(0);
        row->setPosition(torchIcons[1] ? torchIcons[1]->getPosition() : Vec2(328, kItemRowY));
        addChild(row.get(), kItemZ, kTorchTag);
        itemButtons.emplace_back(row, &GameScene::torchItem);
    }

    // 3. The flash.
    flashButton = Sprite::create(kFlashImage);
    if (flashButton) {
        flashButton->setPosition(220, kItemRowY);
        addChild(flashButton.get(), kItemZ, kFlashTag);
        itemButtons.emplace_back(flashButton, &GameScene::flashItem);
    }

    // 4. The move counter.
    const Vec2 moveAt(100, 686);
    if (RefPtr<Sprite> move = Sprite::create("ingame/move.png")) {
        move->setPosition(moveAt);
        addChild(move.get(), kItemZ);
    }
    moveCountLabel = Label::create("0/0", "Arial", 24);
    if (moveCountLabel) {
        moveCountLabel->setPosition(moveAt.x + 30, moveAt.y);
        addChild(moveCountLabel.get(), kItemZ);
    }

    // 5. The dark stage number.
    if (RefPtr<Sprite> caption = Sprite::create("ingame/no.png")) {
        caption->setPosition(30, 655);
        addChild(caption.get(), kItemZ);
    }
    addLevelNumber(play_.darkStage, 655);
}

void GameScene::showMoveCount() {
    if (moveCountLabel)
        moveCountLabel->setString(play_rules::moveCounterText(play_.moveCount, maze_->moveLimit));
}

void GameScene::scheduleDarkness() {
    scheduleOnce([this](float) { setDarkFadeIn(); }, kDarkStartKey, play_rules::kDarkStartDelay);
}

void GameScene::setDarkFadeIn() {
    play_rules::startDarkFadeIn(play_);
}

void GameScene::setDarkFadeOut() {
    play_rules::startDarkFadeOut(play_);
    if (flashSprite) {
        flashSprite->removeFromParentAndCleanup(true);
        flashSprite = nullptr;
    }
    // This frame's darkness was already drawn at the old opacity: drawn again
    // now, the frame that loses the white shows the maze lit, not dark.
    if (darkLayer) paintDarkness();
}

void GameScene::drawDarkLight(Vec2 at, float scale) {
    darkLight_->setPosition(at);
    darkLight_->setScale(scale);
    darkLayer->visitNode(darkLight_.get(), ColorMask::alphaOnly());
}

void GameScene::drawDark(float dt) {
    // 1. The fades.
    play_rules::stepDarkness(play_, dt);
    paintDarkness();
}

void GameScene::paintDarkness() {
    // 2. The darkness is made on the first frame.
    if (!darkLayer) {
        darkLayer = RenderTexture::create(480, 800);
        if (!darkLayer) return;
        darkLayer->clear(0, 0, 0, play_.darkAlpha);
        darkLayer->getSprite()->setBlendFunc({BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
        darkLayer->setPosition(240, 400);
        addChild(darkLayer.get(), kDarkLayerZ, kDarkLayerTag);
        darkLight_ = Sprite::create(kMask);
        if (darkLight_) darkLight_->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    }

    // 3. Black at the darkness's opacity, the lights cut into its alpha.
    darkLayer->beginWithClear(0, 0, 0, play_.darkAlpha);
    if (darkLight_) {
        const bool race = isRace();
        drawDarkLight(myMarker->getPosition(), play_rules::kMarkerLightScale);
        if (race && enemyMarker) drawDarkLight(enemyMarker->getPosition(), play_rules::kMarkerLightScale);
        if (goalGate) drawDarkLight(goalGate->getPosition(), play_rules::kGateLightScale);
        if (race && raceStartGate) drawDarkLight(raceStartGate->getPosition(), play_rules::kGateLightScale);
        if (!race) {
            for (int i = 0; i < play_rules::kTorchCount; ++i) {
                const bool placed = torchIcons[i] && torchIcons[i]->getTag() == kTorchUsedTag;
                if (play_rules::torchLightShown(play_, i, placed))
                    drawDarkLight(torchLights[i], play_rules::kTorchLightScale);
            }
        }
    }
    // 4.
    darkLayer->end();
}

void GameScene::torchItem() {
    if (!play_rules::torchAvailable(play_)) return;
    SoundManager::Instance()->playSound(SOUND_LIST::DARK_LIGHT_ITEM);
    const Size cursor = darkMask ? darkMask->getContentSize() : Size();
    engine::log("content size : %f,%f", double(cursor.width), double(cursor.height));
    const int torch = play_.torchesUsed;
    torchLights[torch] = touchMovedPoint;
    if (torchIcons[torch]) {
        torchIcons[torch]->setColor(kUsedTint);
        torchIcons[torch]->setTag(kTorchUsedTag);
    }
    play_rules::placeTorch(play_);
    removeTorchItemGuide();
}

void GameScene::flashItem() {
    SoundManager::Instance()->playSound(SOUND_LIST::DARK_FRESH_ITEM);
    GameManager::Instance()->setFlashItemUse();
    scheduleOnce([this](float) { setDarkFadeOut(); }, kFlashFadeOutKey, play_rules::kFlashWhiteSeconds);
    scheduleOnce([this](float) { setDarkFadeIn(); }, kFlashFadeInKey, play_rules::kFlashDarkAgain);
    if (flashButton) {
        flashButton->setTag(kFlashUsedTag);
        flashButton->setColor(kUsedTint);
    }
    play_rules::useFlash(play_);
    if (flashSprite) flashSprite->removeFromParentAndCleanup(true);
    flashSprite = Sprite::create("white.png");
    if (flashSprite) {
        flashSprite->setScale(480, 800);
        flashSprite->setPosition(240, 400);
        addChild(flashSprite.get(), kFlashZ);
    }
    removeFlashItemGuide();
}

bool GameScene::darkBtnBegan(Vec2 point) {
    for (const auto& [sprite, handler] : itemButtons) {
        (void)handler;
        if (!itemRect(sprite.get()).containsPoint(point)) continue;
        pressedItem = sprite;
        sprite->setScale(kPressedScale);
        if (isTorchRow(sprite.get()) && play_rules::torchAvailable(play_) && darkMask) {
            darkMask->setPosition(point);
            darkMask->setVisible(true);
        }
        return true;
    }
    return false;
}

bool GameScene::darkBtnMoved(Vec2 point) {
    if (!pressedItem) return false;
    pressedItem->setScale(itemRect(pressedItem.get()).containsPoint(point) ? kPressedScale : 1.0f);
    if (isTorchRow(pressedItem.get()) && play_rules::torchAvailable(play_) && darkMask)
        darkMask->setPosition(point);
    return true;
}

bool GameScene::onTopDisplayArea(Vec2 point) const {
    if (treeSprite && treeSprite->getBoundingBox().containsPoint(point)) return true;
    // The tree picture is shorter than the display under it: the items, the
    // move counter and the stage number stand between the tree and the top
    // edge of the maze's frame, and a torch dropped there lights no maze.
    const float frameTop = float(2 * offsetY + maze_->getRows() * cellSize);
    return point.y >= frameTop;
}

void GameScene::darkBtnEnded(Vec2 point) {
    if (pressedItem) {
        RefPtr<Sprite> item = pressedItem;
        pressedItem = nullptr;
        item->setScale(1.0f);
        ItemHandler handler = nullptr;
        for (const auto& entry : itemButtons)
            if (entry.first == item) handler = entry.second;
        const bool onTopArea = onTopDisplayArea(point);
        if (isTorchRow(item.get()) && play_rules::torchDropPlaced(play_, onTopArea)) {
            if (handler) (this->*handler)();
        } else if (item->getTag() == kFlashTag && itemRect(item.get()).containsPoint(point)) {
            if (handler) (this->*handler)();
        }
    }
    if (darkMask && darkMask->isVisible()) darkMask->setVisible(false);
}

void GameScene::releasePressedItem() {
    if (pressedItem) pressedItem->setScale(1.0f);
    pressedItem = nullptr;
    if (darkMask) darkMask->setVisible(false);
}

void GameScene::drawTorchItemGuide() {
    if (play_.torchesUsed >= 1 || torchGuideDone) return;
    torchGuideDone = true;
    torchGuide = Sprite::create(kGuideImage);
    if (!torchGuide) return;
    const Vec2 from(320, kItemRowY), to(240, 500);
    torchGuide->setAnchorPoint(Vec2(0.5f, 1));
    torchGuide->setPosition(from);
    if (RefPtr<Sprite> light = Sprite::create(kMask)) {
        const Size guide = torchGuide->getContentSize();
        light->setPosition(guide.width / 2, guide.height);
        if (RefPtr<Sprite> bulb = Sprite::create(kTorchImage)) {
            bulb->setPosition(light->getContentSize().width / 2, light->getContentSize().height / 2);
            light->addChild(bulb.get());
        }
        torchGuide->addChild(light.get(), -1, 1);
    }
    addChild(torchGuide.get(), kGuideZ);
    torchGuide->runAction(Sequence::create({
        MoveTo::create(2.0f, to),
        Place::create(from),
        MoveTo::create(2.0f, to),
        Place::create(from),
        MoveTo::create(2.0f, to),
        CallFunc::create([this] { removeTorchItemGuide(); }),
    }));
    torchGuideShown = true;
}

void GameScene::removeTorchItemGuide() {
    if (torchGuideShown) {
        torchGuideShown = false;
        RefPtr<Sprite> guide = torchGuide;  // may be running the action that called us
        torchGuide = nullptr;
        if (guide) guide->removeFromParentAndCleanup(true);
    }
    if (!flashGuideDone) drawFlashItemGuide();
}

void GameScene::drawFlashItemGuide() {
    if (!play_rules::darkStageHasGuides(play_.darkStage)) return;
    flashGuideDone = true;
    if (!play_.flashAvailable) return;
    flashGuide = Sprite::create(kGuideImage);
    if (!flashGuide) return;
    flashGuide->setAnchorPoint(Vec2(0.5f, 1));
    flashGuide->setPosition(210, kItemRowY);
    addChild(flashGuide.get(), kGuideZ);
    RefPtr<ScaleBy> grow = ScaleBy::create(1.0f, 1.1f);
    flashGuide->runAction(Sequence::create({
        Repeat::create(Sequence::create({grow, grow->reverseFinite()}), 3),
        CallFunc::create([this] { removeFlashItemGuide(); }),
    }));
    flashGuideShown = true;
}

void GameScene::removeFlashItemGuide() {
    if (!flashGuideShown) return;
    flashGuideShown = false;
    RefPtr<Sprite> guide = flashGuide;
    flashGuide = nullptr;
    if (guide) guide->removeFromParentAndCleanup(true);
}

void GameScene::setBlinkMoveCount() {
    if (moveCountLabel)
        moveCountLabel->runAction(RepeatForever::create(
            Sequence::create({FadeOut::create(0.2f), FadeIn::create(0.2f), DelayTime::create(0.2f)})));
    if (RefPtr<Sprite> warning = Sprite::create("ingame/warning.png")) {
        warning->setPosition(24, 686);
        addChild(warning.get(), kItemZ);
        RefPtr<ScaleBy> grow = ScaleBy::create(0.1f, 1.2f);
        warning->runAction(RepeatForever::create(Sequence::create({grow, grow->reverseFinite()})));
    }
}
