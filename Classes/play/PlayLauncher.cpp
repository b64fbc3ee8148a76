#include "play/PlayLauncher.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "play/GameScene.h"
#include "records/GameManager.h"

int drawTimeAttackLevel() {
    GameManager* gm = GameManager::Instance();
    srand48(static_cast<long>(engine::clock().nowSeconds()));
    const int level = 501 + static_cast<int>(lrand48() % 500);
    if (lrand48() % 2 == 1) {
        gm->setStartStartPosition();
    } else {
        gm->setStartFinishPosition();
    }
    return level;
}

bool openPlay(GameMode::Type mode, int level) {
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
            gm->setCurrentLevel(drawTimeAttackLevel());
            gm->setStartStartPosition();  // the menu starts time attack at the start gate
            break;
        default:
            return false;  // dark stages open from their own list
    }
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    if (!scene) return false;
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() || director->getNextScene()) {
        director->replaceScene(scene.get());
    } else {
        director->runWithScene(scene.get());
    }
    return true;
}
