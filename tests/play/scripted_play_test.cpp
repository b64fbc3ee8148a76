// Whole plays driven by drags, as a player would play them.
#include <cmath>

#include "play/PlayLauncher.h"
#include "tests/play/PlayFixture.h"

namespace {

// One drag direction for each tutorial step, indexed by the step number. The tutorial play below
// loops over exactly seven steps, so a change of length here needs the same change in that loop's
// bound.
constexpr int kTutorialDrags[] = {DIR_DOWN, DIR_DOWN, DIR_DOWN, DIR_RIGHT, DIR_DOWN, DIR_RIGHT, DIR_UP};

}  // namespace

TEST_F(PlayTest, BuildingSendsThePlayMessagesOfTheMode) {
    open(2);
    // The codes are compared as a whole list, so a missing, extra or reordered message fails. Both
    // modes begin with 67 and 96 and differ in the last code: 64 for a stage, 99 for time attack.
    EXPECT_EQ(host.codes(), (std::vector<int>{67, 96, 64}));
    host.clear();
    open(600, GameMode::TIME_ATTACK);
    EXPECT_EQ(host.codes(), (std::vector<int>{67, 96, 99}));
    EXPECT_NE(rt.findByText("00:00"), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/ui_lens.png"), nullptr);  // no hint button in time attack
}

TEST_F(PlayTest, TutorialPlayedByDragsReachesTheResultWithThreeStars) {
    open(1);
    ASSERT_TRUE(play->isTutorial());
    for (int step = 0; step < 7; ++step) {
        // The step is checked only between runs, when the previous drag has played out. A finish
        // that came too early would stop the test here with the step in the message.
        waitIdle();
        ASSERT_FALSE(GameManager::Instance()->isFinishGame()) << "finished early at step " << step;
        ASSERT_EQ(play->getTutorialStep(), step);
        dragTowards(kTutorialDrags[step]);
        rt.step();
        // A cleared `ready` is the sign that the drag was accepted and a run began; the frame
        // stepped just before gives the scene time to act on it.
        EXPECT_FALSE(play->getMe().ready) << "drag of step " << step << " started no run";
    }
    rt.advance(3.0f);
    ASSERT_TRUE(GameManager::Instance()->isFinishGame());
    EXPECT_TRUE(GameManager::Instance()->isWin());
    EXPECT_EQ(resultLayers(), 1);
    // The game manager counts grades from 0 and the saved record holds one more, so three stars
    // are 2 here and 3 in the record. That leaves 0 in the record for a stage without a clear.
    EXPECT_EQ(GameManager::Instance()->getClearGrade(), 2);
    EXPECT_EQ(PlayerInfo::Instance()->getClearGrade(1), 3);
    EXPECT_EQ(PlayerInfo::Instance()->getClearLevel(), 1);
    EXPECT_EQ(rt.findByImage("ingame/x.png"), nullptr);
    EXPECT_FALSE(host.sent(69));  // stage 1 is not a tenth stage
}

TEST_F(PlayTest, TutorialRefusesAWrongDragWithTheCross) {
    open(1);
    waitIdle();
    // This is a copy, not a reference, so the cell comparison after the refused drag has the old
    // position to compare with.
    const Character before = play->getMe();
    dragTowards(DIR_RIGHT);
    engine::Node* cross = rt.findByImage("ingame/x.png");
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->getScale(), 2.0f);
    EXPECT_FALSE(play->isTouchEnabled());  // blocked while the cross shows
    EXPECT_EQ(play->getMoveDirection(), DIR_NONE);
    rt.advance(0.7f);
    // The cross is looked up again by its image because it has left the scene by now; the pointer
    // taken above must not be used after this wait.
    EXPECT_EQ(rt.findByImage("ingame/x.png"), nullptr);
    EXPECT_TRUE(play->isTouchEnabled());
    EXPECT_EQ(play->getTutorialCounter(), 1);
    EXPECT_EQ(play->getMe().column, before.column);
    EXPECT_EQ(play->getMe().row, before.row);

    // A second cross brings the guide line back and resets the count.
    dragTowards(DIR_LEFT);
    rt.advance(0.7f);
    EXPECT_EQ(play->getTutorialCounter(), 0);
    EXPECT_NE(rt.findByImage("ingame/guide.png"), nullptr);

    // The allowed direction is taken.
    waitIdle();
    dragTowards(DIR_DOWN);
    rt.step();
    EXPECT_FALSE(play->getMe().ready);
}

