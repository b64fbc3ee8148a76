// Dark plays as a player sees them: the darkness's timing, the torches and
// the flash under the finger, the move budget's warning and end, the points
// and perfect clears recorded and shown, and the dark race.
#include <sys/stat.h>

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "tests/play/PlayFixture.h"

using engine::Vec2;
using testing_support::textOf;

namespace {

constexpr float kTorch0X = 378, kItemY = 680, kFlashX = 220;

// The size on disk once the save writer has written what the play saved.
long fileSize(const std::string& path) {
    engine::drainSaves();
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

class DarkPlayTest : public PlayTest {
protected:
    GameScene* openDark(int stage) {
        GameManager::Instance()->setCurrentLevelDarkMode(stage);
        return open(DARK_MODE_LEVEL[stage - 1], GameMode::DARK);
    }

    // A press on (x, y), moved to (tx, ty) and lifted there, a frame apart.
    void pressDragLift(float x, float y, float tx, float ty) {
        rt.touchDown(x, y);
        rt.step();
        rt.touchMove((x + tx) / 2, (y + ty) / 2);
        rt.step();
        rt.touchMove(tx, ty);
        rt.step();
        rt.touchUp(tx, ty);
        rt.step();
    }

    // One run that neither reaches the goal nor is walled: the first open
    // direction (up, left, down, right) whose run ends elsewhere.
    void wander() {
        waitIdle();
        MazeModel& m = play->maze();
        for (int d : {DIR_UP, DIR_LEFT, DIR_DOWN, DIR_RIGHT}) {
            Character probe = play->getMe();
            int dir = d;
            m.findNextJunction(probe, dir);
            if (m.runLength == 0) continue;
            const MazeCube* end = m.cell(m.runColumn[m.runLength - 1], m.runRow[m.runLength - 1]);
            if (end && end->isFinish) continue;
            dragTowards(d);
            rt.step();
            return;
        }
        FAIL() << "no way to wander from here";
    }

    bool blinking() const { return play->getMoveCountLabel()->getNumberOfRunningActions() > 0; }
};

TEST_F(DarkPlayTest, DisplayItemsBudgetAndTheDarknessComing) {
    openDark(1);
    // Dark stage 1 plays level 12; its budget comes from the route.
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), 12);
    const int limit = play->getMoveLimit();
    EXPECT_GT(limit, 0);
    EXPECT_EQ(GameManager::Instance()->getMoveCountLimit(), limit);
    EXPECT_EQ(textOf(play->getMoveCountLabel()), "0/" + std::to_string(limit));
    EXPECT_EQ(host.codes(), (std::vector<int>{67, 96, 101}));
    const auto& calls = rt.audio().calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "playBgm sound/ogg/dark_bgm.ogg loop"), calls.end());

    EXPECT_EQ(rt.findAllByTag(GameScene::kTorchTag).size(), 4u);  // three torches and the row
    for (int i = 0; i < 3; ++i) EXPECT_EQ(play->getTorchIcon(i)->getPosition(), Vec2(378 - 50 * i, 680));
    EXPECT_EQ(play->getFlashButton()->getTag(), GameScene::kFlashTag);
    EXPECT_FALSE(play->getDarkMask()->isVisible());
    EXPECT_EQ(rt.findByImage("ingame/ui_lens.png"), nullptr);  // no hint, no clock
    EXPECT_EQ(rt.findByImage("ingame/ui_time001.png"), nullptr);
    EXPECT_NE(rt.findByImage("ingame/num1.png"), nullptr);

    // The darkness is there from the first frame, lit until its fade-in
    // starts at 1.2 s (when the opening animation turns touch on), and dark
    // 4 s later.
    ASSERT_NE(play->getDarkLayer(), nullptr);
    EXPECT_EQ(play->getChildByTag(GameScene::kDarkLayerTag), play->getDarkLayer());
    EXPECT_EQ(play->getDarkLayer()->getZOrder(), 1);
    EXPECT_LT(play->getDarkAlpha(), 0.02f);
    rt.advance(1.0f);
    EXPECT_NEAR(play->getDarkAlpha(), 0.25f, 0.03f);
    rt.advance(2.9f);
    EXPECT_LT(play->getDarkAlpha(), 1.0f);
    rt.advance(0.2f);
    EXPECT_EQ(play->getDarkAlpha(), 1.0f);
    // One pass a frame.
    const unsigned passes = play->getDarkLayer()->getPassCount();
    rt.step(10);
    EXPECT_EQ(play->getDarkLayer()->getPassCount(), passes + 10);
}

