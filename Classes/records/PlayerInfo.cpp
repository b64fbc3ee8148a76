// Sections: storage; stages and grades; time attack; races; items, attendance, start counter,
//  switches; achievements.

#include "records/PlayerInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"
#include "records/GameManager.h"
#include "records/HostLink.h"
#include "records/JNIType.h"

namespace {

using Counter = PlayerInfo::AchievementCounter;

// One row of the table below. The row's position is the achievement's index, shared with
// achieved[] and completed[], so moving a row would pair its key and code with another row's flags
// in memory.
struct Achievement {
    const char* key;
    int code;
    Counter counter;
    int threshold;  // the count that reaches it
};

// Index, store key of the `achieved` flag (the `completed` flag adds
// "_complete"), bridge code, and what is counted to reach each achievement.
// The 1000-wins achievement (index 21) is never raised here: its count goes
// to the host after every won race until the host confirms it.
const Achievement kAchievements[PlayerInfo::kAchievementCount] = {
    {"achi_1stage", JNIType::ACHI_1STAGE, Counter::StagesCleared, 1},
    {"achi_3stage", JNIType::ACHI_3STAGE, Counter::StagesCleared, 3},
    {"achi_5stage", JNIType::ACHI_5STAGE, Counter::StagesCleared, 5},
    {"achi_10stage", JNIType::ACHI_10STAGE, Counter::StagesCleared, 10},
    {"achi_30stage", JNIType::ACHI_30STAGE, Counter::StagesCleared, 30},
    {"achi_50stage", JNIType::ACHI_50STAGE, Counter::StagesCleared, 50},
    {"achi_100stage", JNIType::ACHI_100STAGE, Counter::StagesCleared, 100},
    {"achi_300stage", JNIType::ACHI_300STAGE, Counter::StagesCleared, 300},
    {"achi_500stage", JNIType::ACHI_500STAGE, Counter::StagesCleared, 500},
    {"achi_1000stage", JNIType::ACHI_1000STAGE, Counter::StagesCleared, 1000},
    {"achi_10star", JNIType::ACHI_10STAR, Counter::Stars, 10},
    {"achi_100star", JNIType::ACHI_100STAR, Counter::Stars, 100},
    {"achi_300star", JNIType::ACHI_300STAR, Counter::Stars, 300},
    {"achi_500star", JNIType::ACHI_500STAR, Counter::Stars, 500},
    {"achi_1000star", JNIType::ACHI_1000STAR, Counter::Stars, 1000},
    {"achi_2000star", JNIType::ACHI_2000STAR, Counter::Stars, 2000},
    {"achi_3000star", JNIType::ACHI_3000STAR, Counter::Stars, 3000},
    {"achi_1win", JNIType::ACHI_1WIN, Counter::RaceWins, 1},
    {"achi_3win", JNIType::ACHI_3WIN, Counter::RaceWins, 3},
    {"achi_10win", JNIType::ACHI_10WIN, Counter::RaceWins, 10},
    {"achi_100win", JNIType::ACHI_100WIN, Counter::RaceWins, 100},
    {"achi_1000win", JNIType::ACHI_1000WIN, Counter::RaceWinsByHost, 1000},
    {"achi_dark_2stage", JNIType::ACHI_DARK_2STAGE, Counter::DarkStagesCleared, 2},
    {"achi_dark_100stage", JNIType::ACHI_DARK_100STAGE, Counter::DarkStagesCleared, 100},
    {"achi_dark_300stage", JNIType::ACHI_DARK_300STAGE, Counter::DarkStagesCleared, 300},
    {"achi_dark_perfect1", JNIType::ACHI_DARK_PERFECT1, Counter::DarkPerfectClears, 1},
    {"achi_dark_perfect100", JNIType::ACHI_DARK_PERFECT100, Counter::DarkPerfectClears, 100},
    {"achi_dark_perfect300", JNIType::ACHI_DARK_PERFECT300, Counter::DarkPerfectClears, 300},
};

// Precondition: the index is within the table, as no check is made here. Index 0 gives
// "achi_1stage_complete". Changing the suffix would orphan confirmations already stored.
std::string completeKey(int index) {
    return std::string(kAchievements[index].key) + "_complete";
}

// Byte of "leveldata.dat" that holds the grade of a stage: the stage number
// itself, except stage 1000, which takes byte 0 (no stage owns it). -1 for a
// number that is no stage.
int gradeIndex(int stage) {
    // Stages 1 to 999 use their own number when there are 1000 stages; the last one would fall one
    // past the end, hence the next line.
    if (stage >= 1 && stage < kStageCount) return stage;
    if (stage == kStageCount) return 0;
    return -1;
}

bool validDarkStage(int stage) {
    return stage >= 1 && stage <= kDarkStageCount;
}

// Used for sums made in long long, where the addition itself cannot overflow; the result is pinned
// to the nearest int limit instead of wrapping.
int saturate(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Seconds to whole milliseconds, truncated toward zero (and kept in range).
int bestTimeMillis(float seconds) {
    // Works in double because a float cannot hold INT_MAX exactly. 75.5 seconds gives 75500, and
    // 12.3456 gives 12345.
    double ms = static_cast<double>(seconds) * 1000.0;
    // The limit is tested before the cast, since converting an out-of-range double to int is
    // undefined. 3,000,000 seconds would be 3,000,000,000 ms and becomes INT_MAX.
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

// A best time is a positive, finite number of seconds; anything else (a damaged
// or edited store) means no best yet.
bool isBestTime(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f;
}

}  // namespace

// Created on first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
PlayerInfo* PlayerInfo::Instance() {
    static PlayerInfo* instance = new PlayerInfo();
    return instance;
}

// Sets the defaults only and reads nothing from disk; stored records appear after load().
PlayerInfo::PlayerInfo() {
    resetToInitialValues();
}

// Changes memory only: stored values stay as they are until a save. The scalar defaults match the
// fallbacks that load() passes for missing keys, so a first start and a reset agree.
void PlayerInfo::resetToInitialValues() {
    sound = true;
    showedReviewPopup = false;
    useDarkMode = false;
    clearLevel = 0;
    clearLevelDarkMode = 0;
    std::memset(clearGrade, 0, sizeof clearGrade);
    std::memset(darkModeBestPoint, 0, sizeof darkModeBestPoint);
    std::memset(darkModePerfect, 0, sizeof darkModePerfect);
    bestTimeAttackTime = 0.0f;
    newRecord = false;
    perfect = false;
    winCount = 0;
    loseCount = 0;
    gplusLogin = false;
    facebookLogin = false;
    for (int i = 0; i < kAchievementCount; ++i) achieved[i] = completed[i] = false;
    searchItem = 1;
    // -1 lies below every day of the year, so a new player's first attendance check succeeds, even
    // on day 0.
    lastAttendanceDay = -1;
    lastAttendanceYear_ = -1;
    appStartCounter = 0;
}

const char* PlayerInfo::achievementKey(int index) {
    return index >= 0 && index < kAchievementCount ? kAchievements[index].key : "";
}

int PlayerInfo::achievementCode(int index) {
    return index >= 0 && index < kAchievementCount ? kAchievements[index].code : -1;
}

// achieved means the count was reached on this device; completed means the host confirmed it. An
// index outside the table answers false for both.
bool PlayerInfo::isAchieved(int index) const {
    return index >= 0 && index < kAchievementCount && achieved[index];
}
bool PlayerInfo::isCompleted(int index) const {
    return index >= 0 && index < kAchievementCount && completed[index];
}

std::string PlayerInfo::pathOf(const char* file) {
    return engine::FileUtils::getInstance()->writableFile(file);
}

// ---- storage -------------------------------------------------------------

void PlayerInfo::load() {
    // Every key here has its counterpart in save(), and the spelling must match exactly, including
    // the odd capitals of "clearLeveldarkmode"; a mismatch would silently yield the default.
    engine::UserDefault* ud = engine::UserDefault::getInstance();
    bestTimeAttackTime = ud->getFloatForKey("bestTimeAttackTime", 0.0f);
    // Also catches NaN and infinity, which would otherwise upset the comparison in
    // setBestTimeAttackTime().
    if (!isBestTime(bestTimeAttackTime)) bestTimeAttackTime = 0.0f;
    // An edited or damaged record may hold any number: a clear level is read
    // as the nearest one a player can have (0 to the number of stages).
    clearLevel = std::clamp(ud->getIntegerForKey("clearLevel", 0), 0, kStageCount);
    clearLevelDarkMode = std::clamp(ud->getIntegerForKey("clearLeveldarkmode", 0), 0, kDarkStageCount);
    winCount = ud->getIntegerForKey("winCount", 0);
    loseCount = ud->getIntegerForKey("loseCount", 0);
    searchItem = ud->getIntegerForKey("searchItem", 1);
    lastAttendanceDay = ud->getIntegerForKey("attendance", -1);
    lastAttendanceYear_ = ud->getIntegerForKey("attendanceYear", -1);
    showedReviewPopup = ud->getBoolForKey("showReviewPopup", false);
    sound = ud->getBoolForKey("sound", true);
    useDarkMode = ud->getBoolForKey("useDarkMode", false);
    appStartCounter = ud->getIntegerForKey("appStartCounter", 0);
    for (int i = 0; i < kAchievementCount; ++i) achieved[i] = ud->getBoolForKey(kAchievements[i].key, false);
    for (int i = 0; i < kAchievementCount; ++i) completed[i] = ud->getBoolForKey(completeKey(i), false);
    // Grades, dark points and perfect marks live in files of their own, outside the key-value
    // store, and are written by saveLevelData() and saveDarkmodeData() rather than by save().
    loadLevelData();
    loadDarkmodeData();
}

// Writes all scalar records and flags each time, whichever one changed. A setter therefore has to
// finish its changes before calling it.
void PlayerInfo::save() {
    engine::UserDefault* ud = engine::UserDefault::getInstance();
    ud->setFloatForKey("bestTimeAttackTime", bestTimeAttackTime);
    ud->setIntegerForKey("clearLevel", clearLevel);
    ud->setIntegerForKey("clearLeveldarkmode", clearLevelDarkMode);
    ud->setIntegerForKey("winCount", winCount);
    ud->setIntegerForKey("loseCount", loseCount);
    ud->setIntegerForKey("searchItem", searchItem);
    ud->setIntegerForKey("attendance", lastAttendanceDay);
    ud->setIntegerForKey("attendanceYear", lastAttendanceYear_);
    ud->setBoolForKey("showReviewPopup", showedReviewPopup);
    ud->setBoolForKey("sound", sound);
    ud->setBoolForKey("useDarkMode", useDarkMode);
    ud->setIntegerForKey("appStartCounter", appStartCounter);
    for (int i = 0; i < kAchievementCount; ++i) ud->setBoolForKey(kAchievements[i].key, achieved[i]);
    for (int i = 0; i < kAchievementCount; ++i) ud->setBoolForKey(completeKey(i), completed[i]);
    ud->flush();  // written by the save writer, which logs a failure
}

void PlayerInfo::loadLevelData() {
    std::vector<uint8_t> data;
    // With no readable file the grades in memory stay as they are, which after construction means
    // all zero.
    if (!engine::readWholeFile(pathOf(levelDataFile()), data)) return;
    // Copies no more than both sides hold: a shorter file fills the front and leaves the remaining
    // grades untouched, a longer one has its tail ignored.
    size_t n = data.size() < sizeof clearGrade ? data.size() : sizeof clearGrade;
    if (n > 0) std::memcpy(clearGrade, data.data(), n);
}

void PlayerInfo::saveLevelData() {
    engine::saveFileAtomic(pathOf(levelDataFile()), clearGrade, sizeof clearGrade);
}

void PlayerInfo::loadDarkmodeData() {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(pathOf(darkModeDataFile()), data)) return;
    // Integer division drops a trailing partial value: a file of 10 bytes yields 2 points and its
    // last 2 bytes are ignored.
    size_t ints = data.size() / 4;
    if (ints > static_cast<size_t>(kDarkStageCount)) ints = kDarkStageCount;
    for (size_t i = 0; i < ints; ++i) {
        const uint8_t* p = &data[4 * i];
        // Builds the value from little-endian bytes, independent of the processor's own order.
        // Bytes D2 04 00 00 give 210 + 4 * 256 = 1234. The casts to uint32_t keep the shift by 24
        // out of the sign bit of an int.
        uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        int32_t s;
        // Copies the bit pattern, so a negative value written by saveDarkmodeData() returns
        // unchanged.
        std::memcpy(&s, &v, sizeof s);
        darkModeBestPoint[i] = s;
    }
    if (!engine::readWholeFile(pathOf(darkModePerfectFile()), data)) return;
    size_t n = data.size() < sizeof darkModePerfect ? data.size() : sizeof darkModePerfect;
    if (n > 0) std::memcpy(darkModePerfect, data.data(), n);
}

void PlayerInfo::saveDarkmodeData() {
    // Four bytes per stage, lowest byte first, the exact reverse of loadDarkmodeData(). Entry 0
    // belongs to dark stage 1.
    uint8_t bytes[4 * kDarkStageCount];
    for (int i = 0; i < kDarkStageCount; ++i) {
        uint32_t v;
        std::memcpy(&v, &darkModeBestPoint[i], sizeof v);
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    // Points and perfect marks go out as two separate files, so a change to either rewrites both.
    engine::saveFileAtomic(pathOf(darkModeDataFile()), bytes, sizeof bytes);
    engine::saveFileAtomic(pathOf(darkModePerfectFile()), darkModePerfect, sizeof darkModePerfect);
}

// ---- stages and grades ---------------------------------------------------

void PlayerInfo::raiseReached(AchievementCounter counter, int value) {
    // The host decides this one from the win count it receives, so a local count must not raise
    // it.
    if (counter == AchievementCounter::RaceWinsByHost) return;
    // Raises every threshold at or below the value, not just the newest: 30 cleared stages raise
    // the rows for 1, 3, 5, 10 and 30. Flags are never lowered, and nothing is saved or sent here;
    // the callers save afterwards and sendAllAchievement() does the sending.
    for (int i = 0; i < kAchievementCount; ++i)
        if (kAchievements[i].counter == counter && value >= kAchievements[i].threshold) achieved[i] = true;
}

void PlayerInfo::setClearLevel(int stage) {
    stage = std::min(stage, kStageCount);
    // The clear level only rises. Replaying stage 12 at level 40 ends here, without a write.
    if (stage <= clearLevel) return;
    clearLevel = stage;
    raiseReached(AchievementCounter::StagesCleared, clearLevel);
    save();
}

void PlayerInfo::setClearGrade(int stage, unsigned char grade) {
    int i = gradeIndex(stage);
    // Only a better grade is kept; an equal one causes no file write.
    if (i < 0 || clearGrade[i] >= grade) return;
    clearGrade[i] = grade;
    saveLevelData();
    // The total is taken after the new grade is stored, so the stars just won count toward the
    // thresholds. The raised flags are in the key-value store, hence the save() besides
    // saveLevelData().
    raiseReached(AchievementCounter::Stars, getTotalStar());
    save();
}

int PlayerInfo::getClearGrade(int stage) const {
    int i = gradeIndex(stage);
    return i < 0 ? 0 : clearGrade[i];
}

int PlayerInfo::getTotalStar() const {
    int total = 0;
    // Order does not matter to the sum, so the last stage's place in byte 0 needs no special case.
    for (unsigned char g : clearGrade) total += g;
    return total;
}

// Dark stages keep their own level, apart from setClearLevel(), and raise their own set of
// achievements.
void PlayerInfo::setClearLevelDarkMode(int stage) {
    stage = std::min(stage, kDarkStageCount);
    if (stage <= clearLevelDarkMode) return;
    clearLevelDarkMode = stage;
    raiseReached(AchievementCounter::DarkStagesCleared, clearLevelDarkMode);
    save();
}

void PlayerInfo::setDarkModePoint(int stage, int points) {
    if (!validDarkStage(stage)) return;
    if (points < 0) points = 0;
    // Stage numbers start at 1 and the array at 0. With a best of 120, scoring 120 changes
    // nothing, while 150 replaces it and counts as a new record.
    if (darkModeBestPoint[stage - 1] >= points) return;
    darkModeBestPoint[stage - 1] = points;
    newRecord = true;
    saveDarkmodeData();
    // The leaderboard gets the sum over all dark stages, not this stage's points, so the new best
    // has to be stored first.
    hostLink()->cpp2javaInteger(JNIType::LEADERBOARD_DARK_MODE, getTotalDarkModePoint());
}

int PlayerInfo::getDarkModeBestPoint(int stage) const {
    return validDarkStage(stage) ? darkModeBestPoint[stage - 1] : 0;
}

int PlayerInfo::getTotalDarkModePoint() const {
    long long total = 0;
    for (int32_t p : darkModeBestPoint) total += p;
    return saturate(total);
}

void PlayerInfo::setDarkModePerfectClear(int stage) {
    if (!validDarkStage(stage)) return;
    // A mark rather than a counter: clearing the same stage perfectly again leaves the total
    // unchanged.
    darkModePerfect[stage - 1] = 1;
    saveDarkmodeData();
    raiseReached(AchievementCounter::DarkPerfectClears, getTotalPerfectCount());
    save();
}

int PlayerInfo::getDarkModePerfectClear(int stage) const {
    return validDarkStage(stage) ? darkModePerfect[stage - 1] : 0;
}

int PlayerInfo::getTotalPerfectCount() const {
    int count = 0;
    for (unsigned char p : darkModePerfect) count += p != 0;
    return count;
}

// ---- time attack ---------------------------------------------------------

void PlayerInfo::setBestTimeAttackTime(float seconds) {
    // Without a valid best the first time is taken whatever its length, since the empty value 0
    // would otherwise beat every real time. An equal time is no new record.
    if (!isBestTime(bestTimeAttackTime) || bestTimeAttackTime > seconds) {
        bestTimeAttackTime = seconds;
        newRecord = true;
        save();
    }
    // Sent even when this run did not improve the best, which gives the host another chance to
    // receive it.
    if (isBestTime(bestTimeAttackTime))
        hostLink()->cpp2javaInteger(JNIType::LEADERBOARD_TIME_ATTACK, bestTimeMillis(bestTimeAttackTime));
}

// ---- races ---------------------------------------------------------------

void PlayerInfo::win() {
    // Counted first, because the host message, the thresholds and the cloud record below all use
    // the new total. The count stops at INT_MAX instead of overflowing.
    if (winCount < INT_MAX) ++winCount;
    GameManager::Instance()->enemyLose();
    // This achievement travels with the running count, not as a bare code, and stops being sent
    // once achievementComplete() has marked it.
    if (!completed[kWinCountAchievement]) hostLink()->cpp2javaInteger(JNIType::ACHI_1000WIN, winCount);
    raiseReached(AchievementCounter::RaceWins, winCount);
    save();
    hostLink()->cpp2javaInteger2(JNIType::CLOUD_SAVE_RECORD, winCount, loseCount);
}

// Mirrors win() for the other outcome, but no achievement counts losses, so only the store and the
// cloud record are updated.
void PlayerInfo::lose() {
    GameManager::Instance()->enemyWin();
    if (loseCount < INT_MAX) ++loseCount;
    save();
    hostLink()->cpp2javaInteger2(JNIType::CLOUD_SAVE_RECORD, winCount, loseCount);
}

// Takes the larger value of each count on its own: 7 wins and 4 losses here with 5 and 9 from the
// cloud become 7 and 9. An older cloud record therefore cannot lower a count.
void PlayerInfo::loadCloud(int wins, int losses) {
    if (wins > winCount) winCount = wins;
    if (losses > loseCount) loseCount = losses;
    save();
}

// ---- items, attendance, start counter, switches --------------------------

void PlayerInfo::setSearchItem(int delta) {
    // The argument is a change, not a new amount. Adding in long long keeps an extreme stored
    // value from overflowing.
    long long v = static_cast<long long>(searchItem) + delta;
    // At most 3 items are held: a player with 3 who earns another still has 3.
    if (v > 3) v = 3;
    searchItem = saturate(v);
    save();
}

void PlayerInfo::attendance(int dayOfYear) {
    lastAttendanceDay = dayOfYear;
    // The year is stored with the day so that day 0 of a new year is recognised as later than day
    // 364 of the old one.
    lastAttendanceYear_ = engine::clock().today().year;
    // Grants the reward and also saves the day and year set above, so those must be assigned
    // before this call.
    setSearchItem(+1);
}

bool PlayerInfo::isAttendanceDue() const {
    engine::LocalDate today = engine::clock().today();
    if (lastAttendanceYear_ < 0) {
        // A record from before the year was kept: the day of the year alone.
        return today.yearDay > lastAttendanceDay || (today.yearDay == 0 && lastAttendanceDay != 0);
    }
    // Different years decide alone: last visit in 2023 on day 364 and today 2024 on day 0 is due.
    // A clock set back to an earlier year gives no reward.
    if (today.year != lastAttendanceYear_) return today.year > lastAttendanceYear_;
    return today.yearDay > lastAttendanceDay;
}

// Records the visit as soon as it is found due, so a second call on the same day returns false and
// grants nothing more.
bool PlayerInfo::checkAttendance() {
    if (!isAttendanceDue()) return false;
    attendance(engine::clock().today().yearDay);
    return true;
}

void PlayerInfo::appStart() {
    if (appStartCounter < INT_MAX) ++appStartCounter;
    save();
}

void PlayerInfo::setSound(bool on) {
    sound = on;
    save();
}

void PlayerInfo::setUseDarkMode(bool on) {
    useDarkMode = on;
    save();
}

bool PlayerInfo::isUseDarkMode() const {
    if (winCount < 50) return false;
    // Reseeds the shared generator on each call that gets past the win check, even if the switch
    // turns out to be off.
    engine::seedRandomFromClock();
    long r = engine::random48().next();
    // Needs the player's switch and a lucky draw: remainders 0 to 631 pass and 632 to 999 do not,
    // about 63 percent. Each call draws anew, so the answer can differ from one call to the next.
    return useDarkMode && r % 1000 <= 631;
}

// ---- achievements --------------------------------------------------------

void PlayerInfo::sendAllAchievement() {
    for (int i = 0; i < kAchievementCount; ++i) {
        // Its message needs the win count, which win() sends; the bare code used below would not
        // carry it.
        if (i == kWinCountAchievement) continue;
        // Reached but unconfirmed achievements are sent again on every call, so one lost while no
        // link was installed is made up for later.
        if (achieved[i] && !completed[i])
            hostLink()->cpp2java(static_cast<JNIType::Type>(kAchievements[i].code));
    }
    if (isBestTime(bestTimeAttackTime))
        hostLink()->cpp2javaInteger(JNIType::LEADERBOARD_TIME_ATTACK, bestTimeMillis(bestTimeAttackTime));
}

// Called with the host's code, not a table index. A code that matches no row marks nothing. Once
// marked, an achievement is left out of later sends, and the save keeps that across restarts.
void PlayerInfo::achievementComplete(int code) {
    for (int i = 0; i < kAchievementCount; ++i)
        if (kAchievements[i].code == code) completed[i] = true;
    save();
}
