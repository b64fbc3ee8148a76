// The two stage lists: where they open, how the path glides and re-labels
// its window, the resets at both ends, taps and drags, and what a tap starts.
#include <climits>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "StageListFixture.h"
#include "engine/core/DrawList.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "play/PlayLauncher.h"

namespace {

// --- building

struct BuildCase {
    bool dark;
    int clearLevel;
    int index;
    float offset;
    float position;
};
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << (c.dark ? "dark" : "numbered") << " clear level " << c.clearLevel;
}

class StageListBuildTest : public StageListTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(StageListBuildTest, OpensNearTheHighestClearedStage) {
    const BuildCase& c = GetParam();
    openAtClearLevel(c.clearLevel, c.dark);
    const int stageCount = c.dark ? kDarkStageCount : kStageCount;
    EXPECT_EQ(list->getScrollIndex(), c.index);
    EXPECT_FLOAT_EQ(list->getScrollPosition(), c.position);
    EXPECT_TRUE(logged(" position : "));
    // Slot 0 rests at -490 plus the offset; every slot shows 8 x index + slot - 15.
    EXPECT_FLOAT_EQ(list->onScreen(list->slot(0)->button).y, -490 + c.offset);
    for (int i = 0; i < StageListCore::kSlotCount; ++i) {
        StageListItem* item = list->slot(i);
        const int stage = 8 * c.index + i - 15;
        const bool inList = stage >= 1 && stage <= stageCount;
        ASSERT_EQ(item->button->isVisible(), inList) << "slot " << i;
        if (!inList) continue;
        EXPECT_EQ(item->stage(), stage);
        EXPECT_FLOAT_EQ(list->onScreen(item->button).y, 140.0f * float(i / 4) - 490 + c.offset);
        // Open exactly up to the stage after the highest cleared one.
        EXPECT_EQ(item->lock->isVisible(), stage > c.clearLevel + 1) << "stage " << stage;
    }
    // The next stage to play is in the window, open; on the screen unless the
    // window jumped to the last index (the next stage is then one row below).
    const int next = std::min(c.clearLevel + 1, stageCount);
    ASSERT_NE(shown(next), nullptr);
    EXPECT_FALSE(shown(next)->lock->isVisible());
    if (c.clearLevel / 8 == c.index || next == stageCount) {
        EXPECT_GT(yOf(next), 0);
        EXPECT_LT(yOf(next), 800);
    } else {
        EXPECT_FLOAT_EQ(yOf(next), -140);
    }
    // Nothing moves by itself afterwards.
    rt.advance(1.0f);
    EXPECT_FLOAT_EQ(list->getScrollPosition(), c.position);
    EXPECT_EQ(list->getScrollIndex(), c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, StageListBuildTest,
    ::testing::Values(BuildCase{false, 0, 0, 0, 0}, BuildCase{false, 3, 0, 0, 0},
                      BuildCase{false, 4, 0, -70, -70}, BuildCase{false, 20, 2, -70, -630},
                      BuildCase{false, 968, 121, 70, -33810}, BuildCase{false, 975, 121, -70, -33950},
                      BuildCase{false, 976, 123, 70, -34370}, BuildCase{false, 980, 123, -70, -34510},
                      BuildCase{false, 1000, 123, 70, -34370}, BuildCase{true, 0, 0, 0, 0},
                      BuildCase{true, 575, 71, -70, -19950}, BuildCase{true, 576, 73, 70, -20370},
                      BuildCase{true, 587, 73, 70, -20370}, BuildCase{true, 588, 73, 0, -20440},
                      BuildCase{true, 590, 73, 0, -20440}),
    [](const ::testing::TestParamInfo<BuildCase>& info) {
        return std::string(info.param.dark ? "Dark" : "Numbered") + std::to_string(info.param.clearLevel);
    });

TEST_F(StageListTest, AFreshPlayerSeesTheTutorialOnStageOneAndEverythingElseLocked) {
    open();
    ASSERT_NE(shown(1), nullptr);
    EXPECT_EQ(shown(1)->label->getString(), "");
    ASSERT_NE(list->getTutorial(), nullptr);
    EXPECT_TRUE(list->getTutorial()->isVisible());
    EXPECT_EQ(list->onScreen(list->getTutorial()), list->onScreen(shown(1)->button));
    EXPECT_FALSE(shown(1)->lock->isVisible());
    EXPECT_FALSE(shown(1)->lowerConnector->isVisible());  // nothing below stage 1
    EXPECT_TRUE(shown(1)->lowerRowLine->isVisible());
    EXPECT_EQ(shown(2)->label->getString(), "2");
    EXPECT_TRUE(shown(2)->lock->isVisible());
    EXPECT_TRUE(host.sent(JNIType::BANNER_SHOW));
    EXPECT_TRUE(played("single_stage"));
}

TEST_F(StageListTest, ShowsTheGradesAndTheTotalOfStars) {
    pi->setClearLevel(3);
    pi->setClearGrade(1, 3);
    pi->setClearGrade(2, 1);
    pi->setClearGrade(3, 2);
    open();
    const int expected[] = {3, 1, 2, 0};
    for (int stage = 1; stage <= 4; ++stage) {
        auto* item = static_cast<Item*>(shown(stage));
        ASSERT_NE(item, nullptr);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(item->star(s)->isVisible(), s < expected[stage - 1]) << stage << " star " << s;
        // Left, middle and right of the button.
        const engine::Vec2 b = list->onScreen(item->button);
        EXPECT_EQ(list->onScreen(item->star(0)), engine::Vec2(b.x - 22, b.y - 27));
        EXPECT_EQ(list->onScreen(item->star(1)), engine::Vec2(b.x, b.y - 25));
        EXPECT_EQ(list->onScreen(item->star(2)), engine::Vec2(b.x + 22, b.y - 27));
    }
    EXPECT_EQ(list->getTotalLabel()->getString(), "6");
}

TEST_F(StageListTest, TheDarkListNumbersStageOneAndMarksPerfectClears) {
    pi->setClearLevelDarkMode(5);
    pi->setDarkModePerfectClear(3);
    pi->setDarkModePoint(2, 40);
    pi->setDarkModePoint(3, 90);
    open(true);
    EXPECT_EQ(list->getTutorial(), nullptr);
    EXPECT_EQ(shown(1)->label->getString(), "1");
    for (int stage = 1; stage <= 7; ++stage) {
        auto* item = static_cast<Item_dark*>(shown(stage));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->perfect()->isVisible(), stage == 3) << stage;
        EXPECT_EQ(list->onScreen(item->perfect()), list->onScreen(item->label));
        EXPECT_EQ(item->lock->isVisible(), stage > 6) << stage;
        EXPECT_EQ(testing_support::imageNameOf(item->button), "stage/darkmode_stage.png");
    }
    EXPECT_EQ(list->getTotalLabel()->getString(), std::to_string(pi->getTotalDarkModePoint()));
    EXPECT_NE(rt.findByImage("stage/total_dark.png"), nullptr);
    EXPECT_NE(rt.findByImage("stage/line_h_dark.png"), nullptr);
    EXPECT_EQ(rt.findByImage("mainmenu/main_bg.png")->getColor(), engine::Color3B(100, 100, 100));
    EXPECT_TRUE(played("dark_stage_bgm"));
}

