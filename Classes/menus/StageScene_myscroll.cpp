/*
 * Supplies the numbered list's table, its figures from PlayerInfo and the step into play, while
 * StageListCore holds the shared list behaviour. The overrides keep no state of their own, so each
 * call reflects the current record.
 */
#include "menus/StageScene_myscroll.h"

#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/SoundManager.h"

const StageListTable StageScene_myscroll::kTable = {
    kStageCount,
    121,
    123,
    122,
    -34580,
    140,
    -1,
    BGM_LIST::SINGLE_STAGE,
    engine::Color3B::white(),
    "stage/stage.png",
    "stage/stage_lock.png",
    "stage/line_h.png",
    "stage/line_v.png",
    {{{"stage/stage_star1.png", 0, 66}, {"stage/stage_star2.png", 0, 132}}},
    2,
    // Left, middle and right star.
    {{{0, -22, -27}, {1, 0, -25}, {0, 22, -27}}},
    3,
    "stage/tutorial.png",
    "stage/subtitle.png",
    "stage/total.png",
};

engine::RefPtr<engine::Scene> StageScene_myscroll::createScene() {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<StageScene_myscroll> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer.get(), 0);
    return scene;
}

engine::RefPtr<StageScene_myscroll> StageScene_myscroll::create() {
    // The RefPtr owns the layer before init runs, so a failed init releases it on return.
    engine::RefPtr<StageScene_myscroll> layer(new StageScene_myscroll());
    if (!layer->init()) return nullptr;
    return layer;
}

int StageScene_myscroll::recordClearLevel() const {
    return PlayerInfo::Instance()->getClearLevel();
}

int StageScene_myscroll::recordTotal() const {
    return PlayerInfo::Instance()->getTotalStar();
}

// The clear grade is itself the number of stars, passed on without conversion, unlike the
// yes-or-no marker of the dark list.
int StageScene_myscroll::marksShown(int stage) const {
    return PlayerInfo::Instance()->getClearGrade(stage);
}

void StageScene_myscroll::startStage(int stage) {
    // The stage number is the level, with no lookup table between. It is set before the play scene
    // opens.
    GameManager::Instance()->setCurrentLevel(stage);
    game_flow::openPlayScene();
}