TEST_F(DarkPlayTest, TorchesPlacedWhereTheyAreDroppedButNotOnTheTopArea) {
    openDark(5);  // no guides
    const Character before = play->getMe();

    // Dropped on the top display area: not placed, not spent.
    rt.touchDown(kTorch0X, kItemY);
    EXPECT_TRUE(play->getDarkMask()->isVisible());
    EXPECT_EQ(play->getDarkMask()->getPosition(), Vec2(kTorch0X, kItemY));
    pressDragLift(kTorch0X, kItemY, 240, 760);
    EXPECT_EQ(play->getTorchesUsed(), 0);
    EXPECT_EQ(play->getTorchIcon(0)->getTag(), GameScene::kTorchTag);
    EXPECT_EQ(soundCount("dark_light_item"), 0);
    EXPECT_FALSE(play->getDarkMask()->isVisible());

    // Dragged into the maze: the cursor follows, the torch is placed there.
    rt.touchDown(kTorch0X, kItemY);
    rt.touchMove(200, 300);
    EXPECT_EQ(play->getDarkMask()->getPosition(), Vec2(200, 300));
    rt.touchUp(200, 300);
    rt.step();
    EXPECT_EQ(play->getTorchesUsed(), 1);
    EXPECT_EQ(play->getTorchLight(0), Vec2(200, 300));
    EXPECT_EQ(play->getTorchIcon(0)->getTag(), GameScene::kTorchUsedTag);
    EXPECT_EQ(play->getTorchIcon(0)->getColor(), engine::Color3B(166, 166, 166));
    EXPECT_EQ(soundCount("dark_light_item"), 1);
    EXPECT_TRUE(hasLog("content size : 48.000000,48.000000"));
    EXPECT_FALSE(play->getDarkMask()->isVisible());

    // A touch between the torch pictures is the row's too. A tap drops the
    // torch where the finger was (on the row, in the display: not placed),
    // not where the last drag went.
    rt.touchDown(303, kItemY);
    EXPECT_TRUE(play->getDarkMask()->isVisible());
    rt.touchUp(303, kItemY);
    rt.step();
    EXPECT_EQ(play->getTorchesUsed(), 1);
    pressDragLift(303, kItemY, 150, 250);
    EXPECT_EQ(play->getTorchesUsed(), 2);
    EXPECT_EQ(play->getTorchLight(1), Vec2(150, 250));
    pressDragLift(278, kItemY, 100, 150);
    EXPECT_EQ(play->getTorchesUsed(), 3);
    EXPECT_EQ(play->getTorchLight(2), Vec2(100, 150));

    // A fourth: no cursor, nothing placed.
    rt.touchDown(kTorch0X, kItemY);
    EXPECT_FALSE(play->getDarkMask()->isVisible());
    pressDragLift(kTorch0X, kItemY, 300, 300);
    EXPECT_EQ(play->getTorchesUsed(), 3);
    EXPECT_EQ(play->getTorchLight(2), Vec2(100, 150));
    EXPECT_EQ(soundCount("dark_light_item"), 3);

    // None of these touches steered the marker.
    rt.advance(1.0f);
    EXPECT_EQ(play->getMe().column, before.column);
    EXPECT_EQ(play->getMe().row, before.row);
    EXPECT_EQ(play->getMoveCount(), 0);
}

