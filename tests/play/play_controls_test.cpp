// Steering, buttons, the back key and pausing, as the player notices them.
#include <cmath>

#include "engine/core/Sprite.h"
#include "engine/platform/Font.h"
#include "shell/StringUtil.h"
#include "tests/play/PlayFixture.h"
#include "ui/ChoicePopup.h"

namespace {

void* const kOn = reinterpret_cast<void*>(intptr_t(1));

}  // namespace

// A drag of about 40 points whose angle, as the float atan2 gives it, is
// exactly `edge`: dy is walked float by float from where the edge's tangent
// puts it.
bool dragAtAngle(float edge, float& dx, float& dy) {
    const float r = 40;
    dx = r * std::cos(edge);
    dy = r * std::sin(edge);
    for (int i = 0; i < 64; ++i) {
        const float a = std::atan2(dy, dx);
        if (a == edge) return true;
        const bool up = dx > 0 ? a < edge : a > edge;  // turning towards the edge raises dy
        dy = std::nextafter(dy, up ? INFINITY : -INFINITY);
    }
    return false;
}

TEST(DragSectors, AnglesPickTheDirection) {
    struct Row {
        float angle;
        int direction;
    };
    const float low = GameScene::kSectorLow, high = GameScene::kSectorHigh;
    const Row rows[] = {
        {0.0f, DIR_RIGHT},    {0.7849f, DIR_RIGHT}, {0.7851f, DIR_UP},    {1.5708f, DIR_UP},
        {2.3549f, DIR_UP},    {2.3551f, DIR_LEFT},  {3.1416f, DIR_LEFT},  {-2.3551f, DIR_LEFT},
        {-2.3549f, DIR_DOWN}, {-1.5708f, DIR_DOWN}, {-0.7851f, DIR_DOWN}, {-0.7849f, DIR_RIGHT},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GameScene::directionForDrag(40 * std::cos(r.angle), 40 * std::sin(r.angle)), r.direction)
            << "angle " << r.angle;
    // Each edge as the exact float, and the floats on either side of it: the
    // edges belong to up and down.
    const Row edges[] = {
        {std::nextafter(low, 0.0f), DIR_RIGHT},   {low, DIR_UP},     {std::nextafter(low, 4.0f), DIR_UP},
        {std::nextafter(high, 0.0f), DIR_UP},     {high, DIR_UP},    {std::nextafter(high, 4.0f), DIR_LEFT},
        {std::nextafter(-high, -4.0f), DIR_LEFT}, {-high, DIR_DOWN}, {std::nextafter(-high, 0.0f), DIR_DOWN},
        {std::nextafter(-low, -4.0f), DIR_DOWN},  {-low, DIR_DOWN},  {std::nextafter(-low, 0.0f), DIR_RIGHT},
    };
    for (const Row& r : edges) {
        EXPECT_EQ(GameScene::directionForAngle(r.angle), r.direction) << "angle " << r.angle;
        float dx = 0, dy = 0;
        if (dragAtAngle(r.angle, dx, dy)) {
            EXPECT_EQ(GameScene::directionForDrag(dx, dy), r.direction) << "drag " << dx << ", " << dy;
        }
    }
    // The edges themselves are reached by real drags.
    for (float edge : {low, high, -high, -low}) {
        float dx = 0, dy = 0;
        EXPECT_TRUE(dragAtAngle(edge, dx, dy)) << "no drag of angle " << edge;
    }
    // Exactly 45 degrees up-right is pi/4, above 0.785: up.
    EXPECT_EQ(GameScene::directionForDrag(30, 30), DIR_UP);
    // Exactly -135 degrees is -3pi/4, below -2.355: left.
    EXPECT_EQ(GameScene::directionForDrag(-30, -30), DIR_LEFT);
    // 135 degrees (3pi/4) is above 2.355: left; -45 degrees is below -0.785: down.
    EXPECT_EQ(GameScene::directionForDrag(-30, 30), DIR_LEFT);
    EXPECT_EQ(GameScene::directionForDrag(30, -30), DIR_DOWN);
}

