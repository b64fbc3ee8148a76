// The host calling the bridge from its own threads while the engine runs: the
// messages are handed to the engine thread and handled between frames in the
// order they came; the getters answer at once. Built with ThreadSanitizer by
// ./test.sh --tsan, where any access from the wrong thread shows as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/BridgeReceiver.h"
#include "shell/GameFlow.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestRuntime.h"

namespace {

class BridgeThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::clearPostedTasks();
        GameManager::Instance()->resetToInitialValues();
        PlayerInfo::Instance()->resetToInitialValues();
        game_flow::setStartRacePlay([this] {
            ++raceStarts;
            levelAtStart = GameManager::Instance()->getCurrentLevel();
        });
        engine::setLogToStderr(false);
        rt.run(engine::Scene::create().get());  // the engine thread is this one from now on
    }
    void TearDown() override {
        game_flow::setStartRacePlay(nullptr);
        engine::setLogToStderr(true);
        engine::clearPostedTasks();
    }

    // Runs `calls` on a second thread and waits for it.
    template <typename F>
    void fromHostThread(F calls) {
        std::thread host(calls);
        host.join();
    }

    testing_support::TestRuntime rt;
    testing_support::RecordingHost host;
    int raceStarts = 0;
    int levelAtStart = 0;
};

TEST_F(BridgeThreadTest, EveryEntryPointFromAnotherThreadRunsOnTheNextFrame) {
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
    gm->setCurrentLevel(40);
    int level = 0, wins = -1, losses = -1;
    fromHostThread([&] {
        bridge_receiver::java2cpp(2);               // signed in
        bridge_receiver::java2cppInt(27, 5);        // opponent's wins
        bridge_receiver::java2cppInt2(58, 10, 20);  // cloud record
        std::string name = "Remote player";
        bridge_receiver::java2cppString(29, name.c_str());
        name.assign(name.size(), 'x');  // the text was copied when the call was made
        bridge_receiver::java2cppString(72, "kr");
        bridge_receiver::java2cppReceivePosition(12, 3, 4, 2);
        bridge_receiver::java2cppInt(9, 7);  // a race on level 7
        level = bridge_receiver::java2cppGetMapLevel();
        wins = bridge_receiver::java2cppGetWinCount();
        losses = bridge_receiver::java2cppGetLoseCount();
    });
    // The getters answered at once; nothing else has happened yet.
    EXPECT_EQ(level, 40);
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(losses, 0);
    EXPECT_FALSE(pi->isLoginGPlus());
    EXPECT_EQ(gm->getEnemyWinCount(), 0);
    EXPECT_STREQ(gm->getEnemyName(), "OTHER");
    EXPECT_EQ(gm->getCurrentLevel(), 40);
    EXPECT_EQ(pi->getWinCount(), 0);
    EXPECT_EQ(pi->getLoseCount(), 0);
    EXPECT_STRNE(gm->getMyCountry(), "kr");
    EXPECT_EQ(gm->getEnemyX(), 0);
    EXPECT_EQ(gm->getEnemyY(), 0);
    EXPECT_EQ(raceStarts, 0);

    rt.step();
    EXPECT_TRUE(pi->isLoginGPlus());
    EXPECT_EQ(gm->getEnemyWinCount(), 5);
    EXPECT_EQ(pi->getWinCount(), 10);
    EXPECT_EQ(pi->getLoseCount(), 20);
    EXPECT_STREQ(gm->getEnemyName(), "Remote player");
    EXPECT_STREQ(gm->getMyCountry(), "kr");
    EXPECT_EQ(gm->getEnemyX(), 3);
    EXPECT_EQ(gm->getEnemyY(), 4);
    EXPECT_EQ(gm->getEnemyV(), 2);
    EXPECT_EQ(gm->getCurrentLevel(), 7);
    rt.step();
    EXPECT_EQ(raceStarts, 1);
    EXPECT_EQ(levelAtStart, 7);
}

// A host thread keeps calling while the engine draws frames and the game
// changes the same state: every message arrives, in order, and the getters
// never see a torn value.
TEST_F(BridgeThreadTest, MessagesFromABusyHostThreadKeepTheirOrder) {
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
    constexpr int kCalls = 400;
    std::atomic<bool> done{false};
    std::atomic<int> badGetter{0};
    std::thread hostThread([&] {
        for (int i = 1; i <= kCalls; ++i) {
            bridge_receiver::java2cppInt(27, i);
            bridge_receiver::java2cppInt(28, -i);
            bridge_receiver::java2cppString(73, i % 2 ? "kr" : "jp");
            bridge_receiver::java2cppString(75, ("name" + std::to_string(i)).c_str());
            // Cells on the largest race grid (positions off it are refused).
            bridge_receiver::java2cppReceivePosition(12, i % 37, (i / 37) % 49, i % 4 + 1);
            if (i % 50 == 0) bridge_receiver::java2cppInt2(58, i, i);  // saves the record
            bridge_receiver::java2cpp(i % 2 ? 59 : 60);
            bridge_receiver::java2cpp(78);
            const int level = bridge_receiver::java2cppGetMapLevel();
            if (level < 1 || level > 1000) ++badGetter;
            if (bridge_receiver::java2cppGetWinCount() < 0 || bridge_receiver::java2cppGetLoseCount() < 0)
                ++badGetter;
        }
        done = true;
    });
    int lastSeen = 0;
    bool ordered = true;
    for (int frame = 0; !done || frame < 2; ++frame) {
        gm->setCurrentLevel(1 + frame % 1000);  // the game's own writes, on the engine thread
        rt.step();
        const int seen = gm->getEnemyWinCount();
        if (seen < lastSeen) ordered = false;
        // 28 follows 27 of the same round: at most that one is still queued.
        const int lose = -gm->getEnemyLoseCount();
        if (lose != seen && lose != seen - 1) ordered = false;
        lastSeen = seen;
        if (done && frame > 100000) break;
    }
    hostThread.join();
    rt.step();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(badGetter.load(), 0);
    EXPECT_EQ(gm->getEnemyWinCount(), kCalls);
    EXPECT_EQ(gm->getEnemyLoseCount(), -kCalls);
    EXPECT_STREQ(gm->getEnemyCountry(), "jp");
    EXPECT_STREQ(gm->getEnemyName(), ("name" + std::to_string(kCalls)).c_str());
    EXPECT_TRUE(gm->isInvited());
    EXPECT_EQ(gm->getEnemyX(), kCalls % 37);
    EXPECT_EQ(gm->getEnemyY(), (kCalls / 37) % 49);
    EXPECT_EQ(pi->getWinCount(), kCalls);
    EXPECT_FALSE(pi->isLoginFacebook());
}

}  // namespace
