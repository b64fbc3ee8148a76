// The rules of a play without a scene: thresholds and grades of every level
// class, the stage clock's seconds, the time-attack display, the result
// overlay after a finish and what a finish records.
#include <gtest/gtest.h>

#include <limits>

#include "maze/LevelTable.h"
#include "play/PlayRules.h"

namespace {

// One row per level class with the thresholds worked out from the table's
// decimals (limit x ratio as written), and the grade one second before, on
// and one second after each threshold second.
struct ClassRow {
    int level;  // a level of the class
    int limit;
    int threeStarSecond, twoStarSecond, alarmSecond;
    int gradeAroundThree[3];  // at threeStarSecond - 1, +0, +1
    int gradeAroundTwo[3];    // at twoStarSecond - 1, +0, +1
};

const ClassRow kClasses[] = {
    // 80 x 0.24 = 19.2, 80 x 0.5 = 40, 80 x 0.88 = 70.4
    {5, 80, 19, 40, 70, {2, 2, 1}, {1, 0, 0}},
    // 80 x 0.21 = 16.8
    {30, 80, 16, 40, 70, {2, 2, 1}, {1, 0, 0}},
    // 80 x 0.25 = 20
    {31, 80, 20, 40, 70, {2, 1, 1}, {1, 0, 0}},
    // 96 x 0.22 = 21.12, 96 x 0.5 = 48, 96 x 0.88 = 84.48
    {70, 96, 21, 48, 84, {2, 2, 1}, {1, 0, 0}},
    // 104 x 0.24 = 24.96, 104 x 0.5 = 52, 104 x 0.88 = 91.52
    {100, 104, 24, 52, 91, {2, 2, 1}, {1, 0, 0}},
    // 120 x 0.3 = 36, 120 x 0.6 = 72, 120 x 0.88 = 105.6
    {150, 120, 36, 72, 105, {2, 1, 1}, {1, 0, 0}},
    // 150 x 0.48 = 72, 150 x 0.6 = 90, 150 x 0.88 = 132
    {300, 150, 72, 90, 132, {2, 1, 1}, {1, 0, 0}},
    // 180 x 0.78 = 140.4, 180 x 0.88 = 158.4 (alarm and two-star marker together)
    {501, 180, 140, 158, 158, {2, 2, 1}, {1, 1, 0}},
};

TEST(PlayRules, ThresholdSecondsOfEveryLevelClass) {
    for (const ClassRow& row : kClasses) {
        const PlayState s = play_rules::newPlay(GameMode::STAGE, false, row.level, 1);
        ASSERT_EQ(s.timeLimit, row.limit) << row.level;
        EXPECT_EQ(play_rules::thresholdSecond(s.timeLimit, s.threeStarRatio), row.threeStarSecond)
            << row.level;
        EXPECT_EQ(play_rules::thresholdSecond(s.timeLimit, s.twoStarRatio), row.twoStarSecond) << row.level;
        EXPECT_EQ(play_rules::thresholdSecond(s.timeLimit, play_rules::kAlarmRatio), row.alarmSecond)
            << row.level;
    }
}

TEST(PlayRules, GradesAroundTheThresholdsOfEveryLevelClass) {
    for (const ClassRow& row : kClasses) {
        const LevelInfo& info = level_table::forLevel(row.level);
        for (int k = 0; k < 3; ++k) {
            const int atThree = row.threeStarSecond - 1 + k;
            const int atTwo = row.twoStarSecond - 1 + k;
            EXPECT_EQ(play_rules::stageGrade(atThree, info.timeLimit, info.threeStarRatio, info.twoStarRatio),
                      row.gradeAroundThree[k])
                << "level " << row.level << " at " << atThree << " s";
            EXPECT_EQ(play_rules::stageGrade(atTwo, info.timeLimit, info.threeStarRatio, info.twoStarRatio),
                      row.gradeAroundTwo[k])
                << "level " << row.level << " at " << atTwo << " s";
        }
    }
}

// The clock run second by second: each event falls on its second only, and the
// grade of a clear on the second of a marker agrees with the marker.
TEST(PlayRules, StageClockEventsFallOnTheirSeconds) {
    for (const ClassRow& row : kClasses) {
        PlayState s = play_rules::newPlay(GameMode::STAGE, false, row.level, 1);
        int alarms = 0, threeLost = 0, twoLost = 0, over = 0;
        for (int second = 1; second <= row.limit; ++second) {
            const play_rules::StageClockTick tick = play_rules::tickStageClock(s);
            ASSERT_EQ(s.elapsedSeconds, second);
            EXPECT_EQ(tick.alarm, second == row.alarmSecond) << row.level << " at " << second;
            EXPECT_EQ(tick.threeStarsLost, second == row.threeStarSecond) << row.level << " at " << second;
            EXPECT_EQ(tick.twoStarsLost, second == row.twoStarSecond) << row.level << " at " << second;
            EXPECT_EQ(tick.timeOver, second == row.limit) << row.level << " at " << second;
            alarms += tick.alarm;
            threeLost += tick.threeStarsLost;
            twoLost += tick.twoStarsLost;
            over += tick.timeOver;
            if (tick.threeStarsLost) {
                EXPECT_EQ(play_rules::stageGrade(s), row.gradeAroundThree[1]) << row.level;
            }
        }
        EXPECT_EQ(alarms + threeLost + twoLost + over, 4) << row.level;
    }
}

TEST(PlayRules, TimeAttackClockReading) {
    struct Row {
        float seconds;
        const char* whole;
        const char* fraction;
    };
    const Row rows[] = {
        {0.0f, "00:00", ".00"},
        {0.5f, "00:00", ".50"},
        {59.75f, "00:59", ".75"},
        {60.0f, "01:00", ".00"},
        {61.25f, "01:01", ".25"},
        {3599.5f, "59:59", ".50"},
        {3600.0f, "60:00", ".00"},
        // Out of range: never converted unchecked.
        {6000.0f, "99:59", ".99"},
        {1e30f, "99:59", ".99"},
        {-1.0f, "00:00", ".00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00", ".00"},
    };
    for (const Row& r : rows) {
        const play_rules::ClockReading reading = play_rules::readClock(r.seconds);
        EXPECT_EQ(play_rules::clockWhole(reading), r.whole) << r.seconds;
        EXPECT_EQ(play_rules::clockFraction(reading), r.fraction) << r.seconds;
    }
    PlayState s = play_rules::newPlay(GameMode::TIME_ATTACK, false, 600, 1);
    for (int i = 0; i < 4; ++i) play_rules::tickTimeAttack(s, 0.25f);
    EXPECT_FLOAT_EQ(s.timeAttackTime, 1.0f);
}

TEST(PlayRules, ResultOverlayAfterTheFinish) {
    using R = play_rules::ResultOverlay;
    struct Row {
        int mode;
        bool race;
        int level, darkStage;
        bool adShown;
        R want;
    };
    const Row rows[] = {
        {GameMode::STAGE, false, 11, 1, false, R::ShowNow},
        {GameMode::STAGE, false, 10, 1, false, R::ShowAfterAd},
        {GameMode::STAGE, false, 1000, 1, false, R::ShowAfterAd},
        {GameMode::STAGE, false, 10, 1, true, R::Scheduled},
        // Dark mode counts its own stages, not the maze level.
        {GameMode::DARK, false, 20, 3, false, R::ShowNow},
        {GameMode::DARK, false, 12, 20, false, R::ShowAfterAd},
        {GameMode::DARK, false, 12, 20, true, R::Scheduled},
        {GameMode::TIME_ATTACK, false, 600, 1, false, R::ShowNow},
        // A race never shows the ad, whatever its level.
        {GameMode::STAGE, true, 100, 1, false, R::ShowNow},
        {GameMode::DARK, true, 100, 10, false, R::ShowNow},
    };
    for (const Row& r : rows) {
        PlayState s = play_rules::newPlay(r.mode, r.race, r.level, r.darkStage);
        s.fullAdShown = r.adShown;
        EXPECT_EQ(play_rules::resultOverlay(s), r.want)
            << "mode " << r.mode << " race " << r.race << " level " << r.level << " dark " << r.darkStage;
    }
}

TEST(PlayRules, FinishOutcomeOfEachMode) {
    using K = play_rules::FinishOutcome::Kind;
    PlayState stage = play_rules::newPlay(GameMode::STAGE, false, 150, 1);
    stage.elapsedSeconds = 36;
    play_rules::FinishOutcome o = play_rules::finishOutcome(stage, true, 99, 99);
    EXPECT_EQ(o.kind, K::Stage);
    EXPECT_EQ(o.clearedLevel, 150);
    EXPECT_EQ(o.clearGrade, 1);
    EXPECT_EQ(o.clearTime, 36);

    // Time over: lost, nothing cleared, the clear time is the limit.
    stage.elapsedSeconds = stage.timeLimit;
    o = play_rules::finishOutcome(stage, false, 99, 99);
    EXPECT_EQ(o.kind, K::Stage);
    EXPECT_FALSE(o.won);
    EXPECT_EQ(o.clearedLevel, 0);
    EXPECT_EQ(o.clearGrade, -1);
    EXPECT_EQ(o.clearTime, 120);

    PlayState attack = play_rules::newPlay(GameMode::TIME_ATTACK, false, 777, 1);
    attack.timeAttackTime = 83.25f;
    o = play_rules::finishOutcome(attack, true, 99, 99);
    EXPECT_EQ(o.kind, K::TimeAttack);
    EXPECT_FLOAT_EQ(o.timeAttackTime, 83.25f);
    EXPECT_EQ(o.clearedLevel, 0);

    // A race records nothing itself, in either mode.
    for (int mode : {int(GameMode::STAGE), int(GameMode::DARK)}) {
        const PlayState race = play_rules::newPlay(mode, true, 120, 1);
        o = play_rules::finishOutcome(race, true, 99, 99);
        EXPECT_EQ(o.kind, K::Race) << mode;
        EXPECT_EQ(o.clearedLevel, 0) << mode;
        EXPECT_EQ(o.clearedDarkStage, 0) << mode;
    }

    // A lost dark play records nothing.
    const PlayState dark = play_rules::newPlay(GameMode::DARK, false, 12, 1);
    o = play_rules::finishOutcome(dark, false, 12, 20);
    EXPECT_EQ(o.kind, K::DarkMode);
    EXPECT_EQ(o.clearedDarkStage, 0);
    EXPECT_EQ(o.clearedLevel, 0);
}

// A won dark play: the count below the fewest moves is raised to them, the
// flash and the torches left add their points, a perfect clear needs all three.
TEST(PlayRules, DarkPointsAndPerfectClears) {
    struct Row {
        int moves, minimum, limit, torches;
        bool flash;
        int recordedMoves, points;
        bool perfect;
    };
    const Row rows[] = {
        {10, 12, 20, 0, true, 12, 20 - 12 + 100 + 90, true},  // fewer than the fewest: raised
        {12, 12, 20, 0, true, 12, 198, true},                 // exactly the fewest
        {13, 12, 20, 0, true, 13, 7 + 100 + 90, false},       // one more than the fewest
        {10, 12, 20, 1, true, 12, 8 + 100 + 60, false},       // one torch
        {12, 12, 20, 3, true, 12, 8 + 100 + 0, false},        // every torch
        {12, 12, 20, 0, false, 12, 8 + 0 + 90, false},        // the flash used
        {20, 12, 20, 2, false, 20, 0 + 0 + 30, false},        // the last move reached the goal
        {1, 1, 0, 0, true, 1, -1 + 100 + 90, true},           // no route: limit 0, fewest 1
    };
    for (const Row& r : rows) {
        PlayState s = play_rules::newPlay(GameMode::DARK, false, 12, 7);
        s.moveCount = r.moves;
        s.torchesUsed = r.torches;
        s.flashAvailable = r.flash;
        const play_rules::FinishOutcome o = play_rules::finishOutcome(s, true, r.minimum, r.limit);
        SCOPED_TRACE(testing::Message() << r.moves << "/" << r.limit << " min " << r.minimum << " torches "
                                        << r.torches << " flash " << r.flash);
        EXPECT_EQ(o.kind, play_rules::FinishOutcome::Kind::DarkMode);
        EXPECT_EQ(o.moveCount, r.recordedMoves);
        EXPECT_EQ(o.points, r.points);
        EXPECT_EQ(o.perfect, r.perfect);
        EXPECT_EQ(o.torchesUsed, r.torches);
        EXPECT_EQ(o.clearedDarkStage, 7);
    }
}

// The warning starts on the move that leaves exactly three; the budget ends
// the play when the count reaches the limit.
TEST(PlayRules, DarkMoveWarningAndEnd) {
    struct Row {
        int before, limit;
        bool warn, usedUp;
        const char* text;
    };
    const Row rows[] = {
        {15, 20, false, false, "16/20"}, {16, 20, true, false, "17/20"}, {17, 20, false, false, "18/20"},
        {18, 20, false, false, "19/20"}, {19, 20, false, true, "20/20"}, {7, 11, true, false, "8/11"},
        {2, 6, true, false, "3/6"},      {0, 0, false, true, "1/0"},     {0, 3, false, false, "1/3"},
    };
    for (const Row& r : rows) {
        PlayState s = play_rules::newPlay(GameMode::DARK, false, 12, 1);
        s.moveCount = r.before;
        EXPECT_EQ(play_rules::countMove(s, r.limit), r.warn) << r.text;
        EXPECT_EQ(play_rules::movesUsedUp(s, r.limit), r.usedUp) << r.text;
        EXPECT_EQ(play_rules::moveCounterText(s.moveCount, r.limit), r.text);
    }
}

// The darkness: 4 s to come, a fade-out before a fade-in, both end on their bound.
TEST(PlayRules, DarknessFades) {
    PlayState s = play_rules::newPlay(GameMode::DARK, false, 12, 1);
    play_rules::stepDarkness(s, 1.0f);
    EXPECT_EQ(s.darkAlpha, 0.0f);  // nothing fades before it is asked to
    play_rules::startDarkFadeIn(s);
    play_rules::stepDarkness(s, 1.0f);
    EXPECT_FLOAT_EQ(s.darkAlpha, 0.25f);
    play_rules::stepDarkness(s, 3.0f);
    EXPECT_FLOAT_EQ(s.darkAlpha, 1.0f);
    EXPECT_TRUE(s.darkFadeIn);  // exactly 1 is not above 1
    play_rules::stepDarkness(s, 0.01f);
    EXPECT_EQ(s.darkAlpha, 1.0f);
    EXPECT_FALSE(s.darkFadeIn);

    // The flash: the fade-in stops, the fade-out lights the maze at once.
    play_rules::startDarkFadeIn(s);
    play_rules::useFlash(s);
    EXPECT_FALSE(s.darkFadeIn);
    EXPECT_FALSE(s.flashAvailable);
    play_rules::startDarkFadeOut(s);
    EXPECT_EQ(s.darkAlpha, 0.0f);
    play_rules::startDarkFadeIn(s);  // both set: the fade-out goes first
    play_rules::stepDarkness(s, 0.5f);
    EXPECT_EQ(s.darkAlpha, 0.0f);
    EXPECT_FALSE(s.darkFadeOut);
    play_rules::stepDarkness(s, 2.0f);
    EXPECT_FLOAT_EQ(s.darkAlpha, 0.5f);
    s.darkFadeOut = true;  // the fade-out: 3 s from dark to lit
    play_rules::stepDarkness(s, 0.75f);
    EXPECT_FLOAT_EQ(s.darkAlpha, 0.25f);
}

// Which torch lights are drawn, and when a torch can be dragged and dropped.
TEST(PlayRules, TorchLightsAndDrops) {
    PlayState s = play_rules::newPlay(GameMode::DARK, false, 12, 1);
    for (int used = 0; used <= 3; ++used) {
        s.torchesUsed = used;
        for (int i = 0; i < 3; ++i) {
            const bool placed = i < used;
            // The placed ones, and the next one (waiting in the corner).
            EXPECT_EQ(play_rules::torchLightShown(s, i, placed), placed || i == used) << used << " " << i;
        }
        EXPECT_EQ(play_rules::torchAvailable(s), used <= 2) << used;
        EXPECT_EQ(play_rules::torchDropPlaced(s, false), used <= 2) << used;
        EXPECT_FALSE(play_rules::torchDropPlaced(s, true)) << used;
    }
    s.torchesUsed = 2;
    EXPECT_TRUE(play_rules::placeTorch(s));
    EXPECT_EQ(s.torchesUsed, 3);
    EXPECT_FALSE(play_rules::placeTorch(s));
    EXPECT_EQ(s.torchesUsed, 3);
    for (int stage : {0, 1, 3, 4, 600})
        EXPECT_EQ(play_rules::darkStageHasGuides(stage), stage >= 1 && stage <= 3);
}

}  // namespace