TEST_F(PlayTest, DragDecidesAtThirtyPoints) {
    open(2);
    struct Row {
        float dx, dy;
        int direction;
    };
    const Row rows[] = {
        {0, -29, DIR_NONE},   {0, -30, DIR_DOWN},   {29, 0, DIR_NONE},      {30, 0, DIR_RIGHT},
        {-21, -21, DIR_NONE}, {-22, -22, DIR_LEFT}, {21.3f, 21.3f, DIR_UP},
    };
    for (const Row& r : rows) {
        rt.touchDown(240, 400);
        rt.touchMove(240 + r.dx, 400 + r.dy);
        EXPECT_EQ(play->getMoveDirection(), r.direction) << r.dx << ", " << r.dy;
        rt.touchUp(240 + r.dx, 400 + r.dy);
        EXPECT_EQ(play->getMoveDirection(), DIR_NONE);  // lifting clears the decision
    }
    // Released before the next frame: no run starts.
    EXPECT_TRUE(play->getMe().ready);
    rt.step(2);
    EXPECT_TRUE(play->getMe().ready);
}

TEST_F(PlayTest, AContinuingDragDecidesAgainFromWhereItLastDecided) {
    open(2);
    rt.touchDown(240, 400);
    rt.touchMove(240, 430);
    EXPECT_EQ(play->getMoveDirection(), DIR_UP);
    rt.touchMove(260, 430);  // 20 points from the new reference: nothing new
    EXPECT_EQ(play->getMoveDirection(), DIR_UP);
    rt.touchMove(270, 430);
    EXPECT_EQ(play->getMoveDirection(), DIR_RIGHT);
    rt.touchUp(270, 430);
}

TEST_F(PlayTest, ARefusedMoveCostsNothing) {
    open(2);
    // A walled direction from the start cell.
    const Character start = play->getMe();
    const MazeCube* cube = play->maze().cell(start.column, start.row);
    int walled = DIR_NONE;
    for (int d = DIR_UP; d <= DIR_RIGHT; ++d)
        if (cube->hasWall(d)) walled = d;
    ASSERT_NE(walled, DIR_NONE);
    const engine::Vec2 at = play->getMyMarker()->getPosition();
    const int elapsed = play->getElapsedSeconds();
    dragTowards(walled);
    rt.step(3);
    EXPECT_TRUE(play->getMe().ready);
    EXPECT_EQ(play->getMoveDirection(), DIR_NONE);
    EXPECT_EQ(play->getMe().column, start.column);
    EXPECT_EQ(play->getMe().row, start.row);
    EXPECT_EQ(play->getMyMarker()->getPosition(), at);
    EXPECT_EQ(soundCount("cursor_move"), 0);
    EXPECT_EQ(play->getElapsedSeconds(), elapsed);
    // The next open direction runs at once.
    dragTowards(routeDirectionHere());
    rt.step();
    EXPECT_FALSE(play->getMe().ready);
}

TEST_F(PlayTest, ARunPlaysOneFootstepPerCellAndEndsOnTheCellCentre) {
    open(2);
    const int d = routeDirectionHere();
    const int cells = runCellsHere(d);
    ASSERT_GT(cells, 0);
    dragTowards(d);
    waitIdle();
    EXPECT_EQ(soundCount("cursor_move"), cells);
    EXPECT_EQ(play->getMyMarker()->getPosition(), play->cellCenter(play->getMe().column, play->getMe().row));
    EXPECT_EQ(play->getMyMarker()->getRotation(), maze::markerRotation(play->maze().runDirection[cells - 1]));
    // The trail has followed the marker.
    engine::MotionStreak* trail = nullptr;
    for (auto& child : play->getChildren())
        if (auto* s = dynamic_cast<engine::MotionStreak*>(child.get())) trail = s;
    ASSERT_NE(trail, nullptr);
    rt.step();
    EXPECT_EQ(trail->getPosition(), play->getMyMarker()->getPosition());
    EXPECT_GT(trail->getPoints().size(), 1u);
    EXPECT_EQ(trail->getColor(), engine::Color3B(255, 122, 33));
}

