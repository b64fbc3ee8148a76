/*
 * Walks the maze route by making the drags a finger would make, and answers the script's questions
 * about what is on screen. Each call of frame() does one step: a drag takes four calls (down,
 * move, a pause, up), and a new one starts only when the marker stands still. The play scene is
 * looked up afresh on each call, so no pointer to it outlives a scene change.
 */
#include "RouteWalker.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "maze/RouteWalk.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "ui/ChoicePopup.h"

namespace desktop {

namespace {

constexpr float kDragDistance = 40;
const engine::Vec2 kDragFrom(240, 400);

// Looks only at the scene's direct children, while the popup search below goes through the whole
// tree.
GameScene* runningPlay() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* play = dynamic_cast<GameScene*>(child.get())) return play;
    return nullptr;
}

}  // namespace

bool playTakesTouches() {
    GameScene* play = runningPlay();
    return play && play->isTouchEnabled();
}

bool playShowsResult() {
    GameScene* play = runningPlay();
    return play && play->getChildByTag(GameScene::kResultLayerTag);
}

namespace {

bool holdsChoicePopup(engine::Node* node) {
    for (const auto& child : node->getChildren())
        if (dynamic_cast<ChoicePopup*>(child.get()) || holdsChoicePopup(child.get())) return true;
    return false;
}

}  // namespace

bool choicePopupShows() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && holdsChoicePopup(scene);
}

void RouteWalker::reset() {
    phase_ = Phase::Touch;
    runsDone_ = 0;
}

bool RouteWalker::frame(int runs, const Touch& touch) {
    GameScene* play = runningPlay();
    GameManager* gm = GameManager::Instance();
    // Comes before the checks on the play, so a finger that went down is also lifted when the
    // scene has changed meanwhile.
    if (phase_ != Phase::Touch) {
        // Finish the drag under way, whatever happens in the play.
        if (phase_ == Phase::Down) {
            touch(1, to_);
            phase_ = Phase::Moved;
        } else if (phase_ == Phase::Moved) {
            phase_ = Phase::Held;
        } else {
            touch(2, to_);
            phase_ = Phase::Touch;
        }
        return false;
    }
    if (!play) return false;  // the race has not started yet
    // Tested before the waiting conditions below, so a finished game ends the walk even if touches
    // are off.
    if (gm->isFinishGame()) {
        reset();
        return true;
    }
    if (!play->isTouchEnabled() || !play->getMe().ready || play->getMoveDirection() != DIR_NONE) return false;
    // Reached only once the marker has stopped, so a walk of 2 runs ends after the second run is
    // over, not when its drag is.
    if (runs > 0 && runsDone_ >= runs) {
        reset();
        return true;
    }
    const Character& me = play->getMe();
    const int direction =
        maze::routeDirectionAt(play->maze(), me.column, me.row, gm->getStartFinishPosition());
    if (direction == DIR_NONE) {
        engine::log("walk: the marker at %d %d is off the route", me.column, me.row);
        reset();
        return true;
    }
    // A column step of 1 and a row step of 0 give a drag from (240, 400) to (280, 400).
    to_ = kDragFrom +
          engine::Vec2(float(maze::columnStep(direction)), float(maze::rowStep(direction))) * kDragDistance;
    touch(0, kDragFrom);
    phase_ = Phase::Down;
    ++runsDone_;
    return false;
}

}  // namespace desktop
