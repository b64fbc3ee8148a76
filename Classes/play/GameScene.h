#pragma once

// Sections of GameScene: tags and the four-way drag; building; maze; movement; steering;
// clock and finish; dark mode; two-player race; read access for the runner and tests;
// building steps and the members (private).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/MenuItemSprite.h"
#include "engine/core/MotionStreak.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteBatchNode.h"
#include "maze/Character.h"
#include "maze/MazeModel.h"
#include "play/PlayRules.h"

// The layer that runs one play: it sizes the maze for the level, builds the
// heads-up display of the mode, loads and draws the maze, places the markers,
// turns drags into corridor runs, runs the clocks and ends the play with the
// result overlay. A play never reuses a GameScene; retry builds a new one.
//
// The class is spread over files by concern:
//   GameSceneBuild.cpp    building, HUD, margins, markers, trails, buttons
//   GameSceneMaze.cpp     walls, hint route, sparkles, opening animation
//   GameSceneMove.cpp     gates, corridor runs, goal
//   GameSceneControl.cpp  drag steering, tutorial guide and cross
//   GameSceneClock.cpp    clocks, hint display, per-frame update, finish
//   GameSceneRace.cpp     race panels, positions out and in, ping, invitation
//   GameSceneDark.cpp     dark mode: darkness, lights, torches, flash, guides
//
// The rules of the play (clocks, grading, the ad of every tenth stage, what
// the finish records) are play_rules over the scene's PlayState; the maze, its
// route, runs and dark-mode budget are the MazeModel's. The scene reads both
// and keeps no copies of them.
class GameScene : public engine::Layer {
public:
    // Child tags of the layer that other screens test.
    static constexpr int kPauseLayerTag = 0;
    static constexpr int kResultLayerTag = 1;
    // Hint display tags.
    static constexpr int kSearchCountBaseTag = 4;
    static constexpr int kSearchCountTagBase = 5;  // 5 to 8 for 0 to 3 items
    static constexpr int kSearchCountZ = 3;
    // Button tags handled by callback_MenuBtn.
    static constexpr int kPauseButtonTag = 0;
    static constexpr int kSearchButtonTag = 1;       // hint items held
    static constexpr int kSearchButtonEmptyTag = 2;  // no hint item
    // Tag of route segments inside the route batch.
    static constexpr int kRouteSegmentTag = 0;
    // The four-way drag.
    static constexpr int kControlFourWay = 4;
    static constexpr float kDragThreshold = 30.0f;
    static constexpr float kSectorLow = 0.785f;   // compared as float, not pi/4
    static constexpr float kSectorHigh = 2.355f;  // compared as float, not 3pi/4

    // A new scene holding one new GameScene at z-order 0; null when building fails.
    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<GameScene> create();

    const char* kind() const override { return "GameScene"; }

    // --- building (GameSceneBuild.cpp)
    bool init();
    void initGame(int ignored = 0);
    void callback_MenuBtn(engine::Node* sender);
    void setTouchable(engine::Node* node, void* data);
    void callback_removeSelf(engine::Node* node);
    void nextTutorialLevel();
    void onKeyBack() override;

    // --- maze (GameSceneMaze.cpp); the model calls forward to `maze()`.
    void initMaze();
    [[nodiscard]] bool readMapfile(int level);
    void searchRoot();
    int searchJunction();
    void findNextJunction(int& direction);
    void drawMaze();
    void drawRoad();
    void twinkle(engine::Vec2 point);
    void drawStartEffect();

    // --- movement (GameSceneMove.cpp)
    void setCharacterPosition();
    void moveCharacter(int& direction, engine::Sprite* marker, Character* character);
    void moveCharacterWraper(engine::Node* node);
    void callback_afterMove(engine::Node* node);
    // Per-cell callback of a run: the marker has reached (column, row).
    void changeCharacterInfo(engine::Node* node, int column, int row);
    void callback_makeFootmark(engine::Node* node);

    // --- steering (GameSceneControl.cpp)
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
    void dragControl(float x, float y);
    void drawGuideLine();
    void drawXsprite();
    // The direction code of a drag (dx, dy) of at least the threshold, by the
    // sectors of the four-way drag.
    static int directionForDrag(float dx, float dy);
    // The direction code of a drag angle atan2(dy, dx) in radians: an edge
    // belongs to up or down (0.785 and 2.355 to up, -0.785 and -2.355 to down).
    static int directionForAngle(float a);
    // The direction the tutorial allows at a step (DIR_NONE when none).
    static int tutorialAllowedDirection(int step);