// --- the glide

// Frames of a glide, checked against the window the list must show.
struct GlideCase {
    const char* name;
    int clearLevel;
    float velocity;
    int frames;      // frames stepped
    int index;       // window index after them
    float position;  // scroll position after them
    float slot0Y;    // where slot 0 rests then (its offset - 490)
    float velocityAfter;
};
void PrintTo(const GlideCase& c, std::ostream* os) {
    *os << c.name;
}

class StageListGlideTest : public StageListTest, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(StageListGlideTest, StepsAndShiftsTheWindow) {
    const GlideCase& c = GetParam();
    openAtClearLevel(c.clearLevel);
    list->setVelocity(c.velocity);
    for (int f = 0; f < c.frames; ++f) rt.step();
    EXPECT_EQ(list->getScrollIndex(), c.index);
    EXPECT_NEAR(list->getScrollPosition(), c.position, 1e-3);
    EXPECT_NEAR(list->onScreen(list->slot(0)->button).y, c.slot0Y, 1e-3);
    EXPECT_NEAR(list->getVelocity(), c.velocityAfter, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Frames, StageListGlideTest,
                         ::testing::Values(
                             // Up the path: -100, -90, -81, -72.9 reach -343.9, past -280: index 1,
                             // offset r = -63.9 (the remainder keeps the sign of the position).
                             GlideCase{"UpOneFrameBefore", 0, -100, 3, 0, -271, -761, -72.9f},
                             GlideCase{"UpAcrossIndexOne", 0, -100, 4, 1, -343.9f, -553.9f, -65.61f},
                             // Down the path from index 2 (position -490): +100, +90, +81 reach -219,
                             // past -280 x (2 - 1): index 1, laid at the offset that keeps every
                             // stage in place, -219 + 280 x 1 = 61.
                             GlideCase{"DownOneFrameBefore", 16, 100, 2, 2, -300, -230, 81},
                             GlideCase{"DownAcrossIndexTwo", 16, 100, 3, 1, -219, -429, 72.9f},
                             // Exactly on the shift: -490 + 210 = -280 is index 1, laid at offset 0.
                             GlideCase{"DownOntoTheShift", 16, 210, 1, 1, -280, -490, 189},
                             // Down into index 0 from index 1 (position -210): -20 -> 61 > 0: the
                             // window is laid at r, the glide stops, and the path glides back.
                             GlideCase{"DownIntoIndexZero", 8, 100, 3, 0, 0, -429, 0},
                             // A velocity strictly between -1 and 1 stops; 1.8 does not.
                             GlideCase{"DecaysToRest", 20, 1.1f, 1, 2, -628.9f, -558.9f, 0},
                             GlideCase{"KeepsGliding", 20, 2.0f, 1, 2, -628, -558, 1.8f}),
                         [](const ::testing::TestParamInfo<GlideCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StageListTest, AGlideKeepsEveryStageOnThePathAsItCrossesIndexShifts) {
    openAtClearLevel(0);
    list->setVelocity(-150);
    const float y9 = yOf(9);
    float moved = 0, v = -150;
    while (v != 0 && list->getScrollIndex() < 3) {
        rt.step();
        moved += v;
        v *= 0.9f;
        if (v > -1 && v < 1) v = 0;
        // Toward higher stages the window shift is seamless.
        if (shown(9)) {
            EXPECT_NEAR(yOf(9), y9 + moved, 1e-2);
        }
    }
    EXPECT_GE(list->getScrollIndex(), 3);
}

// --- the ends

TEST_F(StageListTest, PastTheBottomThePathGlidesBackAndASecondResetDoesNothing) {
    openAtClearLevel(8);  // index 1, position -210
    list->setVelocity(100);
    rt.step(3);
    EXPECT_EQ(list->getScrollIndex(), 0);
    EXPECT_FLOAT_EQ(list->getScrollPosition(), 0);
    EXPECT_EQ(list->getVelocity(), 0);
    EXPECT_GE(logCount("not action"), StageListCore::kSlotCount);
    rt.advance(0.25f);
    logLines.clear();
    list->resetScrollPosition(0, true);  // still gliding back
    EXPECT_EQ(logCount("has action"), 1);
    EXPECT_EQ(logCount("not action"), 0);
    // The first glide ends on time: 0.5 s after it began, stage 1 rests at the bottom.
    rt.advance(0.25f);
    rt.step();
    EXPECT_FLOAT_EQ(yOf(1), 70);
    EXPECT_FLOAT_EQ(list->onScreen(shown(1)->label).y, 80);
    EXPECT_FLOAT_EQ(list->onScreen(shown(2)->lock).y, 70);
    EXPECT_EQ(list->onScreen(list->getTutorial()), list->onScreen(shown(1)->button));
    EXPECT_FLOAT_EQ(list->getScrollPosition(), 0);
}

// A finger that drags while the path glides back to rest must not leave the
// buttons somewhere else than the scroll position says (the next re-label of
// the window would make the path jump).
TEST_F(StageListTest, ADragDuringTheGlideBackKeepsThePathWhereThePositionSaysItIs) {
    openAtClearLevel(8);
    list->setVelocity(100);
    rt.step(3);
    ASSERT_TRUE(list->isGlidingBack());
    rt.touchDown(240, 500);
    for (int y = 470; y >= 290; y -= 30) {
        rt.touchMove(240, float(y));
        rt.step();
    }
    rt.touchUp(240, 290);
    settle();
    const int k = list->getScrollIndex();
    for (int slot : {16, 30, 45}) {
        SCOPED_TRACE(slot);
        StageListItem* item = list->slot(slot);
        const float expected = 140.0f * float(slot / 4) - 490 + list->getScrollPosition() + 280.0f * float(k);
        EXPECT_FLOAT_EQ(list->onScreen(item->button).y, expected);
        EXPECT_FLOAT_EQ(list->onScreen(item->label).y, expected + 10);
    }
}

struct TopCase {
    bool dark;
    int clearLevel;
    float restPosition;
    int lastStage;
    float lastStageY;  // where the rest position puts the last stage
};
void PrintTo(const TopCase& c, std::ostream* os) {
    *os << (c.dark ? "dark" : "numbered") << " clear level " << c.clearLevel;
}

class StageListTopTest : public StageListTest, public ::testing::WithParamInterface<TopCase> {};

TEST_P(StageListTopTest, PastTheTopThePathGlidesBackToTheLastRow) {
    const TopCase& c = GetParam();
    openAtClearLevel(c.clearLevel, c.dark);
    list->setVelocity(-100);
    rt.step();
    EXPECT_FLOAT_EQ(list->getScrollPosition(), c.restPosition);
    EXPECT_EQ(list->getVelocity(), 0);
    rt.advance(0.6f);
    EXPECT_FLOAT_EQ(yOf(c.lastStage), c.lastStageY);
    EXPECT_EQ(shown(c.lastStage + 1), nullptr);  // nothing above the last stage
    // Dragging further up at the top does not move the path.
    rt.drag(240, 400, 240, 100, 0.2f);
    settle();
    EXPECT_FLOAT_EQ(yOf(c.lastStage), c.lastStageY);
    EXPECT_FLOAT_EQ(list->getScrollPosition(), c.restPosition);
}

INSTANTIATE_TEST_SUITE_P(Lists, StageListTopTest,
                         ::testing::Values(TopCase{false, 980, -34580, 1000, 350},
                                           TopCase{true, 590, -20440, 600, 490}),
                         [](const ::testing::TestParamInfo<TopCase>& info) {
                             return std::string(info.param.dark ? "Dark" : "Numbered");
                         });

TEST_F(StageListTest, DraggingUpAtTheBottomDoesNotMove) {
    open();
    rt.drag(240, 300, 240, 600, 0.2f);
    settle();
    EXPECT_FLOAT_EQ(list->getScrollPosition(), 0);
    EXPECT_FLOAT_EQ(yOf(1), 70);
    EXPECT_EQ(playScenes, 0);
}

// --- touches

TEST_F(StageListTest, ATapOnAnOpenStageStartsIt) {
    openAtClearLevel(20);
    tapStage(21);
    EXPECT_EQ(playScenes, 1);
    EXPECT_EQ(gm->getCurrentLevel(), 21);
    EXPECT_TRUE(played("button"));
    EXPECT_EQ(shown(21)->button->getColor(), engine::Color3B::white());
}

TEST_F(StageListTest, ATapOnALockedStageSelectsNothing) {
    openAtClearLevel(20);
    StageListItem* locked = shown(22);
    ASSERT_NE(locked, nullptr);
    rt.touchDown(list->onScreen(locked->button).x, list->onScreen(locked->button).y);
    EXPECT_EQ(list->getSelected(), nullptr);
    EXPECT_EQ(locked->button->getColor(), engine::Color3B::white());
    rt.touchUp(list->onScreen(locked->button).x, list->onScreen(locked->button).y);
    EXPECT_EQ(playScenes, 0);
    EXPECT_TRUE(locked->lock->isVisible());
    EXPECT_FALSE(played("button"));
}

TEST_F(StageListTest, APressTintsTheButtonAndLiftingOutsideStartsNothing) {
    openAtClearLevel(20);
    StageListItem* item = shown(21);
    const engine::Vec2 p = list->onScreen(item->button);
    rt.touchDown(p.x, p.y);
    EXPECT_EQ(list->getSelected(), item->button);
    EXPECT_EQ(item->button->getColor(), engine::Color3B(166, 166, 166));
    // 15 points to the side: not a drag, but outside the 96-point button.
    rt.touchMove(p.x + 15, p.y + 5);
    rt.touchUp(p.x + 60, p.y);
    EXPECT_EQ(playScenes, 0);
    EXPECT_EQ(item->button->getColor(), engine::Color3B::white());
}

struct DragCase {
    const char* name;
    float dx, dy;
    bool starts;
};
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class StageListDragTest : public StageListTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(StageListDragTest, TwentyPointsIsStillATap) {
    const DragCase& c = GetParam();
    openAtClearLevel(20);
    const engine::Vec2 p = list->onScreen(shown(21)->button);
    rt.touchDown(p.x, p.y);
    rt.touchMove(p.x + c.dx, p.y + c.dy);
    rt.touchUp(p.x + c.dx, p.y + c.dy);
    EXPECT_EQ(playScenes, c.starts ? 1 : 0);
    EXPECT_EQ(list->isMoving(), !c.starts);
}

INSTANTIATE_TEST_SUITE_P(Distances, StageListDragTest,
                         ::testing::Values(DragCase{"Up20", 0, 20, true}, DragCase{"Down20", 0, -20, true},
                                           DragCase{"Slant20", 12, 16, true}, DragCase{"Up21", 0, 21, false},
                                           DragCase{"Down21", 0, -21, false},
                                           DragCase{"Slant21", 12.6f, 16.8f, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StageListTest, ADragMovesThePathWithTheFingerAndGlidesOn) {
    openAtClearLevel(20);
    const float y21 = yOf(21);
    rt.touchDown(240, 400);
    rt.touchMove(240, 370);  // past 20 points: the first step only records the point
    EXPECT_FLOAT_EQ(yOf(21), y21);
    rt.touchMove(240, 340);
    EXPECT_FLOAT_EQ(yOf(21), y21 - 30);
    EXPECT_FLOAT_EQ(list->getVelocity(), -30);
    rt.touchUp(240, 340);
    rt.step();
    EXPECT_FLOAT_EQ(yOf(21), y21 - 60);
    EXPECT_FLOAT_EQ(list->getVelocity(), -27);
    // A new touch stops the glide.
    rt.touchDown(240, 400);
    EXPECT_EQ(list->getVelocity(), 0);
    rt.touchUp(240, 400);
    EXPECT_EQ(playScenes, 0);
}

// A point that lies both on a shown open stage button and on a cover picture.
bool coveredStagePoint(StageListCore* list, engine::Sprite* cover, engine::Vec2& out) {
    const engine::Rect c = StageListCore::touchBox(cover);
    for (int i = 0; i < StageListCore::kSlotCount; ++i) {
        engine::Sprite* b = list->slot(i)->button;
        if (!b->isVisible() || list->slot(i)->lock->isVisible()) continue;
        const engine::Rect r = StageListCore::touchBox(b);
        if (!r.intersectsRect(c)) continue;
        const float x0 = std::max(r.getMinX(), c.getMinX()), x1 = std::min(r.getMaxX(), c.getMaxX());
        const float y0 = std::max(r.getMinY(), c.getMinY()), y1 = std::min(r.getMaxY(), c.getMaxY());
        out = engine::Vec2((x0 + x1) / 2, (y0 + y1) / 2);
        if (out.x < StageListCore::touchBox(list->getBackButton()).getMaxX() + 1) continue;
        return true;
    }
    return false;
}

TEST_F(StageListTest, ATapThatStartsOnTheTotalBoardOrTheTreeStartsNoStage) {
    openAtClearLevel(1000);
    engine::Vec2 p;
    ASSERT_TRUE(coveredStagePoint(list, list->getTotalBoard(), p));
    rt.tap(p.x, p.y);
    EXPECT_EQ(list->getSelected(), nullptr);
    EXPECT_EQ(playScenes, 0);
    // Move the path up 300 points so that a row lies under the tree.
    list->setVelocity(30);
    settle();
    ASSERT_TRUE(coveredStagePoint(list, list->getTree(), p));
    rt.tap(p.x, p.y);
    EXPECT_EQ(playScenes, 0);
    EXPECT_FALSE(played("button"));
}

TEST_F(StageListTest, SlotsAboveTheLastStageAreHiddenAndCannotBeTapped) {
    openAtClearLevel(980);
    list->setVelocity(-100);
    settle();  // rests at the top, offset -140: stage 1001 would be at (180, 490)
    StageListItem* above = list->slot(33);
    EXPECT_FALSE(above->button->isVisible());
    EXPECT_FLOAT_EQ(list->onScreen(above->button).y, 490);
    rt.tap(180, 490);
    EXPECT_EQ(playScenes, 0);
    EXPECT_EQ(list->getSelected(), nullptr);
}

TEST_F(StageListTest, TheBackButtonGoesToTheMainMenuAfterFourTenths) {
    open();
    engine::Sprite* back = list->getBackButton();
    // On the part of the back button under the tree: the back button wins.
    const engine::Rect box = StageListCore::touchBox(back);
    const engine::Vec2 p(box.getMidX(), box.getMaxY() - 5);
    ASSERT_TRUE(StageListCore::touchBox(list->getTree()).containsPoint(p));
    rt.touchDown(p.x, p.y);
    EXPECT_EQ(list->getSelected(), back);
    EXPECT_EQ(back->getColor(), engine::Color3B(166, 166, 166));
    rt.touchUp(p.x, p.y);
    EXPECT_TRUE(host.sent(JNIType::FULL_AD_SHOW));
    EXPECT_TRUE(played("button"));
    rt.advance(0.35f);
    EXPECT_EQ(mainMenus, 0);
    rt.advance(0.1f);
    EXPECT_EQ(mainMenus, 1);
    EXPECT_EQ(playScenes, 0);
}

TEST_F(StageListTest, TheBackKeyGoesToTheMainMenuAfterFourTenths) {
    open(true);
    rt.pressBack();
    EXPECT_EQ(host.count(JNIType::FULL_AD_SHOW), 1);
    rt.advance(0.35f);
    EXPECT_EQ(mainMenus, 0);
    rt.advance(0.1f);
    EXPECT_EQ(mainMenus, 1);
}

// Once the way back is taken, the 0.4 s until the main menu start nothing
// else: no second full-screen ad for a second back, no stage behind the ad.
TEST_F(StageListTest, WhileGoingBackNoSecondAdAndNoStageStarts) {
    struct Case {
        const char* name;
        bool byKey;
    };
    for (const Case& c : {Case{"back button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        host.clear();
        mainMenus = playScenes = 0;
        openAtClearLevel(20);
        const engine::Rect box = StageListCore::touchBox(list->getBackButton());
        auto goBack = [&] {
            if (c.byKey) {
                rt.pressBack();
            } else {
                rt.touchDown(box.getMidX(), box.getMidY());
                rt.touchUp(box.getMidX(), box.getMidY());
            }
        };
        goBack();
        rt.advance(0.1f);
        goBack();
        rt.pressBack();
        const engine::Vec2 p = list->onScreen(shown(21)->button);
        rt.touchDown(p.x, p.y);
        rt.touchUp(p.x, p.y);
        EXPECT_EQ(host.count(JNIType::FULL_AD_SHOW), 1);
        EXPECT_EQ(playScenes, 0);
        rt.advance(0.35f);
        EXPECT_EQ(mainMenus, 1);
        EXPECT_EQ(playScenes, 0);
        scene.reset();
        rt.director().reset();
    }
}

TEST_F(StageListTest, ACancelledTouchOnlyLogs) {
    openAtClearLevel(20);
    const engine::Vec2 p = list->onScreen(shown(21)->button);
    rt.touchDown(p.x, p.y);
    rt.touchCancel(p.x, p.y);
    EXPECT_EQ(logCount("Touch Cancel"), 1);
    EXPECT_EQ(playScenes, 0);
}

// --- dark stages

struct DarkStageCase {
    int stage;
    int level;
};
void PrintTo(const DarkStageCase& c, std::ostream* os) {
    *os << "dark stage " << c.stage;
}

class StageListDarkStageTest : public StageListTest, public ::testing::WithParamInterface<DarkStageCase> {};

TEST_P(StageListDarkStageTest, StartsItsMaze) {
    const DarkStageCase& c = GetParam();
    openAtClearLevel(c.stage - 1, true);
    ASSERT_NE(shown(c.stage), nullptr);
    EXPECT_GT(yOf(c.stage), 0);
    EXPECT_LT(yOf(c.stage), 800);
    if (c.stage < kDarkStageCount) {
        tapStage(c.stage + 1);  // locked
        EXPECT_EQ(playScenes, 0);
    }
    tapStage(c.stage);
    EXPECT_EQ(playScenes, 1);
    EXPECT_EQ(gm->getCUrrentLevelDarkMode(), c.stage);
    EXPECT_EQ(gm->getCurrentLevel(), c.level);
    EXPECT_EQ(gm->getGameMode(), GameMode::DARK);  // as the main menu set it
}

INSTANTIATE_TEST_SUITE_P(Table, StageListDarkStageTest,
                         ::testing::Values(DarkStageCase{1, 12}, DarkStageCase{21, 102},
                                           DarkStageCase{301, 501}, DarkStageCase{506, 902},
                                           DarkStageCase{600, 1000}),
                         [](const ::testing::TestParamInfo<DarkStageCase>& info) {
                             return "Stage" + std::to_string(info.param.stage);
                         });

TEST_F(StageListTest, AFreshDarkPlayerCanStartOnlyStageOne) {
    open(true);
    EXPECT_FALSE(shown(1)->lock->isVisible());
    for (int stage = 2; stage <= 34; ++stage)
        if (shown(stage)) {
            EXPECT_TRUE(shown(stage)->lock->isVisible()) << stage;
        }
    tapStage(2);
    EXPECT_EQ(playScenes, 0);
}

}  // namespace

namespace {

// --- drawing

TEST_F(StageListTest, AllTheNumbersGoToTheRendererAsOneDrawCall) {
    for (int grade = 1; grade <= 3; ++grade) pi->setClearGrade(grade, (unsigned char)grade);
    openAtClearLevel(500);
    rt.step();
    const engine::DrawList& frame = rt.director().getLastFrame();
    engine::Label* label = shown(500)->label;
    int numberDraws = 0;
    uint32_t numberVertices = 0;
    auto textureOf = [&](engine::TextureId id) -> const engine::Texture2D* {
        for (const engine::Texture2D* t : frame.textures)
            if (t && t->getId() == id) return t;
        return nullptr;
    };
    for (const engine::DrawCommand& c : frame.commands) {
        const engine::Texture2D* t = textureOf(c.texture);
        if (t && t->getFormat() == engine::Texture2D::Format::A8 && c.vertexCount > 100) {
            ++numberDraws;
            numberVertices = c.vertexCount;
        }
    }
    EXPECT_EQ(numberDraws, 1);
    // One quad per digit of the 66 three-digit numbers (482 to 547).
    EXPECT_EQ(numberVertices, 66u * 3u * 4u);
    // Background, four path and button batches, stars, numbers, locks, the
    // frame pictures and the total: a handful, not one per stage.
    EXPECT_LE(rt.renderer().stats().drawCalls, 14u);
    EXPECT_EQ(rt.renderer().malformedCommands(), 0u);
    // The numbers are labels all the same.
    EXPECT_EQ(testing_support::textOf(label), "500");
    EXPECT_EQ(label->getFontName(), "Arial");
    EXPECT_EQ(label->getFontSize(), 30);
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 0, 0));
}

}  // namespace

namespace {

TEST_F(StageListTest, ANumberMeasuresAsALabelOfItsText) {
    engine::RefPtr<StageDigitAtlas> atlas = StageDigitAtlas::create("Arial", 30);
    ASSERT_TRUE(atlas);
    engine::RefPtr<StageNumberLabel> number = StageNumberLabel::create("", "Arial", 30, atlas.get());
    ASSERT_TRUE(number);
    for (const char* text : {"1", "7", "42", "118", "500", "999", "1000", "", "x1", "-7", "-15", "-"}) {
        number->setNumberText(text);
        engine::RefPtr<engine::Label> label = engine::Label::create(text, "Arial", 30);
        EXPECT_EQ(number->getString(), text);
        EXPECT_NEAR(number->getContentSize().width, label->getContentSize().width, 1.0f) << text;
        EXPECT_EQ(number->getContentSize().height, label->getContentSize().height) << text;
    }
    // Set from a number, a label shows and measures what its text would.
    engine::RefPtr<StageNumberLabel> fromText = StageNumberLabel::create("", "Arial", 30, atlas.get());
    for (int n : {0, 1, 9, 10, 42, 999, 1000, -1, -7, -15, INT_MAX, INT_MIN}) {
        number->setNumber(n);
        fromText->setNumberText(std::to_string(n));
        EXPECT_EQ(number->getString(), std::to_string(n));
        EXPECT_EQ(number->getContentSize(), fromText->getContentSize()) << n;
    }
}

}  // namespace

namespace {

TEST_F(StageListTest, StageOnesSlotBringsItsLowerConnectorAlongWhenItShowsALaterStage) {
    open();
    StageListItem* first = list->slot(16);  // stage 1 at index 0: no connector below it
    ASSERT_EQ(first->stage(), 1);
    EXPECT_FALSE(first->lowerConnector->isVisible());
    list->setVelocity(-100);
    rt.step(4);  // the frame that shifts the window to index 1
    ASSERT_EQ(list->getScrollIndex(), 1);
    ASSERT_EQ(first->stage(), 9);
    EXPECT_TRUE(first->lowerConnector->isVisible());
    EXPECT_FLOAT_EQ(list->onScreen(first->lowerConnector).y, list->onScreen(first->button).y - 70);
    EXPECT_FLOAT_EQ(list->onScreen(first->lowerConnector).x, 60);
    // The tutorial picture stays on stage 1, now slot 8.
    EXPECT_EQ(list->onScreen(list->getTutorial()), list->onScreen(list->slot(8)->button));
}

}  // namespace

namespace {

TEST_F(StageListTest, ANegativeStoredClearLevelOpensAtTheBottomAndRests) {
    engine::UserDefault::getInstance()->setIntegerForKey("clearLevel", -9);
    engine::UserDefault::getInstance()->setIntegerForKey("clearLeveldarkmode", -9);
    pi->load();
    ASSERT_EQ(pi->getClearLevel(), 0) << "read as the nearest valid level";
    ASSERT_EQ(pi->getClearLevelDarkMode(), 0);
    for (bool dark : {false, true}) {
        open(dark);
        EXPECT_EQ(list->getScrollIndex(), 0);
        EXPECT_FLOAT_EQ(list->getScrollPosition(), 0);
        logLines.clear();
        rt.advance(1.0f);
        EXPECT_EQ(logCount("not action"), 0);  // no reset at rest
        EXPECT_FLOAT_EQ(yOf(1), 70);
        // Stage 1 stays open.
        EXPECT_FALSE(shown(1)->lock->isVisible());
        const int before = playScenes;
        tapStage(1);
        EXPECT_EQ(playScenes, before + 1);
    }
}

TEST_F(StageListTest, TheTotalFitsItsBoardUpToTheSaturatedSum) {
    pi->setDarkModePoint(1, 2147483647);
    pi->setDarkModePoint(2, 2147483647);
    ASSERT_EQ(pi->getTotalDarkModePoint(), 2147483647);
    pi->setClearGrade(1, 3);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "numbered");
        open(dark);
        EXPECT_EQ(list->getTotalLabel()->getString(), dark ? "2147483647" : "3");
        const engine::Rect board = testing_support::screenBox(list->getTotalBoard());
        const engine::Rect number = testing_support::screenBox(list->getTotalLabel());
        EXPECT_GE(number.getMinX(), board.getMinX() + StageListCore::kBoardMargin - 0.5f);
        EXPECT_LE(number.getMaxX(), board.getMaxX() - StageListCore::kBoardMargin + 0.5f);
        EXPECT_GE(number.getMinY(), board.getMinY());
        EXPECT_LE(number.getMaxY(), board.getMaxY());
        EXPECT_NEAR(list->getTotalLabel()->getPositionX(), 417.6f, 0.01);
    }
}

TEST_F(StageListTest, TheLockCoversTheNumberOfItsStage) {
    openAtClearLevel(0);
    StageListItem* item = shown(20);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->lock->isVisible());
    engine::Image lock;
    ASSERT_TRUE(engine::loadPngFile(
        engine::FileUtils::getInstance()->fullPathForFilename("stage/stage_lock.png"), lock));
    ASSERT_EQ(lock.width, int(item->lock->getContentSize().width));
    // The widest number a list shows, as the slot's label draws it.
    for (const char* number : {"20", "600", "1000"}) {
        SCOPED_TRACE(number);
        engine::RefPtr<engine::Label> label = engine::Label::create(number, "Arial", 30);
        const engine::Size text = label->getContentSize();
        // The label's box relative to the lock's centre: centred 10 points above it.
        int uncovered = 0;
        for (float y = 10 - text.height / 2; y < 10 + text.height / 2; y += 1)
            for (float x = -text.width / 2; x < text.width / 2; x += 1) {
                const int px = int(std::floor(float(lock.width) / 2 + x));
                const int py = int(std::floor(float(lock.height) / 2 - y - 1));
                if (px < 0 || py < 0 || px >= lock.width || py >= lock.height ||
                    lock.rgba[(size_t(py) * size_t(lock.width) + size_t(px)) * 4 + 3] < 250)
                    ++uncovered;
            }
        EXPECT_EQ(uncovered, 0) << "points of the number the lock leaves uncovered";
    }
}

TEST_F(StageListTest, AStoredClearLevelAboveTheLastStageOpensEveryStage) {
    for (int stored : {1001, 2147483647}) {
        engine::UserDefault::getInstance()->setIntegerForKey("clearLevel", stored);
        engine::UserDefault::getInstance()->setIntegerForKey("clearLeveldarkmode", stored);
        pi->load();
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::to_string(stored) + (dark ? " dark" : ""));
            open(dark);
            const int last = list->table().stageCount;
            EXPECT_EQ(list->getScrollIndex(), list->table().lastIndex);
            rt.step();
            ASSERT_NE(shown(last), nullptr);
            EXPECT_FALSE(shown(last)->lock->isVisible());
            const int before = playScenes;
            tapStage(last);
            EXPECT_EQ(playScenes, before + 1);
            EXPECT_EQ(gm->getCurrentLevel(), dark ? DARK_MODE_LEVEL[last - 1] : last);
        }
    }
}

}  // namespace

