// Markers and gates: placing them, turning a held direction into an animated
// corridor run with footsteps, and the goal test at the end of each run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/SpriteFrame.h"
#include "maze/Direction.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "shell/SoundManager.h"

using namespace engine;

namespace {

constexpr int kGateFrames = 8;
constexpr float kGateFrameDelay = 0.08f;
constexpr float kGateFrameSize = 39.0f;
constexpr float kScreenWidth = 480.0f;
constexpr float kScreenHeight = 800.0f;

}  // namespace

// Builds a gate from frame 0 of a numbered picture set and starts its looping animation. It
// returns null when that first picture cannot be loaded. The gate is not added to the scene here,
// so callers must test the result and add it themselves.
RefPtr<Sprite> GameScene::makeGate(const char* frameFormat, Vec2 at) {
    char name[48];
    std::snprintf(name, sizeof name, frameFormat, 0);
    RefPtr<Sprite> gate = Sprite::create(name);
    if (!gate) return nullptr;
    // The size is set before the half extents are measured, because the clamp below must work with
    // the scaled gate. Cells of 30 or more keep the full size; a cell of 24 gives a scale of 0.8.
    if (cellSize < 30) gate->setScale(float(cellSize) / 30.0f);
    // A gate on a border cell of a maze as wide as the screen would reach past
    // its edge: it moves in just enough to be seen whole.
    const float halfWidth = gate->getContentSize().width * gate->getScaleX() / 2;
    const float halfHeight = gate->getContentSize().height * gate->getScaleY() / 2;
    // For example, a gate shown 39 wide has a half width of 19.5, so a centre at x = 10 moves to
    // 19.5 and one at x = 470 to 460.5.
    at.x = std::clamp(at.x, halfWidth, kScreenWidth - halfWidth);
    at.y = std::clamp(at.y, halfHeight, kScreenHeight - halfHeight);
    gate->setPosition(at);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < kGateFrames; ++i) {
        std::snprintf(name, sizeof name, frameFormat, i);
        // A frame that cannot be loaded is left out and the loop runs with the rest. With no
        // frames at all the gate stays a still picture.
        if (RefPtr<SpriteFrame> frame = SpriteFrame::create(name, Rect(0, 0, kGateFrameSize, kGateFrameSize)))
            frames.push_back(frame);
    }
    if (!frames.empty()) {
        RefPtr<Animation> animation = Animation::create(frames, kGateFrameDelay);
        gate->runAction(RepeatForever::create(Animate::create(animation.get())));
    }
    return gate;
}

// Puts the markers and gates on the start and finish cells. The start/finish setting swaps the two
// roles, and callback_afterMove reads the same setting to decide which cell is the goal, so the
// two must agree.
void GameScene::setCharacterPosition() {
    GameManager* gm = GameManager::Instance();
    const MazePoint start = maze_->findStart();
    const MazePoint finish = maze_->findFinish();
    const bool fromFinish = gm->getStartFinishPosition();
    const MazePoint mine = fromFinish ? finish : start;
    const MazePoint goal = fromFinish ? start : finish;
    const int myColumn = int(mine.column), myRow = int(mine.row);
    const int goalColumn = int(goal.column), goalRow = int(goal.row);

    myMarker->setPosition(cellCenter(myColumn, myRow));
    if (myStreak) {
        myStreak->setPosition(myMarker->getPosition());
        myStreak->reset();
    }
    me.column = myColumn;
    me.row = myRow;
    me.ready = true;

    goalGate = makeGate("ingame/gate_r%03d.png", cellCenter(goalColumn, goalRow));
    if (goalGate) addChild(goalGate.get(), 1);

    if (isRace()) {
        // The opponent starts on my goal, under the blue gate of my start.
        if (enemyMarker) enemyMarker->setPosition(cellCenter(goalColumn, goalRow));
        if (enemyStreak) enemyStreak->setPosition(cellCenter(goalColumn, goalRow));
        // The opponent's cell is also written to the play state, because receiveEnemyCoordinate
        // places the marker from there and not from the marker's own position.
        gm->setEnemyPosition(goalColumn, goalRow, DIR_UP);
        raceStartGate = makeGate("ingame/gate_b%03d.png", cellCenter(myColumn, myRow));
        if (raceStartGate) addChild(raceStartGate.get(), 1);
    }
}