TEST_F(PlayTest, HintSpendsOneItemWhileTheRouteIsShown) {
    setItems(2);
    open(2);
    rt.step();
    ASSERT_EQ(play->getSearchButton()->getTag(), GameScene::kSearchButtonTag);
    EXPECT_NE(rt.findByImage("ingame/ea02.png"), nullptr);
    rt.tapNode(play->getSearchButton());
    EXPECT_EQ(PlayerInfo::Instance()->getSearchItem(), 1);
    const int segments = int(rt.findAllByTag(GameScene::kRouteSegmentTag, play->getRouteBatch()).size());
    EXPECT_EQ(segments, play->maze().routeLength - 1);  // the last route cell has no segment
    EXPECT_EQ(soundCount("used_item"), 1);
    rt.tapNode(play->getSearchButton());  // again while shown: nothing spent
    EXPECT_EQ(PlayerInfo::Instance()->getSearchItem(), 1);
    EXPECT_EQ(soundCount("used_item"), 2);
    rt.step();
    EXPECT_NE(rt.findByImage("ingame/ea01.png"), nullptr);
    rt.advance(8.7f);
    EXPECT_EQ(rt.findAllByTag(GameScene::kRouteSegmentTag, play->getRouteBatch()).size(), 0u);
    EXPECT_EQ(soundCount("hint_item_out"), 1);
    // Gone: the next press spends again.
    rt.tapNode(play->getSearchButton());
    EXPECT_EQ(PlayerInfo::Instance()->getSearchItem(), 0);
}

TEST_F(PlayTest, HintWithoutItemsBlinksAndStaysVisible) {
    setItems(1);
    open(2);
    rt.tapNode(play->getSearchButton());
    ASSERT_EQ(PlayerInfo::Instance()->getSearchItem(), 0);
    // The button switches one frame before the count image does.
    EXPECT_NE(rt.findByImage("ingame/ea01.png"), nullptr);
    rt.step();
    EXPECT_EQ(play->getSearchButton()->getTag(), GameScene::kSearchButtonEmptyTag);
    EXPECT_NE(rt.findByImage("ingame/ea01.png"), nullptr);
    rt.step();
    engine::Node* count = rt.findByImage("ingame/ea00.png");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(rt.findByImage("ingame/ea01.png"), nullptr);
    // The new count stays readable above its frame.
    EXPECT_GT(count->getZOrder(), rt.findByTag(GameScene::kSearchCountBaseTag, play)->getZOrder() - 1);
    rt.advance(10.0f);  // the route, the wobbles and the sparkles are gone

    rt.tapNode(play->getSearchButton());
    EXPECT_EQ(PlayerInfo::Instance()->getSearchItem(), 0);
    rt.advance(0.15f);
    EXPECT_LT(play->getSearchButton()->getOpacity(), 255);  // blinking
    rt.advance(1.0f);
    EXPECT_EQ(play->getSearchButton()->getOpacity(), 255);
    EXPECT_EQ(play->getSearchButton()->getNumberOfRunningActions(), 0u);
}

TEST_F(PlayTest, PauseFreezesTheClockAndContinueResumesIt) {
    open(2);
    rt.advance(2.5f);
    const int elapsed = play->getElapsedSeconds();
    ASSERT_EQ(elapsed, 2);
    rt.tapNode(rt.findByImage("ingame/pause.png"));
    ASSERT_NE(pauseLayer(), nullptr);
    EXPECT_TRUE(rt.director().isPaused());
    EXPECT_EQ(soundCount("button"), 1);
    rt.advance(5.0f);
    EXPECT_EQ(play->getElapsedSeconds(), elapsed);
    rt.tapNode(rt.findByImage("ingame/pause.png"));  // the overlay is not opened twice
    EXPECT_EQ(pauseLayers(), 1);
    // Continue: the overlay goes away and takes the pause with it.
    play->removeChildByTag(GameScene::kPauseLayerTag);
    EXPECT_FALSE(rt.director().isPaused());
    rt.advance(1.0f);
    EXPECT_EQ(play->getElapsedSeconds(), elapsed + 1);
}

