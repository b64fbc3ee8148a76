// The bridge without a Java VM: the senders reach the in-process host, and the
// receiving functions change the play state and the record as the codes say.
#include <set>
#include <sstream>

#include "../records/RecordsFixture.h"
#include "shell/BridgeReceiver.h"
#include "shell/JNIManager.h"

namespace {

// Puts a counting hook in place of the real race start, so the tests can tell how often a race
// began without building a play scene.
class BridgeTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        game_flow::setStartRacePlay([this] {
            ++raceStarts;
            levelAtStart = gm->getCurrentLevel();
        });
    }
    int raceStarts = 0;
    // Read inside the hook, so it shows the level the race really starts with, not one set
    // afterwards.
    int levelAtStart = 0;
};

// Everything the play state and the record show, as one text.
std::string describe() {
    // Tests compare this text before and after a message to show that nothing changed. A state
    // that is not printed here can change unnoticed, so a new field of either object belongs in
    // the list.
    GameManager* g = GameManager::Instance();
    PlayerInfo* p = PlayerInfo::Instance();
    std::ostringstream o;
    o << g->getCurrentLevel() << ' ' << g->getCUrrentLevelDarkMode() << ' ' << g->getClearGrade() << ' '
      << g->getEnemyX() << ' ' << g->getEnemyY() << ' ' << g->getEnemyV() << ' ' << g->getEnemyWinCount()
      << ' ' << g->getEnemyLoseCount() << ' ' << g->getEnemyName() << ' ' << g->isEnemyLeft() << g->isPause()
      << g->isFinishGame() << g->isNetWork() << g->isWin() << g->isPlaying() << g->getStartFinishPosition()
      << ' ' << g->getClearTime() << ' ' << g->getTimeAttackClearTime() << ' ' << g->getMyCountry() << ' '
      << g->getEnemyCountry() << ' ' << g->isInvited() << ' ' << g->getLatencyTime() << g->isReceivedPing()
      << ' ' << g->getLanguage() << ' ' << g->getVersionName() << ' ' << g->hasFlashItem()
      << g->getTorchItemCount() << ' ' << g->getMoveCountLimit() << ' ' << g->getUpdateType() << g->isUpdate()
      << ' ' << g->getPidStrong() << ' ' << g->getPidChoice() << ' ' << g->getGameMode()
      << g->isGPlusTouchAble() << " | " << p->getClearLevel() << ' ' << p->getClearLevelDarkMode() << ' '
      << p->getTotalStar() << ' ' << p->getTotalDarkModePoint() << ' ' << p->getWinCount() << ' '
      << p->getLoseCount() << ' ' << p->isLoginGPlus() << p->isLoginFacebook() << ' ' << p->getSearchItem()
      << ' ';
    for (int i = 0; i < PlayerInfo::kAchievementCount; ++i) o << p->isAchieved(i) << p->isCompleted(i);
    return o.str();
}