TEST_F(DarkPlayTest, TheWholeDisplayAboveTheMazeIsTheTopArea) {
    openDark(5);  // level 20: 17 rows of 36 points from 6, the frame's top edge at 624
    const float frameTop = float(2 * play->getOffsetY() + 17 * play->getCellSize());
    ASSERT_EQ(frameTop, 624.0f);
    ASSERT_LT(frameTop, play->getTreeSprite()->getBoundingBox().getMinY());
    struct Drop {
        float x, y;
        bool placed;
    };
    const Drop drops[] = {
        {100, 686, false},          // on the move counter, below the tree picture
        {kFlashX, kItemY, false},   // on the flash
        {40, 655, false},           // on the stage number
        {240, frameTop, false},     // the frame's top edge
        {240, 760, false},          // on the tree
        {240, frameTop - 1, true},  // the maze's top margin
    };
    int used = 0;
    for (const Drop& drop : drops) {
        pressDragLift(kTorch0X, kItemY, drop.x, drop.y);
        if (drop.placed) ++used;
        EXPECT_EQ(play->getTorchesUsed(), used) << drop.x << ", " << drop.y;
        EXPECT_FALSE(play->getDarkMask()->isVisible());
    }
    EXPECT_EQ(play->getTorchLight(0), Vec2(240, frameTop - 1));
    EXPECT_EQ(soundCount("dark_light_item"), used);
}

TEST_F(DarkPlayTest, ACancelledTouchUsesNoItem) {
    openDark(5);
    // A torch dragged into the maze when the system takes the touch away.
    rt.touchDown(kTorch0X, kItemY);
    rt.touchMove(240, 300);
    rt.step();
    rt.touchCancel(240, 300);
    rt.step();
    EXPECT_EQ(play->getTorchesUsed(), 0);
    EXPECT_FALSE(play->getDarkMask()->isVisible());
    EXPECT_EQ(play->getTorchIcon(0)->getScale(), 1.0f);
    // The flash held down and the touch cancelled.
    rt.touchDown(kFlashX, kItemY);
    rt.step();
    rt.touchCancel(kFlashX, kItemY);
    rt.step();
    EXPECT_TRUE(play->isFlashAvailable());
    EXPECT_EQ(play->getFlashButton()->getScale(), 1.0f);
    EXPECT_EQ(soundCount("dark_light_item") + soundCount("dark_fresh_item"), 0);
    // Both still work afterwards.
    pressDragLift(kTorch0X, kItemY, 240, 300);
    EXPECT_EQ(play->getTorchesUsed(), 1);
    pressDragLift(kFlashX, kItemY, kFlashX, kItemY);
    EXPECT_FALSE(play->isFlashAvailable());
}

TEST_F(DarkPlayTest, FlashOnlyWhenReleasedOnItThenLitForSixSeconds) {
    openDark(5);
    rt.advance(5.0f);
    ASSERT_EQ(play->getDarkAlpha(), 1.0f);

    // Pressed and lifted outside: not used.
    pressDragLift(kFlashX, kItemY, kFlashX + 60, kItemY - 80);
    EXPECT_TRUE(play->isFlashAvailable());
    EXPECT_EQ(play->getFlashSprite(), nullptr);
    EXPECT_EQ(play->getFlashButton()->getScale(), 1.0f);

    // Moved off and back on: used.
    pressDragLift(kFlashX, kItemY, kFlashX + 5, kItemY + 5);
    EXPECT_FALSE(play->isFlashAvailable());
    EXPECT_FALSE(GameManager::Instance()->hasFlashItem());
    EXPECT_EQ(play->getFlashButton()->getTag(), GameScene::kFlashUsedTag);
    EXPECT_EQ(soundCount("dark_fresh_item"), 1);
    ASSERT_NE(play->getFlashSprite(), nullptr);
    EXPECT_EQ(play->getFlashSprite()->getZOrder(), 10);
    EXPECT_EQ(play->getFlashSprite()->getScaleX(), 480.0f);

    // White for 0.1 s, then lit at once.
    rt.advance(0.1f);
    EXPECT_EQ(play->getFlashSprite(), nullptr);
    EXPECT_EQ(play->getDarkAlpha(), 0.0f);
    // Lit until 6 s after the flash, then dark again over 4 s.
    rt.advance(5.7f);
    EXPECT_EQ(play->getDarkAlpha(), 0.0f);
    rt.advance(1.2f);
    EXPECT_GT(play->getDarkAlpha(), 0.15f);
    EXPECT_LT(play->getDarkAlpha(), 0.4f);
    rt.advance(4.0f);
    EXPECT_EQ(play->getDarkAlpha(), 1.0f);

    // The used flash ignores touches (and they do not steer).
    rt.touchDown(kFlashX, kItemY);
    rt.touchUp(kFlashX, kItemY);
    rt.advance(0.5f);
    EXPECT_EQ(soundCount("dark_fresh_item"), 1);
    EXPECT_EQ(play->getFlashSprite(), nullptr);
}