// The pause overlay's two questions lay out and draw their texts in the frame
// they open without loading a glyph, in every language: the play loads them
// when it is built (the first use of a character, above all of the Korean and
// Japanese font, costs several frames' work).
TEST_F(PlayTest, ThePauseQuestionsOpenWithEveryGlyphLoaded) {
    for (const char* language : {"en", "kr", "jp"}) {
        SCOPED_TRACE(language);
        GameManager::Instance()->setLanguage(language);
        StringUtil::instance()->loadTxt(language);
        open(2);
        const uint64_t loaded = engine::Font::glyphsLoaded();
        rt.pressBack();
        ASSERT_NE(pauseLayer(), nullptr);
        struct Question {
            const char* button;
            int tag;
            const char* text;
        };
        for (const Question& q : {Question{"popup/menu.png", 0, "GO_TO_MAIN_DESCRIPTION"},
                                  Question{"popup/retry.png", 1, "RESTART_DESCRIPTION"}}) {
            SCOPED_TRACE(q.text);
            rt.tapNode(rt.findByImage(q.button, pauseLayer()));
            auto* popup = dynamic_cast<ChoicePopup*>(pauseLayer()->getChildByTag(q.tag));
            ASSERT_NE(popup, nullptr);
            rt.step();
            EXPECT_EQ(popup->getMessageLabel()->getString(), StringUtil::instance()->getText(q.text));
            ASSERT_NE(popup->getMessageLabel()->getTexture(), nullptr);
            EXPECT_EQ(engine::Font::glyphsLoaded(), loaded);
            rt.pressBack();  // closes only the question
            ASSERT_EQ(pauseLayer()->getChildByTag(q.tag), nullptr);
        }
    }
}

TEST_F(PlayTest, BackKeyOpensThePauseOverlayOnlyWhenNothingCoversThePlay) {
    open(2);
    rt.pressBack();
    ASSERT_NE(pauseLayer(), nullptr);
    EXPECT_TRUE(rt.director().isPaused());
    // The second press reaches the play first, which sees the overlay and opens
    // no other; then the overlay, which closes itself and the play goes on.
    rt.pressBack();
    EXPECT_EQ(pauseLayers(), 0);
    EXPECT_FALSE(rt.director().isPaused());
    // With the result overlay shown the key does nothing.
    play->finishGame(false);
    rt.step();
    ASSERT_EQ(resultLayers(), 1);
    rt.pressBack();
    EXPECT_EQ(pauseLayer(), nullptr);
}

TEST_F(PlayTest, ComingBackFromTheBackgroundPausesThePlay) {
    open(2);
    GameManager::Instance()->pause_app();
    rt.step();
    ASSERT_NE(pauseLayer(), nullptr);
    EXPECT_TRUE(rt.director().isPaused());
    play->removeChildByTag(GameScene::kPauseLayerTag);
    EXPECT_FALSE(GameManager::Instance()->isPause());
    rt.step(2);
    EXPECT_EQ(pauseLayer(), nullptr);
}

TEST_F(PlayTest, FinishRemovesAnOpenPauseOverlay) {
    open(2);
    rt.pressBack();
    ASSERT_NE(pauseLayer(), nullptr);
    play->finishGame(false);
    play->update(0);  // the update runs although the director is paused by the overlay
    EXPECT_EQ(pauseLayer(), nullptr);
    EXPECT_EQ(resultLayers(), 1);
    EXPECT_TRUE(hasLog("is net work - 0"));
}

TEST_F(PlayTest, StartAnimationTurnsTouchOnAfterOnePointTwoSeconds) {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::STAGE);
    gm->setCurrentLevel(3);
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    rt.run(scene.get());
    play = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    EXPECT_FALSE(play->isTouchEnabled());
    rt.advance(1.15f);
    EXPECT_FALSE(play->isTouchEnabled());
    rt.advance(0.1f);
    EXPECT_TRUE(play->isTouchEnabled());
    EXPECT_TRUE(play->isScheduled("updateTime_stage"));
    play->setTouchable(play, nullptr);
    EXPECT_FALSE(play->isTouchEnabled());
    play->setTouchable(play, kOn);
    EXPECT_TRUE(play->isTouchEnabled());
}

TEST_F(PlayTest, TheSceneSaysGoodbyeWhenReplaced) {
    open(2);
    rt.run(engine::Scene::create().get());
    rt.step();
    EXPECT_TRUE(hasLog("game scene dealloc"));
}
