/*
 * Keeps the state of the current play, the race opponent and some application values in one shared
 * object, and builds the table that maps dark stages to maze levels. resetGame opens a play;
 * setFinishGame, a pause during a network play, or the loss of the opponent or connection closes
 * it by changing the flags that the getters expose. Grades and times are kept here and also passed
 * to PlayerInfo under the current level or dark stage, so they must be reported before nextLevel
 * moves on.
 */
#include "records/GameManager.h"

#include <array>
#include <climits>
#include <cstdlib>

#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "records/PlayerInfo.h"
#include "records/TextCut.h"

namespace {

// The largest maze grid (the level table's biggest size class).
constexpr int32_t kLargestGridColumns = 37;
constexpr int32_t kLargestGridRows = 49;

// Up to stage 20, each group of five starts 20 levels higher and climbs by 2: stage 1 gives 12,
// stage 5 gives 20, stage 6 gives 32. Stages 101 to 300 take the even levels 502 to 900, and 301
// to 500 the odd levels 501 to 899.
constexpr int32_t darkStageLevel(int k) {
    if (k <= 20) return 20 * ((k - 1) / 5) + 12 + 2 * ((k - 1) % 5);
    if (k <= 50) return 2 * k + 60;
    if (k <= 100) return 2 * k + 100;
    if (k <= 300) return 2 * k + 300;
    if (k <= 500) return 2 * k - 101;
    // Each block of ten stages covers ten levels, the odd ones first: stages 501 to 505 give 901
    // to 909, 506 to 510 give 902 to 910, and stage 600 gives 1000.
    int b = (k - 501) / 10;
    int j = (k - 501) % 10;
    return j < 5 ? 901 + 10 * b + 2 * j : 902 + 10 * b + 2 * (j - 5);
}

constexpr std::array<int32_t, kDarkStageCount> makeDarkModeLevels() {
    std::array<int32_t, kDarkStageCount> t{};
    for (int k = 1; k <= kDarkStageCount; ++k) t[static_cast<size_t>(k - 1)] = darkStageLevel(k);
    return t;
}

constexpr std::array<int32_t, kDarkStageCount> kDarkModeLevels = makeDarkModeLevels();
static_assert(kDarkModeLevels[0] == 12 && kDarkModeLevels[20] == 102 && kDarkModeLevels[300] == 501 &&
                  kDarkModeLevels[599] == 1000,
              "dark stage levels");

}  // namespace

// The macros spell out all 600 elements as constant expressions, so the array is filled before any
// dynamic initializer can read it.
const int32_t DARK_MODE_LEVEL[kDarkStageCount] = {
#define L(i) kDarkModeLevels[i]
#define L10(i) L(i), L(i + 1), L(i + 2), L(i + 3), L(i + 4), L(i + 5), L(i + 6), L(i + 7), L(i + 8), L(i + 9)
#define L100(i)                                                                                        \
    L10(i), L10(i + 10), L10(i + 20), L10(i + 30), L10(i + 40), L10(i + 50), L10(i + 60), L10(i + 70), \
        L10(i + 80), L10(i + 90)
    L100(0), L100(100), L100(200), L100(300), L100(400), L100(500),
#undef L100
#undef L10
#undef L
};