TEST(PlayRules, RaceDirectionForEveryMarkerRotation) {
    const struct {
        float degrees;
        int direction;
    } rows[] = {
        {0.0f, 1},    {270.0f, 2}, {-90.0f, 2}, {90.0f, 4},  {-270.0f, 4}, {180.0f, 3},
        {-180.0f, 3}, {360.0f, 1}, {45.0f, 1},  {269.9f, 1}, {630.0f, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(play_rules::directionForRotation(row.degrees), row.direction) << row.degrees;
}

TEST(PlayRules, RaceRotationForEveryDirectionCode) {
    const struct {
        int direction;
        bool known;
        float degrees;
    } rows[] = {
        {1, true, 0.0f}, {2, true, 270.0f}, {3, true, 180.0f}, {4, true, 90.0f},
        {0, false, 0},   {5, false, 0},     {-1, false, 0},    {1 << 30, false, 0},
    };
    for (const auto& row : rows) {
        float degrees = 123.0f;
        EXPECT_EQ(play_rules::rotationForDirection(row.direction, degrees), row.known) << row.direction;
        EXPECT_EQ(degrees, row.known ? row.degrees : 123.0f) << row.direction;
        // What the opponent draws is what the own marker sends.
        if (row.known) {
            EXPECT_EQ(play_rules::directionForRotation(degrees), row.direction);
        }
    }
}

TEST(PlayRules, PingCheckProbesCountsAndDropsAfterThirtySilentSeconds) {
    const struct {
        bool playing, answered;
        int latency;
        bool probe, count, gone;
    } rows[] = {
        {false, true, 0, false, false, false}, {false, false, 40, false, false, false},
        {true, true, 0, true, false, false},   {true, true, 29, true, false, false},
        {true, false, 0, false, true, false},  {true, false, 29, false, true, false},
        {true, false, 30, false, true, true},  {true, false, 1 << 30, false, true, true},
    };
    for (const auto& row : rows) {
        const play_rules::PingCheck check = play_rules::checkPing(row.playing, row.answered, row.latency);
        EXPECT_EQ(check.sendProbe, row.probe) << row.latency;
        EXPECT_EQ(check.countSilence, row.count) << row.latency;
        EXPECT_EQ(check.opponentGone, row.gone) << row.latency;
    }
}
