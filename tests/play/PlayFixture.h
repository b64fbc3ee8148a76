#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"
#include "maze/Direction.h"
#include "overlays/GameoverLayer.h"
#include "overlays/PauseLayer.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/SoundManager.h"
#include "tests/support/FreshGame.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestRuntime.h"

// A headless play: fresh play state and record in a temporary folder, the
// recording host and audio player, the log captured, and helpers that steer
// the marker by real drags on the screen.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::FreshGame::reset();
        SoundManager::Instance()->setSoundSwitch([] { return true; });
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::drainSaves();
        engine::Director::getInstance()->reset();
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        testing_support::FreshGame::reset();
    }

    // Opens a play of the level in the mode and steps until the opening
    // animation has turned touch input on.
    GameScene* open(int level, GameMode::Type mode = GameMode::STAGE, bool fromFinish = false) {
        GameManager* gm = GameManager::Instance();
        gm->setGameMode(mode);
        gm->setNetWork(false);
        gm->setCurrentLevel(level);
        if (fromFinish) {
            gm->setStartFinishPosition();
        } else {
            gm->setStartStartPosition();
        }
        engine::RefPtr<engine::Scene> scene = GameScene::createScene();
        EXPECT_TRUE(scene);
        if (!scene) return nullptr;
        rt.run(scene.get());
        play = dynamic_cast<GameScene*>(scene->getChildren().front().get());
        waitForTouch();
        return play;
    }

    void waitForTouch(int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !play->isTouchEnabled(); ++i) rt.step();
    }

    // The marker stands still and takes a new decision.
    bool idle() const { return play->getMe().ready && play->getMoveDirection() == DIR_NONE; }

    void waitIdle(int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !(idle() && play->isTouchEnabled()); ++i) {
            if (GameManager::Instance()->isFinishGame()) return;
            if (idle() && onGoalHere()) return;  // a race's finish claimed: touch stays off
            rt.step();
        }
    }

    // One steering drag of `distance` points from the middle of the maze, held
    // for two frames so the run starts before the finger lifts.
    void dragTowards(int direction, float distance = 40) {
        const float x = 240, y = 400;
        const float dx = float(maze::columnStep(direction)) * distance;
        const float dy = float(maze::rowStep(direction)) * distance;
        rt.touchDown(x, y);
        rt.touchMove(x + dx, y + dy);
        rt.step(2);
        rt.touchUp(x + dx, y + dy);
    }

    // The route's direction at the marker's cell (DIR_NONE off the route);
    // walking it backwards when the play started at the finish gate.
    int routeDirectionHere() {
        MazeModel& m = play->maze();
        const bool backwards = GameManager::Instance()->getStartFinishPosition();
        for (int i = 0; i < m.route.count(); ++i) {
            MazeCell c = m.route.get(i);
            if (c.column != play->getMe().column || c.row != play->getMe().row) continue;
            if (!backwards) return c.direction;
            if (i == 0) return DIR_NONE;
            return maze::oppositeDirection(m.route.get(i - 1).direction);
        }
        return DIR_NONE;
    }

    // Where a gate of `scene` stands on cell (column, row): the cell's centre,
    // moved in just enough that the 39-point gate (scaled with small cells)
    // lies whole on the 480 x 800 screen.
    static engine::Vec2 gateSpot(GameScene* scene, int column, int row) {
        const engine::Vec2 centre = scene->cellCenter(column, row);
        const float half =
            39.0f * (scene->getCellSize() < 30 ? float(scene->getCellSize()) / 30.0f : 1.0f) / 2;
        return engine::Vec2(std::clamp(centre.x, half, 480 - half), std::clamp(centre.y, half, 800 - half));
    }

    // Cells of the run that a decision now would make.
    int runCellsHere(int direction) {
        return play->maze().corridorRunLength(play->getMe().column, play->getMe().row, direction);
    }

    // True when the next route run from here ends on the goal.
    bool lastRunHere() {
        const int d = routeDirectionHere();
        if (d == DIR_NONE) return false;
        Character probe = play->getMe();
        int dir = d;
        MazeModel& m = play->maze();
        m.findNextJunction(probe, dir);
        if (m.runLength == 0) return false;
        const MazeCube* end = m.cell(m.runColumn[m.runLength - 1], m.runRow[m.runLength - 1]);
        return end && (GameManager::Instance()->getStartFinishPosition() ? end->isStart : end->isFinish);
    }

    // True when the marker stands on its goal gate.
    bool onGoalHere() {
        const MazeCube* cube = play->maze().cell(play->getMe().column, play->getMe().row);
        return cube && (GameManager::Instance()->getStartFinishPosition() ? cube->isStart : cube->isFinish);
    }

    // Follows the route by drags; stops before the last run when asked.
    void followRoute(bool stopBeforeLast = false, int maxRuns = 400) {
        for (int i = 0; i < maxRuns && !GameManager::Instance()->isFinishGame(); ++i) {
            waitIdle();
            if (GameManager::Instance()->isFinishGame()) return;
            if (stopBeforeLast && lastRunHere()) return;
            if (onGoalHere()) return;  // a race waits there for the service's verdict
            const int d = routeDirectionHere();
            ASSERT_NE(d, DIR_NONE) << "marker left the route";
            dragTowards(d);
        }
    }

    // Result overlays on the play layer.
    int resultLayers() const {
        int n = 0;
        for (auto& child : play->getChildren())
            if (child->getTag() == GameScene::kResultLayerTag && dynamic_cast<GameoverLayer*>(child.get()))
                ++n;
        return n;
    }
    int pauseLayers() const {
        int n = 0;
        for (auto& child : play->getChildren())
            if (child->getTag() == GameScene::kPauseLayerTag && dynamic_cast<PauseLayer*>(child.get())) ++n;
        return n;
    }
    static void setItems(int n) {
        PlayerInfo* player = PlayerInfo::Instance();
        player->setSearchItem(n - player->getSearchItem());
    }
    PauseLayer* pauseLayer() const {
        return dynamic_cast<PauseLayer*>(play->getChildByTag(GameScene::kPauseLayerTag));
    }

    bool hasLog(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }
    int soundCount(const std::string& stem) {
        const std::string path = "sound/ogg/" + stem + ".ogg";
        int n = 0;
        for (const auto& call : rt.audio().calls)
            if (call == "effect " + path) ++n;
        return n;
    }

    testing_support::TestRuntime rt;
    testing_support::RecordingHost host;
    std::vector<std::string> logLines;
    GameScene* play = nullptr;
};