TEST_F(PlayTest, TutorialCrossFadesInThenOut) {
    open(1);
    waitIdle();
    dragTowards(DIR_RIGHT);
    engine::Node* cross = rt.findByImage("ingame/x.png");
    ASSERT_NE(cross, nullptr);
    // Over its first 0.3 s (18 frames, two of them run by the drag) the cross
    // comes up from nothing; then it goes.
    int last = -1;
    // The count starts at 2 because the drag has already run two frames. Opacity has to rise on
    // each frame and may exceed the straight line to 255 by at most 2: on frame 9 the line gives
    // 127.5, rounded to 128, so 130 is the most allowed.
    for (int frame = 2; frame < 18; ++frame) {
        SCOPED_TRACE(frame);
        const int opacity = cross->getOpacity();
        EXPECT_GT(opacity, last);
        EXPECT_LE(opacity, int(std::lround(255.0 * frame / 18.0)) + 2);
        last = opacity;
        rt.step();
    }
    EXPECT_EQ(int(cross->getOpacity()), 255);
    rt.advance(0.15f);
    EXPECT_LT(cross->getOpacity(), 160);
}

TEST_F(PlayTest, StageLostOnTime) {
    open(2);
    const int limit = play->getTimeLimit();
    ASSERT_EQ(limit, 80);
    // Stops at 79.5 s, just short of the limit of 80; the next full second then carries the clock
    // over it.
    rt.advance(float(limit) - 0.5f);
    EXPECT_FALSE(GameManager::Instance()->isFinishGame());
    EXPECT_EQ(soundCount("ingame_time_alarm"), 1);  // at second 70
    rt.advance(1.0f);
    ASSERT_TRUE(GameManager::Instance()->isFinishGame());
    EXPECT_FALSE(GameManager::Instance()->isWin());
    // A lost stage has grade -1, which matches the 0 that the record keeps for it, while the clear
    // time reads the full limit.
    EXPECT_EQ(GameManager::Instance()->getClearGrade(), -1);
    EXPECT_EQ(GameManager::Instance()->getClearTime(), limit);
    EXPECT_EQ(PlayerInfo::Instance()->getClearGrade(2), 0);
    EXPECT_EQ(PlayerInfo::Instance()->getClearLevel(), 0);
    EXPECT_EQ(resultLayers(), 1);
    EXPECT_NE(rt.findByImage("ingame/ui_timestar001.png"), nullptr);
    EXPECT_NE(rt.findByImage("ingame/ui_timestar101.png"), nullptr);
    EXPECT_NE(rt.findByImage("ingame/ui_timestar201.png"), nullptr);
    EXPECT_NEAR(play->getTimeBar()->getPercentage(), 0.0f, 0.5f);
    // The clock has stopped.
    rt.advance(3.0f);
    EXPECT_EQ(play->getElapsedSeconds(), limit);
}

