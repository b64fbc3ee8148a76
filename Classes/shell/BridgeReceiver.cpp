#include "shell/BridgeReceiver.h"

#include <string>

#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "records/GameManager.h"
#include "records/JNIType.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"

namespace BridgeReceiver {
namespace {

bool isAchievementCode(int code) {
    return (code >= 30 && code <= 51) || (code >= 102 && code <= 107);
}

}  // namespace

void java2cpp(int code) {
    if (!engine::isEngineThread()) return engine::postToEngineThread([code] { java2cpp(code); });
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
    if (isAchievementCode(code)) {
        pi->achievementComplete(code);
        return;
    }
    switch (code) {
        case JNIType::GPLUS_LOGOUT:
            pi->setGPlusLogInState(false);
            break;
        case JNIType::GPLUS_LOGIN_SUCCESS:
            engine::log("GPlus login success");
            pi->setGPlusLogInState(true);
            break;
        case JNIType::GPLUS_LOGIN_FAIL:
            engine::log("GPlus login fail");
            pi->setGPlusLogInState(false);
            break;
        case JNIType::MULTI_START_GAME:
            // The opponent's first cells may come before the new maze is built.
            gm->resetRaceGrid();
            GameFlow::scheduleStartRacePlay();
            break;
        // The race-end codes end a race only: the host's room can break up
        // while the player plays a stage, which goes on (the partner still
        // counts as gone).
        case JNIType::MULTI_ENEMY_LEFT:
            if (gm->isNetWork())
                gm->enemyLeftGame();
            else
                gm->setEnemyLeft(true);
            break;
        case JNIType::MULTI_FINISH_GAME:
            if (gm->isNetWork()) gm->setFinishGame();
            break;
        case JNIType::APP_PAUSE:
            gm->pause_app();
            engine::drainSaves();  // the host may end a paused process
            break;
        case JNIType::APP_RESUME:
            engine::log("resume Application on JNIManager");
            break;
        case JNIType::MULTI_START_AT_FINISH:
            gm->setStartFinishPosition();
            engine::log("setFinish");
            break;
        case JNIType::MULTI_START_AT_START:
            gm->setStartStartPosition();
            break;
        case JNIType::MULTI_WIN:
            if (!gm->isNetWork()) break;
            gm->setWin();
            gm->setFinishGame();
            break;
        case JNIType::FACEBOOK_LOGGED_IN:
            pi->setFacebookLoginState(true);
            break;
        case JNIType::FACEBOOK_LOGGED_OUT:
            pi->setFacebookLoginState(false);
            break;
        case JNIType::MULTI_DISCONNECT:
            if (gm->isNetWork())
                gm->networkDisconnect();
            else
                gm->setEnemyLeft(true);
            break;
        case JNIType::MULTI_PING:
            gm->receivePing();
            break;
        case JNIType::GPLUS_TOUCH_ENABLE:
            gm->setGPlusTouchAble(true);
            break;
        case JNIType::MULTI_DARK_MAP:
            gm->setGameMode(GameMode::DARK);
            break;
        default:
            break;
    }
}

void java2cppInt(int code, int value) {
    if (!engine::isEngineThread()) return engine::postToEngineThread([=] { java2cppInt(code, value); });
    GameManager* gm = GameManager::Instance();
    switch (code) {
        case JNIType::MULTI_START_GAME:
            // The level picks a level file and a table entry, and both phones must
            // play the same one: a level outside the game's range starts no race
            // (playing the one set before would put the two on different mazes).
            if (value < 1 || value > kStageCount) {
                engine::log("race level %d out of range, no race started", value);
                break;
            }
            gm->setCurrentLevel(value);
            gm->resetRaceGrid();
            GameFlow::scheduleStartRacePlay();
            break;
        case JNIType::MULTI_ENEMY_WIN_COUNT:
            gm->setEnemyWinCount(value);
            break;
        case JNIType::MULTI_ENEMY_LOSE_COUNT:
            gm->setEnemyLoseCount(value);
            break;
        default:
            break;
    }
}

void java2cppInt2(int code, int a, int b) {
    if (!engine::isEngineThread()) return engine::postToEngineThread([=] { java2cppInt2(code, a, b); });
    if (code == JNIType::CLOUD_LOAD_RECORD) PlayerInfo::Instance()->loadCloud(a, b);
}

void java2cppString(int code, const char* text) {
    if (!text) text = "";
    if (!engine::isEngineThread()) {
        return engine::postToEngineThread(
            [code, copy = std::string(text)] { java2cppString(code, copy.c_str()); });
    }
    GameManager* gm = GameManager::Instance();
    switch (code) {
        case JNIType::MULTI_ENEMY_NAME:
            gm->setEnemyName(text);
            break;
        case JNIType::MY_COUNTRY:
            gm->setMyCountry(text);
            break;
        case JNIType::MULTI_ENEMY_COUNTRY:
            gm->setEnemyCountry(text);
            break;
        case JNIType::MULTI_INVITED:
            gm->setEnemyName(text);
            gm->setInvited(true);
            break;
        case JNIType::VERSION_NAME:
            gm->setVersionName(text);
            break;
        default:
            break;
    }
}

void java2cppReceivePosition(int code, int x, int y, int direction) {
    if (!engine::isEngineThread()) {
        return engine::postToEngineThread([=] { java2cppReceivePosition(code, x, y, direction); });
    }
    if (code != JNIType::MULTI_RECEIVE_POSITION) return;
    GameManager* gm = GameManager::Instance();
    // The cell becomes a marker position: one off the race grid is not taken.
    if (!gm->isOnRaceGrid(x, y)) {
        engine::log("race position %d %d off the grid, ignored", x, y);
        return;
    }
    gm->setEnemyPosition(x, y, direction);
    engine::log("JNI MANAGER RECEIVE");
}

// The getters answer at once on any thread: they read atomics.
int java2cppGetMapLevel() {
    return GameManager::Instance()->getCurrentLevel();
}
int java2cppGetWinCount() {
    return PlayerInfo::Instance()->getWinCount();
}
int java2cppGetLoseCount() {
    return PlayerInfo::Instance()->getLoseCount();
}

}  // namespace BridgeReceiver