TEST_F(BridgeTest, CodesWithoutPayload) {
    struct Case {
        int code;
        // Plain function pointers, so the lambdas in the table cannot capture the fixture; they
        // reach the state through Instance() instead of gm and pi.
        void (*prepare)();
        bool (*check)();
        // Null when no particular log line is expected.
        const char* log;
    };
    // A race being played: the race-end codes end nothing else.
    static void (*const startRace)() = [] {
        GameManager::Instance()->setNetWork(true);
        GameManager::Instance()->resetGame();
    };
    // Each row gives the code, the state before it, the state it must lead to and its log line.
    // The preparation often sets the opposite of the expected result, as with code 1, which must
    // clear a login that was set. The last three rows tie achievement codes to indexes: 30
    // completes 0, 51 completes 21 and 107 completes 27.
    const Case cases[] = {
        {1, [] { PlayerInfo::Instance()->setGPlusLogInState(true); },
         [] { return !PlayerInfo::Instance()->isLoginGPlus(); }, nullptr},
        {2, [] {}, [] { return PlayerInfo::Instance()->isLoginGPlus(); }, "GPlus login success"},
        {3, [] { PlayerInfo::Instance()->setGPlusLogInState(true); },
         [] { return !PlayerInfo::Instance()->isLoginGPlus(); }, "GPlus login fail"},
        {13, [] { startRace(); },
         [] {
             // The player wins because the opponent left; compare code 77, where the opponent is
             // also marked as gone but the race is no win.
             auto* g = GameManager::Instance();
             return g->isWin() && g->isFinishGame() && g->isEnemyLeft();
         },
         nullptr},
        {14, [] { startRace(); },
         [] {
             auto* g = GameManager::Instance();
             return !g->isWin() && g->isFinishGame() && !g->isPlaying();
         },
         nullptr},
        {16,
         [] {
             GameManager::Instance()->setNetWork(true);
             GameManager::Instance()->resetGame();
         },
         [] {
             // Unlike the other race-end codes in this table, 16 is also checked for leaving the
             // game paused.
             auto* g = GameManager::Instance();
             return g->isPause() && g->isFinishGame() && !g->isWin();
         },
         nullptr},
        {19, [] {}, [] { return GameManager::Instance()->getStartFinishPosition(); }, "setFinish"},
        {20, [] { GameManager::Instance()->setStartFinishPosition(); },
         [] { return !GameManager::Instance()->getStartFinishPosition(); }, "setStartstart"},
        {24, [] { startRace(); },
         [] {
             auto* g = GameManager::Instance();
             return g->isWin() && g->isFinishGame() && !g->isPlaying();
         },
         nullptr},
        {59, [] {}, [] { return PlayerInfo::Instance()->isLoginFacebook(); }, nullptr},
        {60, [] { PlayerInfo::Instance()->setFacebookLoginState(true); },
         [] { return !PlayerInfo::Instance()->isLoginFacebook(); }, nullptr},
        {77, [] { startRace(); },
         [] {
             auto* g = GameManager::Instance();
             return g->isFinishGame() && g->isEnemyLeft() && !g->isWin();
         },
         nullptr},
        {78,
         [] {
             // Latency is raised and a ping sent first, so that the received flag and the zero
             // checked below are the work of code 78.
             GameManager::Instance()->increaseLatenctTime();
             GameManager::Instance()->sendPing();
         },
         [] {
             auto* g = GameManager::Instance();
             return g->isReceivedPing() && g->getLatencyTime() == 0;
         },
         nullptr},
        {98, [] { GameManager::Instance()->setGPlusTouchAble(false); },
         [] { return GameManager::Instance()->isGPlusTouchAble(); }, nullptr},
        {111, [] {}, [] { return GameManager::Instance()->getGameMode() == GameMode::DARK; }, nullptr},
        {30, [] {}, [] { return PlayerInfo::Instance()->isCompleted(0); }, nullptr},
        {51, [] {}, [] { return PlayerInfo::Instance()->isCompleted(21); }, nullptr},
        {107, [] {}, [] { return PlayerInfo::Instance()->isCompleted(27); }, nullptr},
    };
    for (const Case& c : cases) {
        // Both objects are singletons that carry their state from case to case. They are reset
        // before prepare() runs, since a later reset would wipe out what it set.
        gm->resetToInitialValues();
        pi->resetToInitialValues();
        logLines.clear();
        c.prepare();
        bridge_receiver::java2cpp(c.code);
        EXPECT_TRUE(c.check()) << "code " << c.code;
        if (c.log) {
            EXPECT_TRUE(hasLog(c.log)) << "code " << c.code << " should log " << c.log;
        }
    }
    // None of these codes may start a race or leave a task for the next frame.
    EXPECT_EQ(raceStarts, 0);
    EXPECT_EQ(engine::runPostedTasks(), 0u);
}

TEST_F(BridgeTest, ResumeChangesNothing) {
    gm->setNetWork(true);
    gm->resetGame();
    // Paused first, so that a resume code which lifted the pause would show up in describe().
    gm->pause_app();
    std::string before = describe();
    bridge_receiver::java2cpp(17);
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(hasLog("resume Application on JNIManager"));
}