TEST_F(PlayTest, TimeAttackRecordsABestTime) {
    open(501, GameMode::TIME_ATTACK);
    followRoute();
    ASSERT_TRUE(GameManager::Instance()->isFinishGame());
    EXPECT_TRUE(GameManager::Instance()->isWin());
    const float t = play->getTimeAttackTime();
    EXPECT_GT(t, 1.0f);
    EXPECT_FLOAT_EQ(GameManager::Instance()->getTimeAttackClearTime(), t);
    EXPECT_FLOAT_EQ(PlayerInfo::Instance()->getBestTimeAttackTime(), t);
    EXPECT_EQ(resultLayers(), 1);  // at once, no full-screen ad
    EXPECT_FALSE(host.sent(69));
    // The running display shows the time.
    char text[16];
    // The fraction is cut off, not rounded: 65.9 s shows as 01:05.
    std::snprintf(text, sizeof text, "%02d:%02d", int(t) / 60, int(t) % 60);
    EXPECT_NE(rt.findByText(text), nullptr);
    rt.advance(1.0f);
    EXPECT_FLOAT_EQ(play->getTimeAttackTime(), t);  // stopped
}

TEST_F(PlayTest, TimeAttackFromTheFinishGateEndsOnTheStartGate) {
    open(650, GameMode::TIME_ATTACK, true);
    MazeModel& m = play->maze();
    // Both gates are read before the route is played. In this reversed play the marker must begin
    // on the finish cell, and the goal gate must stand at the start cell.
    const MazePoint start = m.findStart(), finish = m.findFinish();
    EXPECT_EQ(play->getMyMarker()->getPosition(), play->cellCenter(int(finish.column), int(finish.row)));
    EXPECT_EQ(play->getGoalGate()->getPosition(), gateSpot(play, int(start.column), int(start.row)));
    followRoute();
    ASSERT_TRUE(GameManager::Instance()->isWin());
    EXPECT_EQ(play->getMe().column, int(start.column));
    EXPECT_EQ(play->getMe().row, int(start.row));
    EXPECT_GT(PlayerInfo::Instance()->getBestTimeAttackTime(), 0.0f);
}

// Finishes the level with the stage clock at `seconds` (the last run is timed
// to end half a second after that tick).
struct GradeCase {
    int level;
    int seconds;
    // Counted from 0 as in the game manager: 2 is three stars, 0 is one star.
    int grade;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the type.
void PrintTo(const GradeCase& c, std::ostream* os) {
    *os << "level " << c.level << " in " << c.seconds << " s";
}

class StageGradeTest : public PlayTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(StageGradeTest, ClearTimeGivesTheStars) {
    const GradeCase c = GetParam();
    open(c.level);
    // With `true` the route stops short of the goal, leaving one last run that the test can time
    // itself.
    followRoute(true);
    ASSERT_FALSE(GameManager::Instance()->isFinishGame());
    const int d = routeDirectionHere();
    // The length of the last run: its cells times the time for one cell, plus three frames of
    // margin.
    const float runTime =
        float(runCellsHere(d)) * play->getCellMoveTime() + 3 * testing_support::TestRuntime::kDt;
    // The loop below can only wait, so the target second must still lie ahead by more than the
    // last run.
    ASSERT_LT(float(play->getElapsedSeconds()) + runTime, float(c.seconds)) << "the route took too long";
    int framesSinceTick = 0, last = play->getElapsedSeconds();
    for (;;) {
        // The time left until half a second past the target's tick. With target 19, the clock at
        // 17 and half a second gone since that tick, it is 2 - 0.5 + 0.5 = 2 s. Aiming for the
        // middle of the second leaves room on both sides before the clock would read another
        // value.
        const float untilTarget = float(c.seconds - play->getElapsedSeconds()) -
                                  float(framesSinceTick) * testing_support::TestRuntime::kDt + 0.5f;
        if (untilTarget <= runTime) break;
        rt.step();
        ++framesSinceTick;
        // The clock gives whole seconds only, so the part of the second already gone is counted in
        // frames from each change of its value.
        if (play->getElapsedSeconds() != last) {
            last = play->getElapsedSeconds();
            framesSinceTick = 0;
        }
    }
    dragTowards(d);
    rt.advance(runTime + 0.1f);
    ASSERT_TRUE(GameManager::Instance()->isWin());
    EXPECT_EQ(GameManager::Instance()->getClearTime(), c.seconds);
    EXPECT_EQ(GameManager::Instance()->getClearGrade(), c.grade);
    EXPECT_EQ(PlayerInfo::Instance()->getClearGrade(c.level), c.grade + 1);
}

// The cases sit in pairs on both sides of a threshold, such as 19 and 20 on level 2.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, StageGradeTest,
    ::testing::Values(GradeCase{2, 19, 2}, GradeCase{2, 20, 1}, GradeCase{2, 39, 1}, GradeCase{2, 40, 0},
                      GradeCase{501, 140, 2}, GradeCase{501, 141, 1}, GradeCase{501, 158, 1},
                      GradeCase{501, 159, 0}, GradeCase{150, 35, 2}, GradeCase{150, 36, 1},
                      GradeCase{150, 72, 0}, GradeCase{300, 71, 2}, GradeCase{300, 72, 1},
                      GradeCase{300, 89, 1}, GradeCase{300, 90, 0}),
    [](const auto& info) {
        // GoogleTest needs a unique name of letters, digits and underscores for each case, here
        // for example Level2In19s.
        return "Level" + std::to_string(info.param.level) + "In" + std::to_string(info.param.seconds) + "s";
    });

