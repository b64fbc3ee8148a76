#include "shell/GameFlow.h"

#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"
#include "records/GameManager.h"

namespace GameFlow {
namespace {

void placeholderStartRacePlay() {
    GameManager::Instance()->setNetWork(true);
    engine::log("start race play: level %d (no play scene yet)", GameManager::Instance()->getCurrentLevel());
}

Action& startRaceAction() {
    static Action action;
    return action;
}

}  // namespace

void setStartRacePlay(Action action) { startRaceAction() = std::move(action); }

void startRacePlay() {
    if (startRaceAction())
        startRaceAction()();
    else
        placeholderStartRacePlay();
}

void scheduleStartRacePlay() {
    engine::postToEngineThread([] { startRacePlay(); });
}

}  // namespace GameFlow