// Code 9 only posts the start, which happens when the posted tasks run; runPostedTasks() returns
// how many it ran. The bare code keeps the current level, while the integer form brings its own.
TEST_F(BridgeTest, StartGameSchedulesTheRaceOnceOnTheNextFrame) {
    gm->setCurrentLevel(77);
    bridge_receiver::java2cpp(9);
    EXPECT_EQ(raceStarts, 0);  // not inside the host's call
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    EXPECT_EQ(raceStarts, 1);
    EXPECT_EQ(levelAtStart, 77);
    EXPECT_EQ(engine::runPostedTasks(), 0u);

    bridge_receiver::java2cppInt(9, 123);
    EXPECT_EQ(gm->getCurrentLevel(), 123);  // set before the play scene starts
    engine::runPostedTasks();
    EXPECT_EQ(raceStarts, 2);
    EXPECT_EQ(levelAtStart, 123);

    // Both phones must play one maze: a level outside 1-1000 starts no race.
    for (int bad : {0, -5, 1001, 1 << 30}) {
        logLines.clear();
        // A refused level leaves three things untouched: the current level stays 123, no task is
        // posted and the start count stays 2.
        bridge_receiver::java2cppInt(9, bad);
        EXPECT_EQ(gm->getCurrentLevel(), 123) << bad;
        EXPECT_TRUE(hasLog("race level " + std::to_string(bad) + " out of range, no race started")) << bad;
    }
    EXPECT_EQ(engine::runPostedTasks(), 0u);
    EXPECT_EQ(raceStarts, 2);
    // The edges of the range start one.
    for (int edge : {1, 1000}) {
        bridge_receiver::java2cppInt(9, edge);
        engine::runPostedTasks();
        EXPECT_EQ(levelAtStart, edge);
    }
    // Two starts from before and one for each edge.
    EXPECT_EQ(raceStarts, 4);
}

// The level and the start travel separately: each integer message writes the level at once, while
// the one posted task reads it when it runs. Levels 60 and then 61 therefore give a single race on
// 61.
TEST_F(BridgeTest, TwoStartsBeforeTheNextFrameStartTheRaceOnce) {
    bridge_receiver::java2cppInt(9, 60);
    bridge_receiver::java2cpp(9);
    bridge_receiver::java2cppInt(9, 61);  // the level is still taken for the one start
    EXPECT_TRUE(hasLog("race start already scheduled"));
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    EXPECT_EQ(raceStarts, 1);
    EXPECT_EQ(levelAtStart, 61);
    // The next frame's 9 starts the next race.
    bridge_receiver::java2cpp(9);
    engine::runPostedTasks();
    EXPECT_EQ(raceStarts, 2);
    // A start dropped with the queue (no frame ran it) does not block the next.
    bridge_receiver::java2cpp(9);
    // Drops the posted start without running it. A bare "already scheduled" flag cleared only by
    // the task itself would stay set here and refuse the next code 9.
    engine::clearPostedTasks();
    bridge_receiver::java2cpp(9);
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    EXPECT_EQ(raceStarts, 3);
}

TEST_F(BridgeTest, PositionsOffTheRaceGridAreIgnored) {
    // Ten columns and thirteen rows, so x runs from 0 to 9 and y from 0 to 12. The cases below
    // take all four corners, then go one step over each edge.
    gm->setRaceGrid(10, 13);
    bridge_receiver::java2cppReceivePosition(12, 4, 5, 3);
    struct Case {
        int x, y;
        bool taken;
    };
    const Case cases[] = {
        {0, 0, true},   {9, 12, true},  {9, 0, true},   {0, 12, true},   {10, 0, false},
        {0, 13, false}, {-1, 5, false}, {4, -1, false}, {10, 13, false}, {1 << 30, 2, false},
    };
    for (const Case& c : cases) {
        // Set anew for each case: a refused message must leave exactly 4, 5, 3, and an accepted
        // one must also turn the direction from 3 to 2.
        gm->setEnemyPosition(4, 5, 3);
        logLines.clear();
        bridge_receiver::java2cppReceivePosition(12, c.x, c.y, 2);
        if (c.taken) {
            EXPECT_EQ(gm->getEnemyX(), c.x);
            EXPECT_EQ(gm->getEnemyY(), c.y);
            EXPECT_EQ(gm->getEnemyV(), 2);
            EXPECT_TRUE(hasLog("JNI MANAGER RECEIVE"));
        } else {
            EXPECT_EQ(gm->getEnemyX(), 4) << c.x << "," << c.y;
            EXPECT_EQ(gm->getEnemyY(), 5) << c.x << "," << c.y;
            EXPECT_EQ(gm->getEnemyV(), 3);
            EXPECT_TRUE(hasLog("race position " + std::to_string(c.x) + " " + std::to_string(c.y) +
                               " off the grid, ignored"));
        }
    }
    // A new race takes the largest grid until its maze is built; so does a fresh
    // start, before any race.
    for (int carrier = 0; carrier < 2; ++carrier) {
        // Shrunk again in each round, so that accepting x 36 afterwards can only come from the
        // start message having widened the grid. Round 0 sends the bare code and round 1 the
        // integer form.
        gm->setRaceGrid(10, 13);
        if (carrier == 0) {
            bridge_receiver::java2cpp(9);
        } else {
            bridge_receiver::java2cppInt(9, 300);
        }
        bridge_receiver::java2cppReceivePosition(12, 36, 48, 1);
        EXPECT_EQ(gm->getEnemyX(), 36) << carrier;
        // Clears the 36 of this round, so the next check cannot pass on an old value.
        gm->setEnemyPosition(0, 0, 1);
        // Runs the posted start; if it stayed in the queue, the next round's message would find a
        // start already scheduled.
        engine::runPostedTasks();
    }
    gm->setRaceGrid(10, 13);
    // Level 0 is out of range, so the grid must stay at 10 by 13 and x 36 is refused, leaving the
    // 0 set in the loop.
    bridge_receiver::java2cppInt(9, 0);  // no race: the grid stays
    bridge_receiver::java2cppReceivePosition(12, 36, 48, 1);
    EXPECT_EQ(gm->getEnemyX(), 0);
    gm->resetToInitialValues();
    bridge_receiver::java2cppReceivePosition(12, 36, 48, 1);
    EXPECT_EQ(gm->getEnemyX(), 36);
    // One column past the widest grid: 36 is the last x taken.
    bridge_receiver::java2cppReceivePosition(12, 37, 48, 1);
    EXPECT_EQ(gm->getEnemyX(), 36);
}

