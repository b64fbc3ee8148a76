#include "shell/BridgeReceiver.h"

#include <string>

#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "records/GameManager.h"
#include "records/JNIType.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"

// One handler per incoming code and carrier. The rows of each table are the
// codes of the bridge table (records/JNIType.h) that arrive with that carrier;
// a test walks the bridge table and finds each here.
namespace bridge_receiver {
namespace {

GameManager* game() {
    return GameManager::Instance();
}
PlayerInfo* player() {
    return PlayerInfo::Instance();
}

template <class Fn>
struct Handler {
    int code;
    Fn* run;
};

template <class Fn, size_t N>
Fn* lookUp(const Handler<Fn> (&table)[N], int code) {
    for (const Handler<Fn>& h : table)
        if (h.code == code) return h.run;
    return nullptr;
}

using CodeFn = void();
const Handler<CodeFn> kCodeHandlers[] = {
    {JNIType::GPLUS_LOGOUT, [] { player()->setGPlusLogInState(false); }},
    {JNIType::GPLUS_LOGIN_SUCCESS,
     [] {
         engine::log("GPlus login success");
         player()->setGPlusLogInState(true);
     }},
    {JNIType::GPLUS_LOGIN_FAIL,
     [] {
         engine::log("GPlus login fail");
         player()->setGPlusLogInState(false);
     }},
    {JNIType::MULTI_START_GAME,
     [] {
         // The opponent's first cells may come before the new maze is built.
         game()->resetRaceGrid();
         game_flow::scheduleStartRacePlay();
     }},
    // The race-end codes end a race only: the host's room can break up while
    // the player plays a stage, which goes on (the partner still counts as gone).
    {JNIType::MULTI_ENEMY_LEFT,
     [] {
         if (game()->isNetWork())
             game()->enemyLeftGame();
         else
             game()->setEnemyLeft(true);
     }},
    {JNIType::MULTI_FINISH_GAME,
     [] {
         if (game()->isNetWork()) game()->setFinishGame();
     }},
    {JNIType::APP_PAUSE,
     [] {
         game()->pause_app();
         engine::drainSaves();  // the host may end a paused process
     }},
    {JNIType::APP_RESUME, [] { engine::log("resume Application on JNIManager"); }},
    {JNIType::MULTI_START_AT_FINISH,
     [] {
         game()->setStartFinishPosition();
         engine::log("setFinish");
     }},
    {JNIType::MULTI_START_AT_START, [] { game()->setStartStartPosition(); }},
    {JNIType::MULTI_WIN,
     [] {
         if (!game()->isNetWork()) return;
         game()->setWin();
         game()->setFinishGame();
     }},
    {JNIType::FACEBOOK_LOGGED_IN, [] { player()->setFacebookLoginState(true); }},
    {JNIType::FACEBOOK_LOGGED_OUT, [] { player()->setFacebookLoginState(false); }},
    {JNIType::MULTI_DISCONNECT,
     [] {
         if (game()->isNetWork())
             game()->networkDisconnect();
         else
             game()->setEnemyLeft(true);
     }},
    {JNIType::MULTI_PING, [] { game()->receivePing(); }},
    {JNIType::GPLUS_TOUCH_ENABLE, [] { game()->setGPlusTouchAble(true); }},
    {JNIType::MULTI_DARK_MAP, [] { game()->setGameMode(GameMode::DARK); }},
};

using IntFn = void(int);
const Handler<IntFn> kIntHandlers[] = {
    {JNIType::MULTI_START_GAME,
     [](int level) {
         // The level picks a level file and a table entry, and both phones must
         // play the same one: a level outside the game's range starts no race
         // (playing the one set before would put the two on different mazes).
         if (level < 1 || level > kStageCount) {
             ENGINE_LOG_WARNING("race level %d out of range, no race started", level);
             return;
         }
         game()->setCurrentLevel(level);
         game()->resetRaceGrid();
         game_flow::scheduleStartRacePlay();
     }},
    {JNIType::MULTI_ENEMY_WIN_COUNT, [](int value) { game()->setEnemyWinCount(value); }},
    {JNIType::MULTI_ENEMY_LOSE_COUNT, [](int value) { game()->setEnemyLoseCount(value); }},
};

using Int2Fn = void(int, int);
const Handler<Int2Fn> kInt2Handlers[] = {
    {JNIType::CLOUD_LOAD_RECORD, [](int wins, int losses) { player()->loadCloud(wins, losses); }},
};

using StringFn = void(const char*);
const Handler<StringFn> kStringHandlers[] = {
    {JNIType::MULTI_ENEMY_NAME, [](const char* text) { game()->setEnemyName(text); }},
    {JNIType::MY_COUNTRY, [](const char* text) { game()->setMyCountry(text); }},
    {JNIType::MULTI_ENEMY_COUNTRY, [](const char* text) { game()->setEnemyCountry(text); }},
    {JNIType::MULTI_INVITED,
     [](const char* text) {
         game()->setEnemyName(text);
         game()->setInvited(true);
     }},
    {JNIType::VERSION_NAME, [](const char* text) { game()->setVersionName(text); }},
};

using PositionFn = void(int, int, int);
const Handler<PositionFn> kPositionHandlers[] = {
    {JNIType::MULTI_RECEIVE_POSITION,
     [](int x, int y, int direction) {
         // The cell becomes a marker position: one off the race grid is not taken.
         if (!game()->isOnRaceGrid(x, y)) {
             ENGINE_LOG_WARNING("race position %d %d off the grid, ignored", x, y);
             return;
         }
         game()->setEnemyPosition(x, y, direction);
         engine::log("JNI MANAGER RECEIVE");
     }},
};

}  // namespace

void java2cpp(int code) {
    if (!engine::isEngineThread()) return engine::postToEngineThread([code] { java2cpp(code); });
    if (bridge::isAchievement(code)) return player()->achievementComplete(code);
    if (CodeFn* run = lookUp(kCodeHandlers, code)) run();
}

void java2cppInt(int code, int value) {
    if (!engine::isEngineThread()) return engine::postToEngineThread([=] { java2cppInt(code, value); });
    if (IntFn* run = lookUp(kIntHandlers, code)) run(value);
}

void java2cppInt2(int code, int a, int b) {
    if (!engine::isEngineThread()) return engine::postToEngineThread([=] { java2cppInt2(code, a, b); });
    if (Int2Fn* run = lookUp(kInt2Handlers, code)) run(a, b);
}

void java2cppString(int code, const char* text) {
    if (!text) text = "";
    if (!engine::isEngineThread()) {
        return engine::postToEngineThread(
            [code, copy = std::string(text)] { java2cppString(code, copy.c_str()); });
    }
    if (StringFn* run = lookUp(kStringHandlers, code)) run(text);
}

void java2cppReceivePosition(int code, int x, int y, int direction) {
    if (!engine::isEngineThread()) {
        return engine::postToEngineThread([=] { java2cppReceivePosition(code, x, y, direction); });
    }
    if (PositionFn* run = lookUp(kPositionHandlers, code)) run(x, y, direction);
}

// The getters answer at once on any thread: they read atomics.
int java2cppGetMapLevel() {
    return game()->getCurrentLevel();
}
int java2cppGetWinCount() {
    return player()->getWinCount();
}
int java2cppGetLoseCount() {
    return player()->getLoseCount();
}

bool handles(int code, bridge::Form form) {
    switch (form) {
        case bridge::CODE:
            return bridge::isAchievement(code) || lookUp(kCodeHandlers, code) != nullptr;
        case bridge::INT:
            return lookUp(kIntHandlers, code) != nullptr;
        case bridge::INT2:
            return lookUp(kInt2Handlers, code) != nullptr;
        case bridge::STRING:
            return lookUp(kStringHandlers, code) != nullptr;
        case bridge::POSITION:
            return lookUp(kPositionHandlers, code) != nullptr;
        case bridge::NONE:
            break;
    }
    return false;
}

}  // namespace bridge_receiver