// The instance is never deleted, so the pointer stays valid until the process ends.
GameManager* GameManager::Instance() {
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() {
    resetToInitialValues();
}

void GameManager::resetToInitialValues() {
    resetRaceGrid();
    currentLevel = 1;
    currentLevelDarkMode = 1;
    clearGrade = 0;
    enemyX = enemyY = enemyV = 0;
    enemyWinCount = enemyLoseCount = 0;
    cutTextInto(enemyName, "OTHER");
    enemyLeft = false;
    pause = false;
    finishGame = false;
    netWork = false;
    win = false;
    playing = false;
    startFinishPosition = false;
    clearTime = 0;
    timeAttackClearTime = 0.0f;
    cutTextInto(myCountry, "none");
    cutTextInto(enemyCountry, "none");
    invited = false;
    latencyTime = 0;
    receivedPing = false;
    cutTextInto(language, "kr");
    versionName[0] = '\0';
    flashItem = true;
    torchItemCount = 0;
    moveCountLimit = 0;
    updateType = 0;
    updateStrong = false;
    updateChoice = false;
    pidStrong[0] = '\0';
    pidChoice[0] = '\0';
    gameMode = GameMode::STAGE;
    gPlusTouchAble = true;
}

// Both counters advance whatever the mode is; in dark mode the maze level is then replaced by the
// table's entry. The setters accept any number, so the clamps also pull a stray value back: dark
// stage -5 becomes -4, then 1.
void GameManager::nextLevel() {
    if (currentLevel < kStageCount) ++currentLevel;
    if (currentLevelDarkMode < kDarkStageCount) ++currentLevelDarkMode;
    if (currentLevel > kStageCount) currentLevel = kStageCount;
    if (currentLevel <= 0) currentLevel = 1;
    if (currentLevelDarkMode > kDarkStageCount) currentLevelDarkMode = kDarkStageCount;
    if (currentLevelDarkMode <= 0) currentLevelDarkMode = 1;
    // The dark stage is clamped before its level is looked up, so a stage number
    // that was out of range never indexes past the table.
    if (gameMode == GameMode::DARK) currentLevel = DARK_MODE_LEVEL[currentLevelDarkMode - 1];
}

void GameManager::makeRandomMapLevel() {
    engine::seedRandomFromClock();
    long r = engine::random48().next();
    // For a non-negative r this gives levels 51 to 250.
    currentLevel = 51 + static_cast<int32_t>(r % 200);
    engine::log("map level : %d", currentLevel.load());
}

void GameManager::setStartFinishPosition() {
    startFinishPosition = true;
    engine::log("setStartFinish");
}

void GameManager::setStartStartPosition() {
    startFinishPosition = false;
    engine::log("setStartstart");
}

// The meaning of the argument depends on the mode. A stage grade is stored by PlayerInfo one
// higher, so 2 becomes 3, while in dark mode the same argument is the points of the dark stage.
void GameManager::setClearGrade(int grade) {
    clearGrade = grade;
    switch (gameMode) {
        case GameMode::STAGE:
            // grade + 1 in unsigned arithmetic: -1 (a lost stage) gives 0.
            PlayerInfo::Instance()->setClearGrade(
                currentLevel, static_cast<unsigned char>(static_cast<unsigned>(grade) + 1u));
            break;
        case GameMode::DARK:
            PlayerInfo::Instance()->setDarkModePoint(currentLevelDarkMode, grade);
            break;
        case GameMode::TIME_ATTACK:
            break;
    }
}

void GameManager::setTimeAttackClearTime(float seconds) {
    timeAttackClearTime = seconds;
    PlayerInfo::Instance()->setBestTimeAttackTime(seconds);
}

// Clears the result of the previous play but leaves the network flag, the opponent's left flag and
// the ping count as they were.
void GameManager::resetGame() {
    finishGame = false;
    playing = true;
    win = false;
    enemyX = 0;
    enemyY = 0;
    clearGrade = 0;
    torchItemCount = 0;
    flashItem = true;
    pause = false;
    PlayerInfo::Instance()->setNewRecord(false);
    PlayerInfo::Instance()->setPerfect(false);
}

void GameManager::setFinishGame() {
    finishGame = true;
    playing = false;
}

// Pausing during a network play ends it as a loss; any other play only gets the pause flag and can
// go on after resume_app.
void GameManager::pause_app() {
    if (playing && netWork) {
        win = false;
        finishGame = true;
        playing = false;
    }
    pause = true;
}

void GameManager::setEnemyName(const char* text) {
    cutTextInto(enemyName, text);
}
void GameManager::setEnemyCountry(const char* text) {
    cutTextInto(enemyCountry, text);
}

void GameManager::enemyWin() {
    if (enemyWinCount < INT_MAX) ++enemyWinCount;
}

void GameManager::enemyLose() {
    if (enemyLoseCount < INT_MAX) ++enemyLoseCount;
}

void GameManager::setEnemyPosition(int x, int y, int direction) {
    enemyX = x;
    enemyY = y;
    enemyV = direction;
}

// The win is given only while a play is running, so an opponent leaving after the finish can't
// change the result.
void GameManager::enemyLeftGame() {
    if (playing) {
        win = true;
        finishGame = true;
        playing = false;
    }
    enemyLeft = true;
}

// Unlike enemyLeftGame, this marks the game finished even when none is running, and leaves the win
// flag untouched.
void GameManager::networkDisconnect() {
    finishGame = true;
    enemyLeft = true;
    playing = false;
}

// Clamps to 1-37 columns and 1-49 rows: 40 x 0 becomes 37 x 1, so cell (0, 0) is on every grid.
void GameManager::setRaceGrid(int columns, int rows) {
    raceColumns_ = columns < 1 ? 1 : (columns > kLargestGridColumns ? kLargestGridColumns : columns);
    raceRows_ = rows < 1 ? 1 : (rows > kLargestGridRows ? kLargestGridRows : rows);
}

void GameManager::resetRaceGrid() {
    raceColumns_ = kLargestGridColumns;
    raceRows_ = kLargestGridRows;
}

// Only an answer resets the count; sendPing clears just the flag, so silence adds up over several
// probes.
void GameManager::receivePing() {
    receivedPing = true;
    latencyTime = 0;
}

// Stops at INT_MAX because signed overflow is undefined.
void GameManager::increaseLatenctTime() {
    if (latencyTime < INT_MAX) ++latencyTime;
}

void GameManager::setLanguage(const char* text) {
    cutTextInto(language, text);
}
void GameManager::setMyCountry(const char* text) {
    cutTextInto(myCountry, text);
}
void GameManager::setVersionName(const char* text) {
    cutTextInto(versionName, text);
}

void GameManager::setUpdateStrong(const char* package) {
    updateStrong = true;
    cutTextInto(pidStrong, package);
}

void GameManager::setUpdateChoice(const char* package) {
    updateChoice = true;
    cutTextInto(pidChoice, package);
}

// The package names stay in their buffers; isUpdate looks at the two flags alone.
void GameManager::setUpdateNone() {
    updateStrong = false;
    updateChoice = false;
    updateType = 0;
}