TEST_F(BridgeTest, PlaceholderRaceStartSwitchesToNetworkPlay) {
    // With no hook set, the start falls back to a default that only has to switch network play on
    // here.
    game_flow::setStartRacePlay(nullptr);
    bridge_receiver::java2cpp(9);
    engine::runPostedTasks();
    EXPECT_TRUE(gm->isNetWork());
}

// Sends codes with a payload through the carrier that belongs to them and reads each value back
// from the play state.
TEST_F(BridgeTest, IntegerStringAndPositionCarriers) {
    bridge_receiver::java2cppInt(27, 12);
    bridge_receiver::java2cppInt(28, 34);
    EXPECT_EQ(gm->getEnemyWinCount(), 12);
    EXPECT_EQ(gm->getEnemyLoseCount(), 34);

    bridge_receiver::java2cppString(29, "Rival");
    bridge_receiver::java2cppString(72, "kr");
    bridge_receiver::java2cppString(73, "jp");
    bridge_receiver::java2cppString(79, "2.4.1");
    EXPECT_STREQ(gm->getEnemyName(), "Rival");
    EXPECT_STREQ(gm->getMyCountry(), "kr");
    EXPECT_STREQ(gm->getEnemyCountry(), "jp");
    EXPECT_STREQ(gm->getVersionName(), "2.4.1");
    // Checked after code 29 has already set a name, which shows that a name alone is no
    // invitation; code 75 sets both.
    EXPECT_FALSE(gm->isInvited());
    bridge_receiver::java2cppString(75, "An inviter with a long name");
    // The 27 characters sent are cut to the first 19.
    EXPECT_STREQ(gm->getEnemyName(), "An inviter with a l");
    EXPECT_TRUE(gm->isInvited());
    // A null text clears the name and does not leave the old one standing.
    bridge_receiver::java2cppString(29, nullptr);
    EXPECT_STREQ(gm->getEnemyName(), "");

    bridge_receiver::java2cppReceivePosition(12, 3, 44, 2);
    EXPECT_EQ(gm->getEnemyX(), 3);
    EXPECT_EQ(gm->getEnemyY(), 44);
    EXPECT_EQ(gm->getEnemyV(), 2);
    EXPECT_TRUE(hasLog("JNI MANAGER RECEIVE"));

    EXPECT_EQ(bridge_receiver::java2cppGetMapLevel(), gm->getCurrentLevel());
}

