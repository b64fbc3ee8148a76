// Steering: the four-way drag, and the level-1 tutorial's guide and cross.
#include <cmath>

#include "engine/core/Actions.h"
#include "maze/Direction.h"
#include "play/GameScene.h"
#include "records/GameManager.h"

using namespace engine;

namespace {

void* const kTouchOn = reinterpret_cast<void*>(intptr_t(1));

struct GuideStep {
    int allowed;
    Vec2 start;
    Vec2 move;
};

// Tutorial steps 0 to 6: the one direction allowed and the swipe guide.
const GuideStep kGuideSteps[] = {
    {DIR_DOWN, Vec2(240, 450), Vec2(0, -150)}, {DIR_DOWN, Vec2(240, 450), Vec2(0, -150)},
    {DIR_DOWN, Vec2(240, 450), Vec2(0, -150)}, {DIR_RIGHT, Vec2(120, 300), Vec2(120, 0)},
    {DIR_DOWN, Vec2(240, 450), Vec2(0, -150)}, {DIR_RIGHT, Vec2(120, 300), Vec2(120, 0)},
    {DIR_UP, Vec2(240, 150), Vec2(0, 150)},
};
constexpr int kGuideStepCount = int(sizeof kGuideSteps / sizeof kGuideSteps[0]);

}  // namespace

int GameScene::directionForDrag(float dx, float dy) {
    return directionForAngle(std::atan2(dy, dx));
}

int GameScene::directionForAngle(float a) {
    if (a > -kSectorLow && a < kSectorLow) return DIR_RIGHT;
    if (a >= kSectorLow && a <= kSectorHigh) return DIR_UP;
    if (a > kSectorHigh || a < -kSectorHigh) return DIR_LEFT;
    return DIR_DOWN;  // -2.355 <= a <= -0.785
}

int GameScene::tutorialAllowedDirection(int step) {
    if (step < 0 || step >= kGuideStepCount) return DIR_NONE;
    return kGuideSteps[step].allowed;
}

void GameScene::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    touchBeganPoint = touches.front()->getLocation();
    dragOrigin = touchBeganPoint;
    // A touch that ends without moving ends where it began, not where the
    // last touch moved to (a torch drops at this touch's own last point).
    touchMovedPoint = touchBeganPoint;
    if (gameMode() == GameMode::DARK && !isRace()) darkBtnBegan(touchBeganPoint);
}

void GameScene::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    touchMovedPoint = touches.front()->getLocation();
    // A touch taken by an item never steers.
    if (gameMode() == GameMode::DARK && !isRace() && darkBtnMoved(touchMovedPoint)) return;
    dragControl(touchMovedPoint.x, touchMovedPoint.y);
}

void GameScene::onTouchesEnded(const std::vector<Touch*>& touches) {
    moveDirection = DIR_NONE;
    if (touches.empty()) return;
    if (gameMode() == GameMode::DARK && !isRace()) darkBtnEnded(touchMovedPoint);
}

void GameScene::onTouchesCancelled(const std::vector<Touch*>&) {
    // The system took the touch away: it ends the held direction, and the
    // item under the finger is let go without being used.
    moveDirection = DIR_NONE;
    if (gameMode() == GameMode::DARK && !isRace()) releasePressedItem();
}

void GameScene::dragControl(float x, float y) {
    const float dx = x - dragOrigin.x;
    const float dy = y - dragOrigin.y;
    if (std::sqrt(dx * dx + dy * dy) < kDragThreshold) return;
    const int direction = directionForDrag(dx, dy);
    if (tutorial && direction != tutorialAllowedDirection(tutorialStep)) {
        drawXsprite();
        return;
    }
    moveDirection = direction;
    dragOrigin = Vec2(x, y);
}

void GameScene::drawGuideLine() {
    setTouchable(this, nullptr);
    RefPtr<Sprite> guide = Sprite::create("ingame/guide.png");
    if (!guide) {
        setTouchable(this, kTouchOn);
        return;
    }
    std::vector<ActionPtr> steps;
    if (tutorialStep >= 0 && tutorialStep < kGuideStepCount) {
        guide->setPosition(kGuideSteps[tutorialStep].start);
        steps.push_back(MoveBy::create(0.5f, kGuideSteps[tutorialStep].move));
    }
    steps.push_back(CallFuncND::create([this](Node* n, void* d) { setTouchable(n, d); }, kTouchOn));
    steps.push_back(CallFuncN::create([this](Node* n) { callback_removeSelf(n); }));
    addChild(guide.get(), 4);
    guide->runAction(Sequence::create(std::move(steps)));
}

void GameScene::drawXsprite() {
    setTouchable(this, nullptr);
    RefPtr<Sprite> cross = Sprite::create("ingame/x.png");
    if (!cross) {
        setTouchable(this, kTouchOn);
        return;
    }
    cross->setScale(2.0f);
    cross->setPosition(240, 300);
    cross->setUserData(2);
    cross->setOpacity(0);  // the fade-in starts from nothing
    addChild(cross.get(), 4);
    cross->runAction(Sequence::create({
        FadeIn::create(0.3f),
        FadeOut::create(0.3f),
        CallFuncND::create([this](Node* n, void* d) { setTouchable(n, d); }, kTouchOn),
        CallFuncN::create([this](Node* n) { callback_removeSelf(n); }),
    }));
}