namespace {

TEST_F(StageListTest, ATappedStageOpensThePlaySceneOfItsMaze) {
    for (bool dark : {false, true}) {
        installPlaySceneFlow();  // the real play scene, as at launch
        openAtClearLevel(20, dark);
        tapStage(21);
        rt.step();
        ASSERT_NE(rt.scene(), nullptr);
        ASSERT_FALSE(rt.scene()->getChildren().empty());
        EXPECT_STREQ(rt.scene()->getChildren().front()->kind(), "GameScene");
        EXPECT_EQ(gm->getGameMode(), dark ? GameMode::DARK : GameMode::STAGE);
        EXPECT_EQ(gm->getCurrentLevel(), dark ? DARK_MODE_LEVEL[20] : 21);
        scene.reset();
    }
}

}  // namespace

namespace {

// A tap during a glide, on a slot the glide has just re-labelled, starts the
// stage drawn under the finger. Where a stage is drawn is worked out from the
// scroll position and index alone (y = 140 x ⌊slot / 4⌋ - 490 + the window
// offset), not from the slot's nodes.
TEST_F(StageListTest, ATapDuringAGlideStartsTheStageDrawnUnderTheFinger) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "numbered");
        openAtClearLevel(60, dark);
        const int index = list->getScrollIndex();
        list->setVelocity(150);  // toward lower stages: one window shift in the third frame
        for (int f = 0; f < 10 && list->getScrollIndex() == index; ++f) rt.step();
        ASSERT_EQ(list->getScrollIndex(), index - 1);
        ASSERT_NE(list->getVelocity(), 0) << "the glide goes on";
        const float offset =
            list->getScrollPosition() + StageListCore::kGroupHeight * float(list->getScrollIndex());
        int tapped = 0;
        engine::Vec2 at;
        for (int slot = 0; slot < StageListCore::kSlotCount && !tapped; ++slot) {
            const int stage = slot + 8 * list->getScrollIndex() - 15;
            const float y = 140.0f * float(slot / 4) - 490 + offset;
            // Open, clear of the tree and the total board at the top.
            if (stage >= 1 && stage <= 61 && y > 150 && y < 450) {
                tapped = stage;
                at = engine::Vec2(StageListCore::kSlotX[slot % 8], y);
            }
        }
        ASSERT_NE(tapped, 0);
        const int before = playScenes;
        rt.touchDown(at.x, at.y);
        rt.touchUp(at.x, at.y);
        EXPECT_EQ(playScenes, before + 1);
        EXPECT_EQ(dark ? gm->getCUrrentLevelDarkMode() : gm->getCurrentLevel(), tapped);
        scene.reset();
        rt.director().reset();
    }
}

}  // namespace

