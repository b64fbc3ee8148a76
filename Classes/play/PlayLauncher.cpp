/*
 * Writes the play state for a chosen mode into GameManager and then puts a new play scene on the
 * director. The two halves can be used apart: the state must be complete before the scene is
 * created, since the scene is built from it. The installed callbacks use the second half alone and
 * so play whatever state is already set.
 */
#include "play/PlayLauncher.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "shell/GameFlow.h"

// When preparing fails no scene is built. When only the scene fails, the new play state stays
// written.
bool openPlay(GameMode::Type mode, int level) {
    return preparePlay(mode, level) && showNewPlayScene();
}

bool preparePlay(GameMode::Type mode, int level) {
    GameManager* gm = GameManager::Instance();
    switch (mode) {
        case GameMode::STAGE:
            if (level < 1) level = 1;
            if (level > kStageCount) level = kStageCount;
            gm->setGameMode(GameMode::STAGE);
            gm->setNetWork(false);
            gm->setCurrentLevel(level);
            gm->setStartStartPosition();
            break;
        case GameMode::TIME_ATTACK:
            gm->setGameMode(GameMode::TIME_ATTACK);
            gm->setNetWork(false);
            game_flow::drawTimeAttackLevel();
            gm->setStartStartPosition();  // the menu starts time attack at the start gate
            break;
        case GameMode::DARK:
            if (level < 1) level = 1;
            if (level > kDarkStageCount) level = kDarkStageCount;
            gm->setGameMode(GameMode::DARK);
            gm->setNetWork(false);
            gm->setCurrentLevelDarkMode(level);
            // The table counts from 0, so dark stage 1 reads entry 0; the clamp above keeps the
            // index from going negative.
            gm->setCurrentLevel(DARK_MODE_LEVEL[level - 1]);
            gm->setStartStartPosition();
            break;
        default:
            // Reached before any setter has run, so a refused mode leaves the play state as it
            // was.
            return false;
    }
    return true;
}

bool showNewPlayScene() {
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    if (!scene) {
        ENGINE_LOG_ERROR("play: the play scene cannot be built");
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    // A scene that is queued but not yet running also counts, since runWithScene is meant for the
    // first scene only.
    if (director->getRunningScene() || director->getNextScene()) {
        director->replaceScene(scene.get());
    } else {
        director->runWithScene(scene.get());
    }
    return true;
}

void installPlaySceneFlow() {
    // A scene that cannot be built is logged there; the running scene stays.
    game_flow::setOpenPlayScene([] { (void)showNewPlayScene(); });
    // The host's race start (code 9): network play on, then a new play scene.
    game_flow::setStartRacePlay([] {
        // Set before the scene is built, so that the scene sees a network play.
        GameManager::Instance()->setNetWork(true);
        (void)showNewPlayScene();
    });
}