    // --- clock and finish (GameSceneClock.cpp)
    void setTimer();
    void updateTime_stage(float dt);
    void updateTime_timeattack(float dt);
    void changeSearchItemIcon();
    void update(float dt) override;
    void finishGame(bool won);
    void setGameoverPopup(float dt);
    // Stage grade for a clear time: 2, 1 or 0 for three, two or one stars.
    static int stageGrade(int elapsedSeconds, int timeLimit, float threeStarRatio, float twoStarRatio) {
        return play_rules::stageGrade(elapsedSeconds, timeLimit, threeStarRatio, twoStarRatio);
    }

    // --- dark mode (GameSceneDark.cpp)
    static constexpr int kDarkLayerTag = 10000;
    static constexpr int kDarkLayerZ = 1;
    static constexpr int kTorchTag = 10;
    static constexpr int kTorchUsedTag = 9;
    static constexpr int kFlashTag = 12;
    static constexpr int kFlashUsedTag = 11;
    void drawDark(float dt);
    void setDarkFadeIn();
    void setDarkFadeOut();
    void torchItem();
    void flashItem();
    bool darkBtnBegan(engine::Vec2 point);
    bool darkBtnMoved(engine::Vec2 point);
    void darkBtnEnded(engine::Vec2 point);
    // Lets go of the item under the finger without using it: the play ended
    // or was paused under it, or the touch was cancelled.
    void releasePressedItem();
    // A torch dropped here is not placed: the tree at the top and the display
    // between it and the maze's frame.
    bool onTopDisplayArea(engine::Vec2 point) const;
    void drawTorchItemGuide();
    void removeTorchItemGuide();
    void drawFlashItemGuide();
    void removeFlashItemGuide();
    void setBlinkMoveCount();

    int getMoveCount() const { return play_.moveCount; }
    int getMoveLimit() const { return maze_->moveLimit; }
    int getMinimumMoves() const { return maze_->minimumMoves; }
    int getTorchesUsed() const { return play_.torchesUsed; }
    bool isFlashAvailable() const { return play_.flashAvailable; }
    float getDarkAlpha() const { return play_.darkAlpha; }
    engine::Vec2 getTorchLight(int i) const { return torchLights[i]; }
    engine::RenderTexture* getDarkLayer() const { return darkLayer.get(); }
    engine::Sprite* getDarkMask() const { return darkMask.get(); }
    engine::Sprite* getTorchIcon(int i) const { return torchIcons[i].get(); }
    engine::Sprite* getFlashButton() const { return flashButton.get(); }
    engine::Sprite* getFlashSprite() const { return flashSprite.get(); }
    engine::Label* getMoveCountLabel() const { return moveCountLabel.get(); }
    engine::Sprite* getTreeSprite() const { return treeSprite.get(); }

    // --- two-player race (GameSceneRace.cpp)
    // Sends the own cell and facing (code 11); after every step of a race.
    void sendMyPosition(float dt);
    // Places the opponent at its last reported cell; every frame of a race.
    void receiveEnemyCoordinate(float dt);
    // The ping: probe when answered, count the silence, drop a silent opponent.
    void checkPing(float dt);
    // Opens the invitation popup when one arrived (every mode); per frame.
    void offerInvitation();

    // --- read access for the runner, tests and benchmarks
    MazeModel& maze() { return *maze_; }
    const PlayState& playState() const { return play_; }
    const Character& getMe() const { return me; }
    int getMoveDirection() const { return moveDirection; }
    int getElapsedSeconds() const { return play_.elapsedSeconds; }
    float getTimeAttackTime() const { return play_.timeAttackTime; }
    bool isTutorial() const { return tutorial; }
    int getTutorialStep() const { return tutorialStep; }
    int getTutorialCounter() const { return tutorialCounter; }
    int getCellSize() const { return cellSize; }
    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }
    int getTimeLimit() const { return play_.timeLimit; }
    float getWallWidth() const { return wallWidth; }
    float getCellMoveTime() const { return cellMoveTime; }
    engine::Sprite* getMyMarker() const { return myMarker.get(); }
    engine::Sprite* getGoalGate() const { return goalGate.get(); }
    engine::Sprite* getRaceStartGate() const { return raceStartGate.get(); }
    engine::Sprite* getEnemyMarker() const { return enemyMarker.get(); }
    const Character& getEnemy() const { return enemy; }
    engine::SpriteBatchNode* getMazeBatch() const { return mazeBatch.get(); }
    // The hint route's marks: a batch of their own, drawn right over the maze
    // batch, so that the walls stay cached while the marks fade.
    engine::SpriteBatchNode* getRouteBatch() const { return routeBatch_.get(); }
    engine::MenuItemSprite* getSearchButton() const { return searchButton.get(); }
    engine::ProgressTimer* getTimeBar() const { return timeBar.get(); }
    // Number of wall sprites drawMaze made (the batch's children at z 0 without a tag).
    int getWallCount() const { return wallCount_; }
    // Centre of a cell in design points.
    engine::Vec2 cellCenter(int column, int row) const;