TEST(StageGrade, ExamplesOfTheLevelClasses) {
    struct Row {
        int elapsed, limit;
        // Fractions of the limit below which a clear earns three or two stars. For 80 s, 0.24
        // gives 19.2, so 19 still has grade 2 and 20 has 1; 0.5 gives 40, and exactly 40 already
        // falls to grade 0.
        float three, two;
        int grade;
    };
    const Row rows[] = {
        {19, 80, 0.24f, 0.5f, 2},    {20, 80, 0.24f, 0.5f, 1},    {39, 80, 0.24f, 0.5f, 1},
        {40, 80, 0.24f, 0.5f, 0},    {80, 80, 0.24f, 0.5f, 0},    {0, 80, 0.24f, 0.5f, 2},
        {140, 180, 0.78f, 0.88f, 2}, {141, 180, 0.78f, 0.88f, 1}, {158, 180, 0.78f, 0.88f, 1},
        {159, 180, 0.78f, 0.88f, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GameScene::stageGrade(r.elapsed, r.limit, r.three, r.two), r.grade)
            << r.elapsed << " s of " << r.limit;
}

TEST_F(PlayTest, StarMarkersDimAndAlarmSoundsOnTheirSeconds) {
    open(2);
    // The waits add up to half seconds (18.5, 19.5, 39.5, 40.5, 70.5), so no check falls on a
    // tick. The first marker changes at second 19, the whole part of 19.2, although a clear at 19
    // still earns three stars.
    rt.advance(18.5f);
    EXPECT_EQ(rt.findByImage("ingame/ui_timestar201.png"), nullptr);
    rt.advance(1.0f);  // second 19
    EXPECT_NE(rt.findByImage("ingame/ui_timestar201.png"), nullptr);
    rt.advance(20.0f);  // second 39
    EXPECT_EQ(rt.findByImage("ingame/ui_timestar101.png"), nullptr);
    rt.advance(1.0f);  // second 40
    EXPECT_NE(rt.findByImage("ingame/ui_timestar101.png"), nullptr);
    EXPECT_EQ(soundCount("ingame_time_alarm"), 0);
    rt.advance(30.0f);  // second 70
    EXPECT_EQ(soundCount("ingame_time_alarm"), 1);
}

// On stages 201-500 the thresholds 0.48 x 150 and 0.6 x 150 are whole seconds.
TEST_F(PlayTest, StarMarkersOfStage300DimOnTheWholeSeconds) {
    open(300);
    rt.advance(71.5f);  // second 71
    EXPECT_EQ(rt.findByImage("ingame/ui_timestar201.png"), nullptr);
    rt.advance(1.0f);  // second 72
    // The threshold is 72 with no fraction, so marker and grade change on the same second: a clear
    // at 71 has grade 2, one at 72 has grade 1.
    EXPECT_NE(rt.findByImage("ingame/ui_timestar201.png"), nullptr);
    rt.advance(17.0f);  // second 89
    EXPECT_EQ(rt.findByImage("ingame/ui_timestar101.png"), nullptr);
    rt.advance(1.0f);  // second 90
    EXPECT_NE(rt.findByImage("ingame/ui_timestar101.png"), nullptr);
    EXPECT_EQ(soundCount("ingame_time_alarm"), 0);
    rt.advance(42.0f);  // second 132
    EXPECT_EQ(soundCount("ingame_time_alarm"), 1);
}

struct AdCase {
    int level;
    bool ad;
};

void PrintTo(const AdCase& c, std::ostream* os) {
    *os << "stage " << c.level;
}

class FullAdTest : public PlayTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(FullAdTest, EveryTenthStageAsksForTheAdAndShowsTheResultLater) {
    const AdCase c = GetParam();
    open(c.level);
    followRoute();
    ASSERT_TRUE(GameManager::Instance()->isFinishGame());
    rt.step();
    EXPECT_EQ(host.count(69), c.ad ? 1 : 0);
    // On a stage with the ad the result is held back at first and shows within the next 0.45 s; on
    // the others it is there after one frame.
    EXPECT_EQ(resultLayers(), c.ad ? 0 : 1);
    rt.advance(0.45f);
    EXPECT_EQ(resultLayers(), 1);
    EXPECT_EQ(host.count(69), c.ad ? 1 : 0);  // once per scene
}

INSTANTIATE_TEST_SUITE_P(Stages, FullAdTest,
                         ::testing::Values(AdCase{10, true}, AdCase{20, true}, AdCase{11, false}),
                         [](const auto& info) { return "Stage" + std::to_string(info.param.level); });

TEST_F(PlayTest, OpenPlayStartsTheRequestedPlay) {
    ASSERT_TRUE(openPlay(GameMode::STAGE, 37));
    rt.step();
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), 37);
    EXPECT_NE(dynamic_cast<GameScene*>(rt.scene()->getChildren().front().get()), nullptr);

    // The clock is pinned because the time attack level is drawn from it; the repeated call below
    // relies on the second not changing.
    rt.clock().setSeconds(1766448000);
    ASSERT_TRUE(openPlay(GameMode::TIME_ATTACK, 0));
    rt.step();
    const int level = GameManager::Instance()->getCurrentLevel();
    EXPECT_GE(level, 501);
    EXPECT_LE(level, 1000);
    EXPECT_EQ(GameManager::Instance()->getGameMode(), GameMode::TIME_ATTACK);
    EXPECT_FALSE(GameManager::Instance()->getStartFinishPosition());
    // The same second draws the same level.
    ASSERT_TRUE(openPlay(GameMode::TIME_ATTACK, 0));
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), level);

    // A dark stage plays its maze level, clamped to the 600 dark stages.
    const int darkStages[][3] = {{1, 1, 12}, {21, 21, 102}, {600, 600, 1000}, {0, 1, 12}, {601, 600, 1000}};
    // Each row holds the stage asked for, the stage kept and the maze level played: 21 stays 21
    // and plays level 102, while 0 becomes 1 and 601 becomes 600.
    for (const auto& row : darkStages) {
        ASSERT_TRUE(openPlay(GameMode::DARK, row[0])) << row[0];
        EXPECT_EQ(GameManager::Instance()->getGameMode(), GameMode::DARK);
        EXPECT_EQ(GameManager::Instance()->getCUrrentLevelDarkMode(), row[1]) << row[0];
        EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), row[2]) << row[0];
        EXPECT_FALSE(GameManager::Instance()->isNetWork());
    }
    // A mode that has no play of its own does not open.
    EXPECT_FALSE(openPlay(GameMode::Type(3), 1));
}
