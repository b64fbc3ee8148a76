/*
 * Exercises the manager's state through gm: its initial values, the step from level to level, the
 * flags of a play from start to end, and the small setters for the opponent, updates and pings.
 * Results that travel further are followed to pi, which keeps the record, and to host, which
 * collects what is sent out. The table tests reuse one gm for their rows, so a row first sets what
 * it depends on. A play starts with resetGame(), which also clears what the play before left
 * behind.
 */
#include <cstring>

#include "RecordsFixture.h"

namespace {

using GameManagerTest = RecordsTest;

TEST_F(GameManagerTest, FreshObjectHasTheInitialValues) {
    EXPECT_EQ(gm->getCurrentLevel(), 1);
    EXPECT_EQ(gm->getCUrrentLevelDarkMode(), 1);
    EXPECT_EQ(gm->getGameMode(), GameMode::STAGE);
    EXPECT_STREQ(gm->getLanguage(), "kr");
    EXPECT_STREQ(gm->getMyCountry(), "none");
    EXPECT_STREQ(gm->getEnemyCountry(), "none");
    EXPECT_STREQ(gm->getEnemyName(), "OTHER");
    EXPECT_STREQ(gm->getVersionName(), "");
    EXPECT_TRUE(gm->hasFlashItem());
    EXPECT_TRUE(gm->isGPlusTouchAble());
    EXPECT_FALSE(gm->isPlaying());
    EXPECT_FALSE(gm->isFinishGame());
    EXPECT_FALSE(gm->isNetWork());
    EXPECT_FALSE(gm->isUpdate());
    EXPECT_EQ(gm->getUpdateType(), 0);
}

TEST_F(GameManagerTest, DarkModeLevelTable) {
    struct Case {
        int stage, level;
    };
    // The array index is the stage number minus one, so stage 21 is read at index 20. Many rows
    // sit on both sides of a break in the pattern: stage 20 gives 80 and stage 21 gives 102, stage
    // 300 gives 900 and stage 301 drops back to 501.
    const Case cases[] = {{1, 12},    {5, 20},    {6, 32},    {20, 80},   {21, 102},  {50, 160},
                          {51, 202},  {100, 300}, {101, 502}, {300, 900}, {301, 501}, {500, 899},
                          {501, 901}, {505, 909}, {506, 902}, {510, 910}, {511, 911}, {600, 1000}};
    for (const Case& c : cases) EXPECT_EQ(DARK_MODE_LEVEL[c.stage - 1], c.level) << "dark stage " << c.stage;
    // Every maze level appears at most once and lies in 1..1000.
    bool seen[1001] = {};
    for (int k = 0; k < kDarkStageCount; ++k) {
        // The range checks stop the test instead of only reporting, because the value is used as
        // an index into seen right after. seen has 1001 entries so that level 1000 is still a
        // valid index.
        ASSERT_GE(DARK_MODE_LEVEL[k], 1);
        ASSERT_LE(DARK_MODE_LEVEL[k], 1000);
        EXPECT_FALSE(seen[DARK_MODE_LEVEL[k]]) << "level " << DARK_MODE_LEVEL[k] << " twice";
        seen[DARK_MODE_LEVEL[k]] = true;
    }
}

TEST_F(GameManagerTest, NextLevelAdvancesAndClamps) {
    struct Case {
        GameMode::Type mode;
        int level, dark;
        int wantLevel, wantDark;
    };
    // STAGE and TIME_ATTACK add one to both numbers. DARK adds one to the dark stage and takes the
    // level from the table: 80/20 goes to stage 21 and so to level 102. The level stops at 1000
    // and the dark stage at 600, and results below 1 become 1. In DARK the old level has no
    // effect: 5/-40 ends at stage 1 with its level 12.
    const Case cases[] = {
        {GameMode::STAGE, 1, 1, 2, 2},           {GameMode::STAGE, 999, 599, 1000, 600},
        {GameMode::STAGE, 1000, 600, 1000, 600}, {GameMode::DARK, 1000, 600, 1000, 600},
        {GameMode::DARK, 80, 20, 102, 21},       {GameMode::DARK, 900, 300, 501, 301},
        {GameMode::TIME_ATTACK, 700, 5, 701, 6}, {GameMode::STAGE, 1500, 900, 1000, 600},
        {GameMode::STAGE, -7, -3, 1, 1},         {GameMode::STAGE, 0, 0, 1, 1},
        {GameMode::DARK, 5, 900, 1000, 600},     {GameMode::DARK, 5, -40, 12, 1},
    };
    for (const Case& c : cases) {
        gm->setGameMode(c.mode);
        gm->setCurrentLevel(c.level);
        gm->setCurrentLevelDarkMode(c.dark);
        gm->nextLevel();
        EXPECT_EQ(gm->getCurrentLevel(), c.wantLevel)
            << "mode " << c.mode << " from " << c.level << "/" << c.dark;
        EXPECT_EQ(gm->getCUrrentLevelDarkMode(), c.wantDark)
            << "mode " << c.mode << " from " << c.level << "/" << c.dark;
    }
}

// The flags of one play as the life-cycle table moves them.
struct Flags {
    // Once a play has started, playing and finish are opposites; on a fresh object both are false.
    bool playing, finish, win, enemyLeft, pause;
};

// EXPECT lets a wrong row report each flag that differs, with the row's name beside it.
void expectFlags(GameManager* gm, const Flags& f, const char* what) {
    EXPECT_EQ(gm->isPlaying(), f.playing) << what;
    EXPECT_EQ(gm->isFinishGame(), f.finish) << what;
    EXPECT_EQ(gm->isWin(), f.win) << what;
    EXPECT_EQ(gm->isEnemyLeft(), f.enemyLeft) << what;
    EXPECT_EQ(gm->isPause(), f.pause) << what;
}

TEST_F(GameManagerTest, PlayLifeCycleTable) {
    struct Case {
        const char* name;
        bool race;
        bool startPlaying;  // resetGame() first (a play runs); else the play has already ended
        // A lambda without captures converts to this plain function pointer, so the manager has to
        // come in as an argument.
        void (*event)(GameManager*);
        Flags want;
    };
    // An opponent who leaves hands over the win only while the race runs; after the end just
    // enemyLeft is raised. A lost connection ends the race without a win. Pausing leaves a stage
    // play running but ends a running race as not won.
    const Case cases[] = {
        {"local finish, lost",
         false,
         true,
         [](GameManager* g) { g->setFinishGame(); },
         {false, true, false, false, false}},
        {"local finish, won",
         false,
         true,
         [](GameManager* g) {
             g->setWin();
             g->setFinishGame();
         },
         {false, true, true, false, false}},
        {"host: race over",
         true,
         true,
         [](GameManager* g) { g->setFinishGame(); },
         {false, true, false, false, false}},
        {"host: opponent left while playing",
         true,
         true,
         [](GameManager* g) { g->enemyLeftGame(); },
         {false, true, true, true, false}},
        {"host: opponent left after the end",
         true,
         false,
         [](GameManager* g) { g->enemyLeftGame(); },
         {false, true, false, true, false}},
        {"host: connection lost",
         true,
         true,
         [](GameManager* g) { g->networkDisconnect(); },
         {false, true, false, true, false}},
        {"pause in a stage play",
         false,
         true,
         [](GameManager* g) { g->pause_app(); },
         {true, false, false, false, true}},
        {"pause in a race",
         true,
         true,
         [](GameManager* g) { g->pause_app(); },
         {false, true, false, false, true}},
        // Only a race still being played is given up: one already over keeps its end.
        {"pause right after winning a race",
         true,
         true,
         [](GameManager* g) {
             g->setWin();
             g->setFinishGame();
             g->pause_app();
         },
         {false, true, true, false, true}},
        {"pause after the race has ended",
         true,
         false,
         [](GameManager* g) { g->pause_app(); },
         {false, true, false, false, true}},
        {"pause after the opponent left",
         true,
         true,
         [](GameManager* g) {
             // Leaving has already ended the race with a win, so the pause adds its own flag and
             // takes nothing back.
             g->enemyLeftGame();
             g->pause_app();
         },
         {false, true, true, true, true}},
        {"pause then resume",
         false,
         true,
         [](GameManager* g) {
             g->pause_app();
             g->resume_app();
         },
         {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Going back to the initial values keeps a win, pause or enemyLeft of one row out of the
        // next. The race setting is in place before the play starts.
        gm->resetToInitialValues();
        gm->setNetWork(c.race);
        gm->resetGame();
        // Ends the play as not won, because setWin() was not called before it.
        if (!c.startPlaying) gm->setFinishGame();
        c.event(gm);
        expectFlags(gm, c.want, c.name);
    }
}

TEST_F(GameManagerTest, ResetGameClearsTheLastPlay) {
    gm->setEnemyPosition(4, 5, 3);
    gm->setTorchItemCount(4);
    gm->setFlashItemUse();
    // In this mode the grade stays in the manager, so the setClearGrade() below leaves the stage
    // record alone.
    gm->setGameMode(GameMode::TIME_ATTACK);
    gm->setClearGrade(2);
    gm->setWin();
    gm->setFinishGame();
    gm->pause_app();
    // These two flags live in the record object, yet resetGame() has to clear them too.
    pi->setNewRecord(true);
    pi->setPerfect(true);

    gm->resetGame();
    // playing is expected to be true because the reset also starts the next play.
    expectFlags(gm, {true, false, false, false, false}, "after reset");
    EXPECT_EQ(gm->getEnemyX(), 0);
    EXPECT_EQ(gm->getEnemyY(), 0);
    EXPECT_EQ(gm->getEnemyV(), 3);  // not part of the reset
    EXPECT_EQ(gm->getClearGrade(), 0);
    EXPECT_EQ(gm->getTorchItemCount(), 0);
    EXPECT_TRUE(gm->hasFlashItem());
    EXPECT_FALSE(pi->isNewRecord());
    EXPECT_FALSE(pi->isPerfect());
}

TEST_F(GameManagerTest, ClearGradeGoesToTheRecordByMode) {
    gm->setCurrentLevel(7);
    // A negative grade is kept by the manager, but the record stays at 0 and no file is created.
    gm->setClearGrade(-1);
    EXPECT_EQ(gm->getClearGrade(), -1);
    EXPECT_EQ(pi->getClearGrade(7), 0);
    EXPECT_FALSE(fileExists(PlayerInfo::levelDataFile()));

    // The record holds the grade plus one, so 2 is stored as 3 and 0 is left for a stage not
    // cleared.
    gm->setClearGrade(2);
    EXPECT_EQ(pi->getClearGrade(7), 3);

    gm->setGameMode(GameMode::DARK);
    gm->setCurrentLevelDarkMode(9);
    // In DARK the argument is the points of the play; they reach the record unchanged, under the
    // dark stage and not the current level.
    gm->setClearGrade(1234);
    EXPECT_EQ(pi->getDarkModeBestPoint(9), 1234);

    gm->setGameMode(GameMode::TIME_ATTACK);
    // Level 8 has no grade so far, so the 0 below shows that a time attack passes none on.
    gm->setCurrentLevel(8);
    gm->setClearGrade(2);
    EXPECT_EQ(pi->getClearGrade(8), 0);
}

TEST_F(GameManagerTest, TimeAttackClearTimeGoesToTheRecord) {
    gm->setTimeAttackClearTime(42.25f);
    EXPECT_FLOAT_EQ(gm->getTimeAttackClearTime(), 42.25f);
    EXPECT_FLOAT_EQ(pi->getBestTimeAttackTime(), 42.25f);
    // The time is sent as whole milliseconds: 42.25 * 1000 = 42250.
    EXPECT_EQ(host.take(), std::vector<std::string>{"int 97 42250"});
}

TEST_F(GameManagerTest, SmallSetters) {
    // A count below zero is stored as 0.
    gm->setTorchItemCount(-3);
    EXPECT_EQ(gm->getTorchItemCount(), 0);
    gm->setTorchItemCount(2);
    EXPECT_EQ(gm->getTorchItemCount(), 2);

    gm->setUpdateStrong("com.vantrel.required");
    EXPECT_TRUE(gm->isUpdate());
    EXPECT_STREQ(gm->getPidStrong(), "com.vantrel.required");
    // Set to 1 first, so that the 0 read below must come from setUpdateNone().
    gm->setUpdateType(1);
    gm->setUpdateNone();
    EXPECT_FALSE(gm->isUpdate());
    EXPECT_EQ(gm->getUpdateType(), 0);
    gm->setUpdateChoice("com.vantrel.offered");
    EXPECT_TRUE(gm->isUpdate());
    EXPECT_STREQ(gm->getPidChoice(), "com.vantrel.offered");

    gm->sendPing();
    EXPECT_FALSE(gm->isReceivedPing());
    // Each call adds one; receiving the ping puts the count back to 0.
    gm->increaseLatenctTime();
    gm->increaseLatenctTime();
    EXPECT_EQ(gm->getLatencyTime(), 2);
    gm->receivePing();
    EXPECT_TRUE(gm->isReceivedPing());
    EXPECT_EQ(gm->getLatencyTime(), 0);

    // Start and finish share one flag, so the later call replaces the earlier one.
    gm->setStartFinishPosition();
    EXPECT_TRUE(gm->getStartFinishPosition());
    EXPECT_TRUE(hasLog("setStartFinish"));
    gm->setStartStartPosition();
    EXPECT_FALSE(gm->getStartFinishPosition());
    EXPECT_TRUE(hasLog("setStartstart"));
}

TEST_F(GameManagerTest, LongTextsFromOutsideAreCut) {
    // The longest texts kept are 19 characters for the name, 4 for a country, 9 for the version
    // and 39 for the package name. Longer ones lose their end, shorter ones stay whole.
    std::string longName(25, 'n');
    gm->setEnemyName(longName.c_str());
    EXPECT_EQ(std::string(gm->getEnemyName()), std::string(19, 'n'));
    gm->setEnemyCountry("korea");
    EXPECT_STREQ(gm->getEnemyCountry(), "kore");
    gm->setMyCountry("jp");
    EXPECT_STREQ(gm->getMyCountry(), "jp");
    gm->setVersionName("1.2.3-beta.4567");
    EXPECT_STREQ(gm->getVersionName(), "1.2.3-bet");
    std::string pkg(100, 'p');
    gm->setUpdateStrong(pkg.c_str());
    EXPECT_EQ(std::string(gm->getPidStrong()), std::string(39, 'p'));
    // Null is accepted and empties the name; the 19 letters set above do not survive.
    gm->setEnemyName(nullptr);
    EXPECT_STREQ(gm->getEnemyName(), "");
}

TEST_F(GameManagerTest, RandomMapLevelIsInRangeAndLogged) {
    for (int s = 0; s < 300; ++s) {
        // The rounds are 7919 seconds apart, so no two of them share a seed.
        clock.setSeconds(1700000000 + s * 7919);
        gm->makeRandomMapLevel();
        int level = gm->getCurrentLevel();
        ASSERT_GE(level, 51);
        ASSERT_LE(level, 250);
        ASSERT_EQ(logLines.back(), "map level : " + std::to_string(level));
    }
    // Seeded with the clock in seconds: the same second gives the same level.
    clock.setSeconds(1750000000);
    gm->makeRandomMapLevel();
    // Kept aside because the second call overwrites the current level.
    int first = gm->getCurrentLevel();
    // Half a second later is still within second 1750000000.
    clock.advanceSeconds(0.5);
    gm->makeRandomMapLevel();
    EXPECT_EQ(gm->getCurrentLevel(), first);
}

TEST_F(GameManagerTest, OpponentCountsAndPosition) {
    gm->setEnemyWinCount(3);
    gm->setEnemyLoseCount(4);
    gm->enemyWin();
    gm->enemyLose();
    EXPECT_EQ(gm->getEnemyWinCount(), 4);
    EXPECT_EQ(gm->getEnemyLoseCount(), 5);
    // Three different numbers, so that a mix-up between the arguments would show.
    gm->setEnemyPosition(12, 30, 4);
    EXPECT_EQ(gm->getEnemyX(), 12);
    EXPECT_EQ(gm->getEnemyY(), 30);
    EXPECT_EQ(gm->getEnemyV(), 4);
}

}  // namespace