protected:
    GameScene();
    ~GameScene() override;

private:
    // Building steps.
    void buildStageDisplay();
    void buildTimeAttackDisplay();
    void buildDarkDisplay();
    void showMoveCount();
    void scheduleDarkness();  // the fade-in, kDarkStartDelay after the start
    void drawDarkLight(engine::Vec2 at, float scale);
    // Draws the darkness at its current opacity (made on the first call).
    void paintDarkness();
    void buildRaceDisplay();
    void buildMargins();
    void addLevelNumber(int number, float y);
    engine::RefPtr<engine::Sprite> makeMarker(const char* image);
    engine::RefPtr<engine::Sprite> makeGate(const char* frameFormat,
                                            engine::Vec2 at);  // "...%03d.png", frames 0-7
    engine::RefPtr<engine::Sprite> flatSprite(engine::Vec2 centre, float width, float height,
                                              engine::Color3B color);
    void afterStartEffect();
    void addPauseLayer();
    bool isRace() const;
    int gameMode() const;

    // Members in the order of the play scene's data model.
    engine::Vec2 touchBeganPoint;
    engine::Vec2 touchMovedPoint;
    int32_t controlType = kControlFourWay;
    int32_t cellSize = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    float wallWidth = 0;
    // The grid (`cells`), its geometry, `route`, `routeLength`, `routeFound`,
    // the runs, `minimumMoves`, `moveLimit` and `nextLevelFileNumber`.
    std::unique_ptr<MazeModel> maze_;
    // Mode, level, the clocks and their ratios, `fullAdShown` and the
    // dark-mode counts.
    PlayState play_;
    Character me;
    engine::RefPtr<engine::Sprite> myMarker;
    engine::RefPtr<engine::Sprite> goalGate;
    engine::RefPtr<engine::Sprite> raceStartGate;
    engine::RefPtr<engine::MotionStreak> myStreak;
    Character enemy;
    engine::RefPtr<engine::Sprite> enemyMarker;
    engine::RefPtr<engine::MotionStreak> enemyStreak;
    engine::RefPtr<engine::Label> timeLabel;
    engine::RefPtr<engine::Label> timeFractionLabel;
    engine::Vec2 dragOrigin;
    engine::RefPtr<engine::Sprite> treeSprite;
    engine::RefPtr<engine::MenuItemSprite> searchButton;
    engine::RefPtr<engine::Sprite> searchCountBase;
    engine::RefPtr<engine::Sprite> searchCountSprite;
    engine::Color3B borderColor{120, 80, 25};
    engine::RefPtr<engine::SpriteBatchNode> mazeBatch;
    engine::RefPtr<engine::SpriteBatchNode> routeBatch_;
    int sparkleCopies_ = 1;  // copies each twinkle() draws (drawRoad: one per route entry)
    engine::RefPtr<engine::Sprite> timeIcon;
    engine::RefPtr<engine::ProgressTimer> timeBar;
    engine::RefPtr<engine::Sprite> starMarker0, starMarker1, starMarker2;
    int32_t moveDirection = 0;
    float cellMoveTime = 0.1f;
    engine::RefPtr<engine::Label> myWinLabel, myLoseLabel, enemyWinLabel, enemyLoseLabel;
    bool tutorial = false;
    // A race: the own marker reached its goal and the finish went out; the
    // race service's verdict (won or lost) ends the play.
    bool raceFinishClaimed_ = false;
    int32_t tutorialStep = 0;
    int32_t tutorialCounter = 0;

    // Dark mode (the counts and the darkness's opacity are in play_).
    using ItemHandler = void (GameScene::*)();
    // The item touch targets and their handlers, in the order they were
    // entered (the torches, the torch row's hit area, the flash).
    std::vector<std::pair<engine::RefPtr<engine::Sprite>, ItemHandler>> itemButtons;
    engine::RefPtr<engine::Sprite> pressedItem;
    engine::RefPtr<engine::Sprite> torchGuide, flashGuide;
    bool torchGuideShown = false, flashGuideShown = false;
    bool torchGuideDone = false, flashGuideDone = false;
    engine::RefPtr<engine::RenderTexture> darkLayer;
    engine::RefPtr<engine::Sprite> darkLight_;  // the "mask.png" drawn into the darkness
    engine::RefPtr<engine::Label> moveCountLabel;
    engine::RefPtr<engine::Sprite> torchIcons[3];
    engine::RefPtr<engine::Sprite> darkMask;
    engine::RefPtr<engine::Sprite> flashButton;
    engine::RefPtr<engine::Sprite> flashSprite;
    engine::Vec2 torchLights[3] = {engine::Vec2(480, 800), engine::Vec2(480, 800), engine::Vec2(480, 800)};

    int wallCount_ = 0;
};