// The cloud record can raise the win and loss counts but never lower them. With 5 and 2 held, a
// message of 3 and 1 changes nothing, while 8 and 9 replace both.
TEST_F(BridgeTest, CloudLoadRaisesOnlyAndSaves) {
    pi->loadCloud(5, 2);
    // Waits for the save that loadCloud() may have started. A late write could bring the file back
    // after its removal and make the check below pass for the wrong reason.
    engine::drainSaves();
    std::remove(dir.file(engine::UserDefault::fileName()).c_str());
    // Drops the settings held in memory too, so the file found later has to come from the message
    // with code 58.
    engine::UserDefault::destroyInstance();
    bridge_receiver::java2cppInt2(58, 3, 1);
    EXPECT_EQ(bridge_receiver::java2cppGetWinCount(), 5);
    EXPECT_EQ(bridge_receiver::java2cppGetLoseCount(), 2);
    // The file is written even though neither count rose.
    EXPECT_TRUE(fileExists(engine::UserDefault::fileName()));
    bridge_receiver::java2cppInt2(58, 8, 9);
    EXPECT_EQ(bridge_receiver::java2cppGetWinCount(), 8);
    EXPECT_EQ(bridge_receiver::java2cppGetLoseCount(), 9);
}

TEST_F(BridgeTest, UnknownCodesAreIgnored) {
    // These sets list what the receiver handles per carrier; a new handler has to be added here,
    // or its code is sent as an unknown one. Code 58 for two integers and code 12 for positions
    // are written straight into the loop.
    const std::set<int> code = {1, 2, 3, 9, 13, 14, 16, 17, 19, 20, 24, 59, 60, 77, 78, 98, 111};
    const std::set<int> ints = {9, 27, 28};
    const std::set<int> strings = {29, 72, 73, 75, 79};
    auto achievement = [](int c) { return (c >= 30 && c <= 51) || (c >= 102 && c <= 107); };
    std::string before = describe();
    // Goes past both ends of the table. A code is skipped just for the carriers that handle it: 9
    // is left out as a bare code and as an integer, but is still sent as two integers, as a string
    // and as a position.
    for (int c = -3; c <= 300; ++c) {
        if (!code.count(c) && !achievement(c)) bridge_receiver::java2cpp(c);
        if (!ints.count(c)) bridge_receiver::java2cppInt(c, 5);
        if (c != 58) bridge_receiver::java2cppInt2(c, 500, 500);
        if (!strings.count(c)) bridge_receiver::java2cppString(c, "xx");
        if (c != 12) bridge_receiver::java2cppReceivePosition(c, 9, 9, 9);
        // Stops at the first difference, because a changed state would make every later code fail
        // as well.
        ASSERT_EQ(describe(), before) << "code " << c;
    }
    EXPECT_EQ(engine::runPostedTasks(), 0u);
    // Unknown codes are dropped without a log line, and below, without a save.
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(fileExists(engine::UserDefault::fileName()));
}

TEST_F(BridgeTest, SendersReachTheHost) {
    JNIManager* jm = JNIManager::Instance();
    jm->cpp2java(JNIType::PLAY_START);
    jm->cpp2javaInteger(JNIType::LEADERBOARD_DARK_MODE, 4321);
    jm->cpp2javaInteger2(JNIType::CLOUD_SAVE_RECORD, 3, 4);
    jm->cpp2javaString(JNIType::OPEN_MARKET, "com.vantrel.tunnelry");
    jm->cpp2javaSendPosition(JNIType::MULTI_SEND_POSITION, 5, 6, 4);
    jm->cpp2javaSendPosition(JNIType::MULTI_RECEIVE_POSITION, 5, 6, 4);
    jm->cpp2javaSendPosition(JNIType::PLAY_START, 5, 6, 4);
    // Seven calls, five messages: of the three positions only the one with code 11 gets through,
    // and the sender drops the other two.
    EXPECT_EQ(host.take(), (std::vector<std::string>{"code 96", "int 108 4321", "int2 56 3 4",
                                                     "string 62 com.vantrel.tunnelry", "pos 11 5 6 4"}));
    // Positions are not logged, neither the one sent nor the two dropped, so four lines remain.
    EXPECT_EQ(logLines, (std::vector<std::string>{"cpp2java : 96", "cpp2javaInteger : 108",
                                                  "cpp2javaInteger2 : 56", "cpp2javaString : 62"}));
    // From here on there is no receiver, and both senders must return quietly, the string one even
    // with a null text. The list was emptied by the take() above, so the last check sees only what
    // these two calls did.
    setHostBridge(nullptr);
    jm->cpp2java(JNIType::PLAY_START);  // no host at all: dropped
    jm->cpp2javaString(JNIType::OPEN_MARKET, nullptr);
    EXPECT_TRUE(host.take().empty());
}

}  // namespace