// Turns a direction into one action sequence: findNextJunction fills the maze's run arrays, each
// cell of the run adds its steps, and the closing callbacks release the marker and call back in
// here through moveCharacterWraper. The direction is passed by reference because findNextJunction
// may change it. The character is captured by pointer, so it must outlive the sequence.
void GameScene::moveCharacter(int& direction, Sprite* marker, Character* character) {
    if (GameManager::Instance()->isFinishGame()) {
        myMarker->stopAllActions();
        return;
    }
    if (!marker || !character || !character->ready) return;
    if (direction == DIR_NONE) {
        character->ready = true;
        return;
    }
    if (controlType != kControlFourWay) return;

    findNextJunction(direction);
    // Busy from now on, so no second run can start before the first step.
    character->ready = false;

    std::vector<ActionPtr> steps;
    const int runLength = maze_->runLength;
    // Three actions per cell, two closing callbacks and up to two for the tutorial: a run of 5
    // cells reserves 19.
    steps.reserve(size_t(runLength) * 3 + 4);
    for (int k = 0; k < runLength; ++k) {
        const int column = maze_->runColumn[k];
        const int row = maze_->runRow[k];
        const MazeCube* cube = maze_->cell(column, row);
        // A missing cell cuts the run short, but the closing callbacks are still added, so the
        // character becomes ready again.
        if (!cube) break;
        steps.push_back(CallFunc::create([character] { character->ready = false; }));
        // The turn takes half the time of the move, so the marker faces its new way by the middle
        // of the cell. The footstep starts together with both.
        steps.push_back(Spawn::create({
            MoveTo::create(cellMoveTime, Vec2(float(cube->centerX), float(cube->centerY))),
            RotateTo::create(cellMoveTime / 2, maze::markerRotation(maze_->runDirection[k])),
            CallFuncN::create([this](Node* n) { callback_makeFootmark(n); }),
        }));
        // Runs after the move into the cell has ended, so the stored position is the last cell
        // reached. Column and row are captured by value because the run arrays are refilled by the
        // next search.
        steps.push_back(
            CallFuncN::create([this, column, row](Node* n) { changeCharacterInfo(n, column, row); }));
    }
    // This order matters: callback_afterMove makes the character ready and tests the goal, and
    // only then may moveCharacterWraper ask for another run, which moveCharacter would refuse
    // while the character is busy.
    steps.push_back(CallFuncN::create([this](Node* n) { callback_afterMove(n); }));
    steps.push_back(CallFuncN::create([this](Node* n) { moveCharacterWraper(n); }));
    if (tutorial) {
        steps.push_back(CallFunc::create([this] { nextTutorialLevel(); }));
        steps.push_back(CallFunc::create([this] { drawGuideLine(); }));
    }
    marker->runAction(Sequence::create(std::move(steps)));

    // A whole run counts as one move however many cells it covers, and a run of no cells costs
    // nothing. The move is counted at the start, while the limit is tested in callback_afterMove
    // at the end.
    if (gameMode() == GameMode::DARK && !isRace() && runLength > 0) {
        const bool warn = play_rules::countMove(play_, maze_->moveLimit);
        showMoveCount();
        if (warn) setBlinkMoveCount();
    }
}

void GameScene::moveCharacterWraper(Node* node) {
    if (GameManager::Instance()->isFinishGame()) {
        myMarker->stopAllActions();
        return;
    }
    // The node that ended its run tells which character goes on.
    if (node == myMarker.get()) {
        moveCharacter(moveDirection, myMarker.get(), &me);
    } else if (enemyMarker) {
        moveCharacter(moveDirection, enemyMarker.get(), &enemy);
    }
}

void GameScene::callback_afterMove(Node* node) {
    GameManager* gm = GameManager::Instance();
    if (gm->isFinishGame()) {
        myMarker->stopAllActions();
        return;
    }
    if (node == myMarker.get()) {
        me.ready = true;
        // With the direction cleared, the moveCharacterWraper call that follows finds DIR_NONE and
        // starts nothing, so the next run needs new input.
        if (controlType == kControlFourWay) moveDirection = DIR_NONE;
    } else {
        enemy.ready = true;
    }
    const MazeCube* cube = maze_->cell(me.column, me.row);
    const bool atGoal = cube && (gm->getStartFinishPosition() ? cube->isStart : cube->isFinish);
    // The goal is tested before the move limit, so a play that reaches the goal with its last
    // allowed move is won: at 12 of 12 moves the early return skips the loss below.
    if (atGoal) {
        finishGame(true);
        return;
    }
    if (gameMode() == GameMode::DARK && !isRace() && play_rules::movesUsedUp(play_, maze_->moveLimit))
        finishGame(false);
}

void GameScene::changeCharacterInfo(Node*, int column, int row) {
    me.column = column;
    me.row = row;
    // A race reports each cell as it is entered, not once per run.
    if (isRace()) sendMyPosition(0);
}

void GameScene::callback_makeFootmark(Node*) {
    SoundManager::Instance()->playSound(SOUND_LIST::CURSOR_MOVE);
}
