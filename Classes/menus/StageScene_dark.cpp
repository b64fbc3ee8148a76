/*
 * Feeds the dark-mode list to StageListCore: the table goes in through the constructor, the record
 * methods ask PlayerInfo afresh on each call, and startStage leads into play. createScene wraps
 * the layer from create, which returns one only after init succeeds.
 */
#include "menus/StageScene_dark.h"

#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/SoundManager.h"

const StageListTable StageScene_dark::kTable = {
    kDarkStageCount,
    71,
    73,
    72,
    -20440,
    0,
    587,
    BGM_LIST::DARK_STAGE_BGM,
    engine::Color3B(100, 100, 100),
    "stage/darkmode_stage.png",
    "stage/stage_lock.png",
    "stage/line_h_dark.png",
    "stage/line_v_dark.png",
    {{{"stage/perfect_s.png", 1, 29}, {nullptr, 0, 0}}},
    1,
    // The perfect-clear marker sits with the number.
    {{{0, 0, 10}, {0, 0, 0}, {0, 0, 0}}},
    1,
    nullptr,
    "stage/darkmode.png",
    "stage/total_dark.png",
};

engine::RefPtr<engine::Scene> StageScene_dark::createScene() {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<StageScene_dark> layer = create();
    // A layer whose init failed arrives here as null. Returning null then keeps a scene without a
    // list from reaching the caller.
    if (!scene || !layer) return nullptr;
    scene->addChild(layer.get(), 0);
    return scene;
}

engine::RefPtr<StageScene_dark> StageScene_dark::create() {
    engine::RefPtr<StageScene_dark> layer(new StageScene_dark());
    if (!layer->init()) return nullptr;
    return layer;
}

int StageScene_dark::recordClearLevel() const {
    return PlayerInfo::Instance()->getClearLevelDarkMode();
}

int StageScene_dark::recordTotal() const {
    return PlayerInfo::Instance()->getTotalDarkModePoint();
}

// Reduces the stored value to 0 or 1, so a record above 1 still counts as one marker.
int StageScene_dark::marksShown(int stage) const {
    return PlayerInfo::Instance()->getDarkModePerfectClear(stage) != 0 ? 1 : 0;
}

void StageScene_dark::startStage(int stage) {
    if (stage < 1 || stage > kDarkStageCount) return;
    // The play mode is dark mode already: the main menu set it before opening the list.
    GameManager* gm = GameManager::Instance();
    gm->setCurrentLevelDarkMode(stage);
    // Stages count from 1 and the array from 0: stage 1 reads entry 0, and the check above keeps
    // the index from going negative.
    gm->setCurrentLevel(DARK_MODE_LEVEL[stage - 1]);
    game_flow::openPlayScene();
}