TEST_F(DarkPlayTest, WarningThreeMovesBeforeTheEndAndLossWhenTheyRunOut) {
    openDark(5);
    const int limit = play->getMoveLimit();
    ASSERT_GT(limit, 3);
    for (int move = 1; move < limit - 3; ++move) wander();
    waitIdle();
    EXPECT_EQ(play->getMoveCount(), limit - 4);
    EXPECT_FALSE(blinking());
    EXPECT_EQ(rt.findByImage("ingame/warning.png"), nullptr);

    wander();
    EXPECT_EQ(play->getMoveCount(), limit - 3);
    EXPECT_EQ(textOf(play->getMoveCountLabel()), std::to_string(limit - 3) + "/" + std::to_string(limit));
    EXPECT_TRUE(blinking());
    engine::Node* warning = rt.findByImage("ingame/warning.png");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->getPosition(), Vec2(24, 686));
    EXPECT_EQ(rt.findAllByImage("ingame/warning.png").size(), 1u);

    for (int move = limit - 2; move < limit; ++move) wander();
    waitIdle();
    EXPECT_EQ(rt.findAllByImage("ingame/warning.png").size(), 1u);  // started once
    EXPECT_FALSE(GameManager::Instance()->isFinishGame());
    wander();
    rt.advance(3.0f);
    ASSERT_TRUE(GameManager::Instance()->isFinishGame());
    EXPECT_FALSE(GameManager::Instance()->isWin());
    EXPECT_EQ(play->getMoveCount(), limit);
    EXPECT_EQ(resultLayers(), 1);
    // Nothing recorded; the overlay shows the spent budget.
    EXPECT_EQ(PlayerInfo::Instance()->getClearLevelDarkMode(), 0);
    EXPECT_EQ(PlayerInfo::Instance()->getDarkModeBestPoint(5), 0);
    EXPECT_EQ(fileSize(rt.writablePath() + "/darkmodedata.dat"), -1);
    EXPECT_NE(rt.findByImage("ingame/over.png"), nullptr);
    const std::string spent = std::to_string(limit) + "/" + std::to_string(limit);
    EXPECT_NE(rt.findByText(spent), nullptr);
}