namespace {

// The window shifts by handing each slot the nodes of the slot that showed
// its stage and re-laying only the slots that come round, and its batches
// rewrite only those. Right after each shift of long glides both ways, over a
// record whose stages show every kind of mark, a whole lay-out of the window
// changes no node on the path (place, visibility, stage, text), and a whole
// rebuild of every batch draws what the frame drew.
TEST_F(StageListTest, AShiftedWindowIsWhatAWholeLayOutAndRebuildGive) {
    // The record files written at once (a setter saves the record each time):
    // grades 0-3 in turn, dark points, every third dark stage perfect.
    {
        const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
        std::string grades, points, perfect;
        for (int i = 0; i < 1000; ++i) grades += char(i % 4);
        for (int i = 0; i < 600; ++i) {
            const uint32_t p = uint32_t(100 + i);
            for (int b = 0; b < 4; ++b) points += char((p >> (8 * b)) & 0xff);  // little-endian int32
            perfect += char(i % 3 == 2 ? 1 : 0);
        }
        ASSERT_TRUE(engine::writeFileAtomic(dir + PlayerInfo::levelDataFile(), grades));
        ASSERT_TRUE(engine::writeFileAtomic(dir + PlayerInfo::darkModeDataFile(), points));
        ASSERT_TRUE(engine::writeFileAtomic(dir + PlayerInfo::darkModePerfectFile(), perfect));
        pi->load();
        ASSERT_EQ(pi->getClearGrade(3), 3);
        ASSERT_EQ(pi->getDarkModePerfectClear(3), 1);
    }
    struct Drawn {
        engine::TextureId texture;
        std::vector<engine::Vertex> vertices;  // offset included
    };
    auto drawn = [&] {
        const engine::DrawList& f = rt.director().getLastFrame();
        std::vector<Drawn> out;
        for (const engine::DrawCommand& c : f.commands) {
            Drawn d{c.texture, std::vector<engine::Vertex>(f.verticesOf(c), f.verticesOf(c) + c.vertexCount)};
            for (engine::Vertex& v : d.vertices) {
                v.x += c.offset.x;
                v.y += c.offset.y;
            }
            out.push_back(std::move(d));
        }
        return out;
    };
    // What a whole lay-out sets of every node on the path, in drawing order.
    std::function<void(const engine::Node*, std::string&)> describe = [&](const engine::Node* n,
                                                                          std::string& out) {
        const engine::Vec2 p = n->getPosition();
        out += std::to_string(p.x) + "," + std::to_string(p.y) + (n->isVisible() ? " on " : " off ") +
               std::to_string(n->getUserData());
        if (auto* label = dynamic_cast<const engine::Label*>(n)) out += " '" + label->getString() + "'";
        out += "\n";
        for (const auto& c : n->getChildren()) describe(c.get(), out);
    };
    auto stateOf = [&](const engine::Node* n) {
        std::string out;
        describe(n, out);
        return out;
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "numbered");
        openAtClearLevel(dark ? 300 : 500, dark);
        rt.step(60);
        int shifts = 0;
        for (float speed : {-290.0f, 283.0f, -600.0f, 140.0f, 310.0f}) {
            for (int glide = 0; glide < 2; ++glide) {
                const int index = list->getScrollIndex();
                list->setVelocity(speed);
                for (int i = 0; i < 100 && list->getScrollIndex() == index && list->getVelocity() != 0; ++i)
                    rt.step();
                if (list->getScrollIndex() == index) continue;
                ++shifts;
                const std::vector<Drawn> shifted = drawn();
                list->setVelocity(0);
                const std::string nodes = stateOf(list->getPath());
                list->resetScrollPosition(list->getScrollPosition() + 280.0f * float(list->getScrollIndex()),
                                          false);
                ASSERT_EQ(stateOf(list->getPath()), nodes) << "index " << list->getScrollIndex();
                // Scaled and back, every batch on the path is built whole where it stands.
                list->getPath()->setScale(2);
                rt.step();
                list->getPath()->setScale(1);
                rt.step();
                const std::vector<Drawn> whole = drawn();
                ASSERT_EQ(shifted.size(), whole.size());
                for (size_t c = 0; c < whole.size(); ++c) {
                    ASSERT_EQ(shifted[c].texture, whole[c].texture) << c;
                    ASSERT_EQ(shifted[c].vertices.size(), whole[c].vertices.size()) << c;
                    for (size_t v = 0; v < whole[c].vertices.size(); ++v) {
                        const engine::Vertex &a = shifted[c].vertices[v], &b = whole[c].vertices[v];
                        ASSERT_NEAR(a.x, b.x, 1e-3) << c << " " << v;
                        ASSERT_NEAR(a.y, b.y, 1e-3) << c << " " << v;
                        ASSERT_TRUE(a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b &&
                                    a.a == b.a)
                            << c << " " << v;
                    }
                }
            }
        }
        EXPECT_GE(shifts, 8);
    }
}

}  // namespace

namespace {

// The tutorial picture on stage 1 shows exactly while the window index is 0
// or 1, in every frame of glides up past index 2 and back, including the
// shift down to index 1 that brings in only slots below stage 1.
TEST_F(StageListTest, TheTutorialShowsExactlyAtTheFirstTwoIndexes) {
    openAtClearLevel(0);
    ASSERT_NE(list->getTutorial(), nullptr);
    std::set<int> seen;
    for (float speed : {-100.0f, 100.0f}) {
        list->setVelocity(speed);
        for (int frame = 0; frame < 200; ++frame) {
            rt.step();
            seen.insert(list->getScrollIndex());
            ASSERT_EQ(list->getTutorial()->isVisible(), list->getScrollIndex() <= 1)
                << "frame " << frame << " index " << list->getScrollIndex();
        }
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
