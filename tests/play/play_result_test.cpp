// Whole plays through the real result and pause overlays: what a player sees
// after the finish, and where its buttons lead.
#include "play/PlayLauncher.h"
#include "shell/GameFlow.h"
#include "tests/play/PlayFixture.h"

namespace {

// Sent in this order, one per idle moment. playTutorial counts to a literal 7, so a longer or
// shorter list needs that bound changed with it.
constexpr int kTutorialDrags[] = {DIR_DOWN, DIR_DOWN, DIR_DOWN, DIR_RIGHT, DIR_DOWN, DIR_RIGHT, DIR_UP};

class PlayResultTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Set after the base SetUp and undone before the base TearDown, so the hooks of one test
        // do not reach the next.
        installPlaySceneFlow();  // as the launch handler does
    }
    void TearDown() override {
        game_flow::resetHooks();
        PlayTest::TearDown();
    }

    void playTutorial() {
        open(1);
        // Each drag waits until the play is idle, so it starts from the cell where the one before
        // ended.
        for (int step = 0; step < 7; ++step) {
            waitIdle();
            dragTowards(kTutorialDrags[step]);
        }
        // Stops on the first step that shows the overlay, at most 600 steps on. The star timings
        // below count from that moment.
        for (int i = 0; i < 600 && resultLayers() == 0; ++i) rt.step();
        ASSERT_EQ(resultLayers(), 1);
    }

    // The play layer of the running scene, after a scene change.
    GameScene* runningPlay() {
        engine::Scene* scene = rt.scene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        // Null too when the front child is no GameScene, so callers assert before they
        // dereference. A scene change does not move play, which lets the tests tell a new scene
        // from the old one by comparing pointers.
        return dynamic_cast<GameScene*>(scene->getChildren().front().get());
    }

    // A torch dragged from the row into the maze and dropped at (x, y).
    void pressTorchInto(float x, float y) {
        rt.touchDown(378, 680);
        // One step per touch event, so the press, the move and the release fall in separate
        // frames.
        rt.step();
        rt.touchMove(x, y);
        rt.step();
        rt.touchUp(x, y);
        rt.step();
    }

    int starsShown() {
        // The search stays under the result overlay, so star images elsewhere in the scene are not
        // counted.
        engine::Node* overlay = play->getChildByTag(GameScene::kResultLayerTag);
        return int(rt.findAllByImage("ingame/star000.png", overlay).size() +
                   rt.findAllByImage("ingame/star001.png", overlay).size());
    }
};

TEST_F(PlayResultTest, TutorialClearShowsThreeStarsHalfASecondApart) {
    playTutorial();
    EXPECT_NE(rt.findByImage("ingame/stageclear.png"), nullptr);
    EXPECT_EQ(starsShown(), 0);
    // The checks fall at 0.52, 1.02 and 1.52 s, each 0.02 s past a half-second mark, which leaves
    // room for frame rounding.
    rt.advance(0.52f);
    EXPECT_EQ(starsShown(), 1);
    rt.advance(0.5f);
    EXPECT_EQ(starsShown(), 2);
    rt.advance(0.5f);
    EXPECT_EQ(starsShown(), 3);
    // Two more seconds show that the count stops at three.
    rt.advance(2.0f);
    EXPECT_EQ(starsShown(), 3);
    EXPECT_EQ(rt.audio().calls.end() != std::find(rt.audio().calls.begin(), rt.audio().calls.end(),
                                                  "effect sound/ogg/win_and_clear.ogg"),
              true);
}

TEST_F(PlayResultTest, NextFromAClearedStageOpensTheFollowingLevel) {
    playTutorial();
    rt.advance(2.0f);
    rt.tap(370, 125);  // next
    rt.step();
    GameScene* next = runningPlay();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, play);
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), 2);
    EXPECT_FALSE(next->isTutorial());
    // The finish of the won play must not carry over into the new one.
    EXPECT_FALSE(GameManager::Instance()->isFinishGame());
    EXPECT_TRUE(hasLog("game scene dealloc"));
}

TEST_F(PlayResultTest, RetryReplaysTheSameStage) {
    playTutorial();
    // Tapped as soon as the overlay is up, without waiting for the stars.
    rt.tap(240, 125);  // retry
    rt.step();
    ASSERT_NE(runningPlay(), nullptr);
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), 1);
    EXPECT_TRUE(runningPlay()->isTutorial());
}

TEST_F(PlayResultTest, StageLostOnTimeShowsGameOverWithoutNext) {
    open(3);
    // Has to outlast the time limit of level 3, since no move is made and only the clock can end
    // this play.
    rt.advance(81.0f);
    ASSERT_EQ(resultLayers(), 1);
    EXPECT_NE(rt.findByImage("ingame/over.png"), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/stageclear.png"), nullptr);
    // Next stands off screen: a tap where it stands after a win does nothing.
    rt.tap(370, 125);
    rt.step();
    EXPECT_EQ(runningPlay(), play);
    // Retry (at 300 after a loss) replays the stage.
    rt.tap(300, 125);
    rt.step();
    ASSERT_NE(runningPlay(), nullptr);
    EXPECT_NE(runningPlay(), play);
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), 3);
}