TEST_F(DarkPlayTest, PerfectWinRecordsThePointsAndShowsThem) {
    openDark(5);
    followRoute();
    rt.advance(1.0f);
    ASSERT_TRUE(GameManager::Instance()->isWin());
    const int limit = play->getMoveLimit(), minimum = play->getMinimumMoves();
    // Following the route takes no more runs than the fewest moves; the count
    // is raised to them.
    EXPECT_EQ(play->getMoveCount(), minimum);
    const int points = (limit - minimum) + 100 + 90;
    EXPECT_EQ(GameManager::Instance()->getClearGrade(), points);
    EXPECT_EQ(GameManager::Instance()->getTorchItemCount(), 0);
    PlayerInfo* player = PlayerInfo::Instance();
    EXPECT_TRUE(player->isPerfect());
    EXPECT_EQ(player->getDarkModePerfectClear(5), 1);
    EXPECT_EQ(player->getDarkModeBestPoint(5), points);
    EXPECT_EQ(player->getTotalDarkModePoint(), points);
    EXPECT_EQ(player->getClearLevelDarkMode(), 5);
    EXPECT_EQ(fileSize(rt.writablePath() + "/darkmodedata.dat"), 2400);
    EXPECT_EQ(fileSize(rt.writablePath() + "/darkmodeperfect.dat"), 600);
    EXPECT_TRUE(host.sent(108));  // the dark-mode total to the leaderboard

    ASSERT_EQ(resultLayers(), 1);
    EXPECT_NE(rt.findByImage("ingame/perfect.png"), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/stageclear.png"), nullptr);
    EXPECT_EQ(rt.findAllByImage("ingame/point30.png").size(), 3u);
    EXPECT_EQ(rt.findAllByImage("ingame/point100.png").size(), 1u);
}

TEST_F(DarkPlayTest, WinWithATorchAndTheFlashUsedIsNotPerfect) {
    openDark(5);
    pressDragLift(kTorch0X, kItemY, 240, 300);
    pressDragLift(kFlashX, kItemY, kFlashX, kItemY);
    ASSERT_EQ(play->getTorchesUsed(), 1);
    ASSERT_FALSE(play->isFlashAvailable());
    followRoute();
    rt.advance(1.0f);
    ASSERT_TRUE(GameManager::Instance()->isWin());
    const int points = (play->getMoveLimit() - play->getMinimumMoves()) + 0 + 60;
    EXPECT_EQ(GameManager::Instance()->getClearGrade(), points);
    EXPECT_EQ(GameManager::Instance()->getTorchItemCount(), 1);
    EXPECT_FALSE(PlayerInfo::Instance()->isPerfect());
    EXPECT_EQ(PlayerInfo::Instance()->getDarkModePerfectClear(5), 0);
    EXPECT_EQ(PlayerInfo::Instance()->getDarkModeBestPoint(5), points);
    ASSERT_EQ(resultLayers(), 1);
    EXPECT_NE(rt.findByImage("ingame/stageclear.png"), nullptr);
    EXPECT_EQ(rt.findAllByImage("ingame/point30.png").size(), 2u);
    EXPECT_EQ(rt.findAllByImage("ingame/point100.png").size(), 0u);
}

TEST_F(DarkPlayTest, APlayEndingUnderADraggedTorchLeavesNoCursorAndPlacesNothing) {
    openDark(5);
    followRoute(/*stopBeforeLast=*/true);
    waitIdle();
    ASSERT_TRUE(lastRunHere());
    dragTowards(routeDirectionHere());
    ASSERT_FALSE(play->getMe().ready);  // the winning run is under way
    // A torch picked up and dragged while the marker runs to the goal.
    rt.touchDown(kTorch0X, kItemY);
    rt.touchMove(240, 300);
    ASSERT_TRUE(play->getDarkMask()->isVisible());
    for (int i = 0; i < 600 && resultLayers() == 0; ++i) rt.step();
    ASSERT_EQ(resultLayers(), 1);
    EXPECT_TRUE(GameManager::Instance()->isWin());
    // The cursor does not stay behind the result overlay, the pressed torch
    // is back at its size, and lifting the finger afterwards places nothing.
    EXPECT_FALSE(play->getDarkMask()->isVisible());
    EXPECT_EQ(play->getTorchIcon(0)->getScale(), 1.0f);
    rt.touchUp(240, 300);
    rt.step();
    EXPECT_EQ(play->getTorchesUsed(), 0);
    EXPECT_EQ(GameManager::Instance()->getTorchItemCount(), 0);
    EXPECT_FALSE(play->getDarkMask()->isVisible());
}

TEST_F(DarkPlayTest, PauseHoldsTheDarknessAndTheFlashWhereTheyStand) {
    openDark(5);
    rt.advance(2.0f);  // half way into the fade-in
    const float alpha = play->getDarkAlpha();
    ASSERT_GT(alpha, 0.3f);
    ASSERT_LT(alpha, 0.7f);
    rt.pressBack();
    rt.step();
    ASSERT_EQ(pauseLayers(), 1);
    rt.advance(10.0f);
    EXPECT_EQ(play->getDarkAlpha(), alpha);
    rt.pressBack();  // continue
    rt.step();
    ASSERT_EQ(pauseLayers(), 0);
    EXPECT_NEAR(play->getDarkAlpha(), alpha, 0.01f);
    rt.advance(2.5f);
    EXPECT_EQ(play->getDarkAlpha(), 1.0f);

    // The flash's six lit seconds are play time: a pause does not use them up.
    pressDragLift(kFlashX, kItemY, kFlashX, kItemY);
    rt.advance(3.0f);
    rt.pressBack();
    rt.step();
    rt.advance(10.0f);
    rt.pressBack();
    rt.step();
    EXPECT_EQ(play->getDarkAlpha(), 0.0f);
    rt.advance(2.5f);
    EXPECT_EQ(play->getDarkAlpha(), 0.0f);
    rt.advance(1.0f);
    EXPECT_GT(play->getDarkAlpha(), 0.0f);
}

TEST_F(DarkPlayTest, PausingLetsGoOfADraggedTorch) {
    openDark(5);
    rt.touchDown(kTorch0X, kItemY);
    rt.touchMove(240, 300);
    rt.step();
    ASSERT_TRUE(play->getDarkMask()->isVisible());
    rt.pressBack();
    rt.step();
    ASSERT_EQ(pauseLayers(), 1);
    // The overlay hides the maze: the torch is not dropped blind behind it.
    EXPECT_FALSE(play->getDarkMask()->isVisible());
    rt.touchMove(200, 200);
    rt.touchUp(200, 200);
    rt.step();
    EXPECT_EQ(play->getTorchesUsed(), 0);
    EXPECT_EQ(soundCount("dark_light_item"), 0);
    rt.pressBack();  // continue
    rt.step();
    ASSERT_EQ(pauseLayers(), 0);
    EXPECT_FALSE(play->getDarkMask()->isVisible());
    pressDragLift(kTorch0X, kItemY, 240, 300);
    EXPECT_EQ(play->getTorchesUsed(), 1);
}

TEST_F(DarkPlayTest, GuidesOfTheFirstDarkStagesInTheirOrder) {
    openDark(1);
    rt.step();
    // The torch guide runs first, three slides of 2 s, then the flash guide.
    engine::Node* guide = rt.findByImage("ingame/guide.png");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getZOrder(), 6);
    EXPECT_NEAR(guide->getPositionX(), 320, 2);
    EXPECT_NE(rt.findByImage("ingame/item_light-bulb.png", guide), nullptr);
    rt.advance(3.0f);
    EXPECT_NEAR(guide->getPositionX(), 280, 3);  // half way through the second slide
    rt.advance(3.2f);
    guide = rt.findByImage("ingame/guide.png");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getPosition(), Vec2(210, 680));  // the flash guide
    EXPECT_EQ(rt.findByImage("ingame/item_light-bulb.png", guide), nullptr);
    rt.advance(6.1f);
    EXPECT_EQ(rt.findByImage("ingame/guide.png"), nullptr);

    // A torch placed during the torch guide ends it; the flash guide follows.
    openDark(2);
    rt.step();
    ASSERT_NE(rt.findByImage("ingame/guide.png"), nullptr);
    pressDragLift(kTorch0X, kItemY, 240, 300);
    engine::Node* flashGuide = rt.findByImage("ingame/guide.png");
    ASSERT_NE(flashGuide, nullptr);
    EXPECT_EQ(flashGuide->getPosition(), Vec2(210, 680));
    // The flash used during its guide ends it.
    pressDragLift(kFlashX, kItemY, kFlashX, kItemY);
    EXPECT_EQ(rt.findByImage("ingame/guide.png"), nullptr);

    // Dark stage 4 has none.
    openDark(4);
    rt.advance(1.0f);
    EXPECT_EQ(rt.findByImage("ingame/guide.png"), nullptr);
}

TEST_F(DarkPlayTest, DarkRaceHasTheDarknessButNoItemsAndNoBudget) {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::DARK);
    gm->setNetWork(true);
    gm->setCurrentLevel(60);
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    ASSERT_TRUE(scene);
    rt.run(scene.get());
    play = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    waitForTouch();
    ASSERT_NE(play->getDarkLayer(), nullptr);
    rt.advance(5.0f);
    EXPECT_EQ(play->getDarkAlpha(), 1.0f);
    EXPECT_EQ(rt.findByImage("ingame/item_light-bulb.png"), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/item_lightning.png"), nullptr);
    EXPECT_EQ(play->getMoveCountLabel(), nullptr);
    EXPECT_EQ(gm->getMoveCountLimit(), 0);  // no budget is set in a race
    // A touch on the place of the items steers like any other.
    rt.touchDown(kTorch0X, kItemY);
    rt.touchMove(kTorch0X, kItemY - 40);
    EXPECT_EQ(play->getMoveDirection(), DIR_DOWN);
    rt.touchUp(kTorch0X, kItemY - 40);
}

}  // namespace
