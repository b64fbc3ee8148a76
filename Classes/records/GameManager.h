#pragma once

#include <atomic>
#include <cstdint>

#include "records/GameMode.h"

// Number of numbered stages and of dark-mode stages.
constexpr int kStageCount = 1000;
constexpr int kDarkStageCount = 600;

// Maze level played by dark stage k (1-600) is DARK_MODE_LEVEL[k - 1].
extern const int32_t DARK_MODE_LEVEL[kDarkStageCount];

// The state of the current play and a few application-wide values, carried from
// scene to scene. It saves nothing itself; results go on to PlayerInfo.
// Texts are fixed NUL-terminated buffers; longer texts are cut (see TextCut.h).
class GameManager {
public:
    static GameManager* Instance();

    // Puts every member back to its initial value (a fresh start of the game).
    void resetToInitialValues();

    // Mode and level.
    void setGameMode(GameMode::Type mode) { gameMode = mode; }
    int getGameMode() const { return gameMode; }
    void setCurrentLevel(int level) { currentLevel = level; }
    int getCurrentLevel() const { return currentLevel; }
    void setCurrentLevelDarkMode(int stage) { currentLevelDarkMode = stage; }
    int getCUrrentLevelDarkMode() const { return currentLevelDarkMode; }
    void nextLevel();
    void makeRandomMapLevel();
    void setStartFinishPosition();
    void setStartStartPosition();
    bool getStartFinishPosition() const { return startFinishPosition; }

    // Result of a play.
    void setClearGrade(int grade);
    int getClearGrade() const { return clearGrade; }
    void setClearTime(int seconds) { clearTime = seconds; }
    int getClearTime() const { return clearTime; }
    void setTimeAttackClearTime(float seconds);
    float getTimeAttackClearTime() const { return timeAttackClearTime; }
    void setTorchItemCount(int count) { torchItemCount = count < 0 ? 0 : count; }
    int getTorchItemCount() const { return torchItemCount; }
    void setFlashItemUse() { flashItem = false; }
    bool hasFlashItem() const { return flashItem; }
    void setMoveCountLimit(int count) { moveCountLimit = count; }
    int getMoveCountLimit() const { return moveCountLimit; }

    // Play life cycle.
    void resetGame();
    void setFinishGame();
    bool isFinishGame() const { return finishGame; }
    void setWin() { win = true; }
    bool isWin() const { return win; }
    bool isPlaying() const { return playing; }
    void setNetWork(bool on) { netWork = on; }
    bool isNetWork() const { return netWork; }
    void pause_app();
    void resume_app() { pause = false; }
    bool isPause() const { return pause; }

    // Opponent of a race.
    void setEnemyName(const char* text);
    const char* getEnemyName() const { return enemyName; }
    void setEnemyCountry(const char* text);
    const char* getEnemyCountry() const { return enemyCountry; }
    void setEnemyWinCount(int n) { enemyWinCount = n; }
    void setEnemyLoseCount(int n) { enemyLoseCount = n; }
    int getEnemyWinCount() const { return enemyWinCount; }
    int getEnemyLoseCount() const { return enemyLoseCount; }
    void enemyWin();
    void enemyLose();
    void setEnemyPosition(int x, int y, int direction);
    int getEnemyX() const { return enemyX; }
    int getEnemyY() const { return enemyY; }
    int getEnemyV() const { return enemyV; }
    void setEnemyLeft(bool left) { enemyLeft = left; }
    bool isEnemyLeft() const { return enemyLeft; }
    void enemyLeftGame();
    void networkDisconnect();
    void setInvited(bool on) { invited = on; }
    bool isInvited() const { return invited; }
    void sendPing() { receivedPing = false; }
    void receivePing();
    void increaseLatenctTime();
    bool isReceivedPing() const { return receivedPing; }
    int getLatencyTime() const { return latencyTime; }
    // The grid of the race maze (set when a race play is built); a position the
    // host reports outside it is refused. Until then the largest grid, 37 x 49.
    void setRaceGrid(int columns, int rows);
    // Back to the largest grid: a new race starts, its maze is not built yet.
    void resetRaceGrid();
    bool isOnRaceGrid(int x, int y) const { return x >= 0 && x < raceColumns_ && y >= 0 && y < raceRows_; }

    // Application-wide values.
    void setLanguage(const char* text);
    const char* getLanguage() const { return language; }
    void setMyCountry(const char* text);
    const char* getMyCountry() const { return myCountry; }
    void setVersionName(const char* text);
    const char* getVersionName() const { return versionName; }
    void setUpdateStrong(const char* package);
    void setUpdateChoice(const char* package);
    bool isUpdate() const { return updateStrong || updateChoice; }
    const char* getPidStrong() const { return pidStrong; }
    const char* getPidChoice() const { return pidChoice; }
    void setUpdateType(int type) { updateType = type; }
    int getUpdateType() const { return updateType; }
    void setUpdateNone();
    void setGPlusTouchAble(bool on) { gPlusTouchAble = on; }
    bool isGPlusTouchAble() const { return gPlusTouchAble; }

private:
    GameManager();

    std::atomic<int32_t> currentLevel{1};  // read by the host from any thread
    int32_t currentLevelDarkMode;
    int32_t clearGrade;
    int32_t enemyX;
    int32_t enemyY;
    int32_t enemyV;
    int32_t enemyWinCount;
    int32_t enemyLoseCount;
    char enemyName[20];
    bool enemyLeft;
    bool pause;
    bool finishGame;
    bool netWork;
    bool win;
    bool playing;
    bool startFinishPosition;
    int32_t clearTime;
    float timeAttackClearTime;
    char myCountry[5];
    char enemyCountry[5];
    bool invited;
    int32_t latencyTime;
    bool receivedPing;
    char language[5];
    char versionName[10];
    bool flashItem;
    int32_t torchItemCount;
    int32_t moveCountLimit;
    int32_t updateType;
    bool updateStrong;
    bool updateChoice;
    char pidStrong[40];
    char pidChoice[40];
    GameMode::Type gameMode;
    bool gPlusTouchAble;
    int32_t raceColumns_;
    int32_t raceRows_;
};
