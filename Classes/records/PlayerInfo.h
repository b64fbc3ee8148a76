#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The player's record: progress, grades, dark-mode points, best time, race
// record, hint items, switches and achievement flags. Scalars live in the
// engine's key-value store, the three per-stage tables in "leveldata.dat",
// "darkmodedata.dat" and "darkmodeperfect.dat" in the writable directory.
// Every setter that changes stored state saves at once.
class PlayerInfo {
public:
    static constexpr int kAchievementCount = 28;
    // Index of the races-won achievement that is reported by count (code 51).
    static constexpr int kWinCountAchievement = 21;

    static PlayerInfo* Instance();

    // Puts every member back to its fresh-install value (no save).
    void resetToInitialValues();

    // Storage.
    void load();
    void save();
    void loadLevelData();
    void saveLevelData();
    void loadDarkmodeData();
    void saveDarkmodeData();

    // Stages and grades. Stage 1000 keeps its grade in byte 0 of "leveldata.dat",
    // the byte that belongs to no other stage.
    void setClearLevel(int stage);
    int getClearLevel() const { return clearLevel; }
    void setClearGrade(int stage, unsigned char grade);
    int getClearGrade(int stage) const;
    int getTotalStar() const;
    void setClearLevelDarkMode(int stage);
    int getClearLevelDarkMode() const { return clearLevelDarkMode; }
    void setDarkModePoint(int stage, int points);
    int getDarkModeBestPoint(int stage) const;
    int getTotalDarkModePoint() const;
    void setDarkModePerfectClear(int stage);
    int getDarkModePerfectClear(int stage) const;
    int getTotalPerfectCount() const;

    // Time attack.
    void setBestTimeAttackTime(float seconds);
    float getBestTimeAttackTime() const { return bestTimeAttackTime; }

    // Result flags of the play that just ended (not stored).
    void setNewRecord(bool on) { newRecord = on; }
    bool isNewRecord() const { return newRecord; }
    void setPerfect(bool on) { perfect = on; }
    bool isPerfect() const { return perfect; }

    // Two-player races.
    void win();
    void lose();
    int getWinCount() const { return winCount; }
    int getLoseCount() const { return loseCount; }
    void loadCloud(int wins, int losses);

    // Hint items.
    int getSearchItem() const { return searchItem; }
    void setSearchItem(int delta);

    // Daily attendance.
    int getLastAttendanceDay() const { return lastAttendanceDay; }
    int getLastAttendanceYear() const { return lastAttendanceYear_; }
    void attendance(int dayOfYear);
    // True when today's local date (engine::clock().today()) earns the daily gift.
    bool isAttendanceDue() const;
    // Grants the daily gift when it is due; true when it was granted.
    bool checkAttendance();

    // Start counter.
    void appStart();
    int appStartCount() const { return appStartCounter; }

    // Switches.
    void setSound(bool on);
    bool isSound() const { return sound; }
    void setUseDarkMode(bool on);
    bool isUseDarkMode() const;
    bool getUseDarkModeSetting() const { return useDarkMode; }
    bool isShowedReviewPopup() const { return showedReviewPopup; }
    void setGPlusLogInState(bool on) { gplusLogin = on; }
    bool isLoginGPlus() const { return gplusLogin; }
    void setFacebookLoginState(bool on) { facebookLogin = on; }
    bool isLoginFacebook() const { return facebookLogin; }

    // Achievements.
    void sendAllAchievement();
    void achievementComplete(int code);
    bool isAchieved(int index) const;
    bool isCompleted(int index) const;
    // What an achievement counts; the table gives each its count to reach.
    enum class AchievementCounter {
        StagesCleared,      // highest numbered stage cleared
        Stars,              // stars of all stages
        RaceWins,           // races won
        RaceWinsByHost,     // races won, reported by count; the host decides
        DarkStagesCleared,  // highest dark stage cleared
        DarkPerfectClears,  // dark stages cleared perfectly
    };
    // Store key and bridge code of achievement `index` (0-27).
    static const char* achievementKey(int index);
    static int achievementCode(int index);

    static const char* levelDataFile() { return "leveldata.dat"; }
    static const char* darkModeDataFile() { return "darkmodedata.dat"; }
    static const char* darkModePerfectFile() { return "darkmodeperfect.dat"; }

private:
    PlayerInfo();
    // Raises every achievement of `counter` whose count `value` has reached.
    void raiseReached(AchievementCounter counter, int value);
    static std::string pathOf(const char* file);

    bool sound;
    bool showedReviewPopup;
    bool useDarkMode;
    int32_t clearLevel;
    int32_t clearLevelDarkMode;
    unsigned char clearGrade[1000];
    int32_t darkModeBestPoint[600];
    unsigned char darkModePerfect[600];
    float bestTimeAttackTime;
    bool newRecord;
    bool perfect;
    // Read by the host from any thread.
    std::atomic<int32_t> winCount{0};
    std::atomic<int32_t> loseCount{0};
    bool gplusLogin;
    bool facebookLogin;
    bool achieved[kAchievementCount];
    bool completed[kAchievementCount];
    int32_t searchItem;
    int32_t lastAttendanceDay;
    // Year of lastAttendanceDay (key "attendanceYear"); -1 for a record written
    // before the year was kept.
    int32_t lastAttendanceYear_;
    int32_t appStartCounter;
};