TEST_F(PlayResultTest, NextAndRetryAfterADarkClearStayInTheDark) {
    GameManager* gm = GameManager::Instance();
    // The stage is set apart from the maze: open gets only the maze level and the mode. Stages
    // count from 1 and the table from 0, so stage 5 is entry 4.
    gm->setCurrentLevelDarkMode(5);
    open(DARK_MODE_LEVEL[4], GameMode::DARK);
    // Uses up one torch, so that the zero expected in the next play proves a reset.
    pressTorchInto(240, 300);
    followRoute();
    for (int i = 0; i < 60 && resultLayers() == 0; ++i) rt.step();
    ASSERT_EQ(resultLayers(), 1);
    ASSERT_TRUE(gm->isWin());
    EXPECT_EQ(PlayerInfo::Instance()->getClearLevelDarkMode(), 5);

    rt.tap(370, 125);  // next: dark stage 6 on its own maze, items and darkness new
    rt.step();
    GameScene* next = runningPlay();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, play);
    EXPECT_EQ(gm->getGameMode(), GameMode::DARK);
    EXPECT_EQ(gm->getCUrrentLevelDarkMode(), 6);
    EXPECT_EQ(gm->getCurrentLevel(), DARK_MODE_LEVEL[5]);
    // The line above reads the same table as the game would; the literal also pins the entry
    // itself.
    EXPECT_EQ(gm->getCurrentLevel(), 32);
    EXPECT_EQ(next->getTorchesUsed(), 0);
    EXPECT_TRUE(next->isFlashAvailable());
    EXPECT_EQ(next->getMoveCount(), 0);
    EXPECT_EQ(testing_support::textOf(next->getMoveCountLabel()),
              "0/" + std::to_string(next->getMoveLimit()));
    EXPECT_NE(rt.findByImage("ingame/num6.png"), nullptr);
    rt.step();
    ASSERT_NE(next->getDarkLayer(), nullptr);
    // The darkness takes 4 s to come, so 0.02 is reached after 0.08 s: the fade has only just
    // begun. The 6 s below cover all of it, and it ends on exactly 1.
    EXPECT_LT(next->getDarkAlpha(), 0.02f);
    rt.advance(6.0f);
    EXPECT_EQ(next->getDarkAlpha(), 1.0f);

    // Win it too, then retry: the same dark stage again.
    play = next;
    followRoute();
    for (int i = 0; i < 60 && resultLayers() == 0; ++i) rt.step();
    ASSERT_EQ(resultLayers(), 1);
    EXPECT_EQ(PlayerInfo::Instance()->getClearLevelDarkMode(), 6);
    rt.tap(240, 125);  // retry
    rt.step();
    ASSERT_NE(runningPlay(), nullptr);
    EXPECT_NE(runningPlay(), next);
    EXPECT_EQ(gm->getGameMode(), GameMode::DARK);
    // Stage 6 is now recorded as cleared, yet retry must not move on to 7.
    EXPECT_EQ(gm->getCUrrentLevelDarkMode(), 6);
    EXPECT_EQ(gm->getCurrentLevel(), 32);
}

TEST_F(PlayResultTest, TimeAttackShowsANewRecordOnlyWhenTheBestTimeFalls) {
    open(501, GameMode::TIME_ATTACK);
    followRoute();
    for (int i = 0; i < 60 && resultLayers() == 0; ++i) rt.step();
    ASSERT_EQ(resultLayers(), 1);
    EXPECT_NE(rt.findByImage("ingame/result.png"), nullptr);
    // A first finish counts as a record, which holds only if no better time is stored when the
    // test begins.
    EXPECT_NE(rt.findByImage("ingame/newrecord.png"), nullptr);
    const float best = PlayerInfo::Instance()->getBestTimeAttackTime();
    ASSERT_GT(best, 0.0f);

    // The same maze again, dawdling first: slower, so no new record.
    open(501, GameMode::TIME_ATTACK);
    // The clock has passed the best time before the first move, so this run is slower however fast
    // the route goes. With a best of 12 s, the moves would start at 17 s.
    rt.advance(best + 5.0f);
    followRoute();
    for (int i = 0; i < 60 && resultLayers() == 0; ++i) rt.step();
    ASSERT_EQ(resultLayers(), 1);
    EXPECT_EQ(rt.findByImage("ingame/newrecord.png"), nullptr);
    EXPECT_FLOAT_EQ(PlayerInfo::Instance()->getBestTimeAttackTime(), best);
}

TEST_F(PlayResultTest, PauseButtonStopsTheClockUntilContinue) {
    open(2);
    rt.advance(3.0f);
    const int before = play->getElapsedSeconds();
    // The pause button stands at the top right.
    engine::Node* pause = rt.findByImage("ingame/pause.png");
    ASSERT_NE(pause, nullptr);
    // The tap point is the middle of the button's own size turned into world coordinates, so the
    // test follows the button if the layout moves.
    const engine::Vec2 p = pause->convertToWorldSpace(
        engine::Vec2(pause->getContentSize().width / 2, pause->getContentSize().height / 2));
    rt.tap(p.x, p.y);
    rt.step();
    ASSERT_EQ(pauseLayers(), 1);
    EXPECT_TRUE(rt.director().isPaused());
    rt.advance(5.0f);
    EXPECT_EQ(play->getElapsedSeconds(), before);
    rt.tap(240, 200);  // continue
    rt.step();
    EXPECT_EQ(pauseLayers(), 0);
    EXPECT_FALSE(rt.director().isPaused());
    rt.advance(2.0f);
    // Seconds are whole and the pause may fall anywhere within one, so 2 s of play is only asked
    // to add at least 1.
    EXPECT_GE(play->getElapsedSeconds(), before + 1);
}

}  // namespace
