/*
 * Keeps the replaceable actions for scene changes and runs the installed one, or a placeholder
 * when there is none. The hooks live in function-local statics and have no lock; only the pending
 * race start is guarded by a mutex. A scheduled race start passes through the engine thread queue,
 * and its action is looked up when the task runs, not when it is queued.
 */
#include "shell/GameFlow.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/core/Director.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "records/GameManager.h"

namespace game_flow {
namespace {

// Turns network play on even without a scene, because the bridge's finish and win codes act only
// while that flag is set.
void placeholderStartRacePlay() {
    GameManager::Instance()->setNetWork(true);
    engine::log("start race play: level %d (no play scene yet)", GameManager::Instance()->getCurrentLevel());
}

// The race start waiting in the engine thread queue: alive while its task is
// queued (a queue that is cleared without running it frees it too).
struct PendingRaceStart {
    std::mutex mutex;
    // Weak, so this record never keeps a start alive by itself: once the queued task is gone, the
    // token expires and a new start is accepted.
    std::weak_ptr<int> token;
};
PendingRaceStart& pendingRaceStart() {
    static PendingRaceStart pending;
    return pending;
}

Action& startRaceAction() {
    static Action action;
    return action;
}

Action& goToMainMenuAction() {
    static Action action;
    return action;
}

Action& openPlaySceneAction() {
    static Action action;
    return action;
}

SceneFactory& startSceneFactory() {
    static SceneFactory factory;
    return factory;
}

void placeholderGoToMainMenu() {
    engine::log("go to main menu: the start scene stands in for the main menu");
    if (!startSceneFactory()) return;
    engine::RefPtr<engine::Scene> scene = startSceneFactory()();
    // A factory that returns null leaves the running scene in place.
    if (scene) engine::Director::getInstance()->replaceScene(scene.get());
}

void placeholderOpenPlayScene() {
    GameManager* gm = GameManager::Instance();
    engine::log("open play scene: mode %d level %d (no play scene yet)", gm->getGameMode(),
                gm->getCurrentLevel());
}

}  // namespace

void setStartRacePlay(Action action) {
    startRaceAction() = std::move(action);
}

void startRacePlay() {
    if (startRaceAction())
        startRaceAction()();
    else
        placeholderStartRacePlay();
}

void scheduleStartRacePlay() {
    PendingRaceStart& pending = pendingRaceStart();
    std::shared_ptr<int> token;
    {
        // The check and the new token share one lock, so two threads scheduling together cannot
        // both queue a start.
        std::lock_guard<std::mutex> lock(pending.mutex);
        // Scheduled once: a second start before the first has run adds nothing.
        if (!pending.token.expired()) {
            engine::log("race start already scheduled");
            return;
        }
        token = std::make_shared<int>(0);
        pending.token = token;
    }
    // Posted after the lock is released: the task locks the same mutex, which a thread must not
    // lock twice.
    engine::postToEngineThread([token] {
        (void)token;  // held by the queued task: expires with it
        {
            std::lock_guard<std::mutex> lock(pendingRaceStart().mutex);
            // Cleared before the action runs. The running task still holds the token, so without
            // this a start scheduled from inside the action would be refused.
            pendingRaceStart().token.reset();
        }
        startRacePlay();
    });
}

void setGoToMainMenu(Action action) {
    goToMainMenuAction() = std::move(action);
}

void goToMainMenu() {
    // A copy, so that an action replacing itself does not destroy what runs.
    Action action = goToMainMenuAction();
    if (action)
        action();
    else
        placeholderGoToMainMenu();
}

void setStartScene(SceneFactory factory) {
    startSceneFactory() = std::move(factory);
}

void setOpenPlayScene(Action action) {
    openPlaySceneAction() = std::move(action);
}

void openPlayScene() {
    Action action = openPlaySceneAction();
    if (action)
        action();
    else
        placeholderOpenPlayScene();
}

void drawTimeAttackLevel() {
    GameManager* gm = GameManager::Instance();
    engine::seedRandomFromClock();
    // A draw of 1234 leaves 234 and gives level 735.
    gm->setCurrentLevel(501 + static_cast<int>(engine::random48().next() % 500));
    // Uses the second number after the seed, so swapping the two draws would change the level a
    // given seed leads to.
    if (engine::random48().next() % 2 == 1)
        gm->setStartStartPosition();
    else
        gm->setStartFinishPosition();
}

// A race start already queued is not withdrawn; it then runs the placeholder, unless a new action
// is installed first.
void resetHooks() {
    startRaceAction() = nullptr;
    goToMainMenuAction() = nullptr;
    openPlaySceneAction() = nullptr;
    startSceneFactory() = nullptr;
}

}  // namespace game_flow
