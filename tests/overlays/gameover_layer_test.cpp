// The result overlay: variants, star animation, buttons and the back key.
#include <functional>
#include <set>

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "overlays/GameoverLayer.h"
#include "tests/ui/OverlayFixture.h"

using engine::Vec2;

namespace {

class GameoverLayerTest : public OverlayTest {
protected:
    // The play state as the finish writes it.
    void finishStage(bool won, int grade = 0, int clearTime = 0) {
        // Order matters. Level 7 is set before resetGame() and must outlive it, as the lost-stage
        // test still reads 7. The win comes after it, because the race test relies on resetGame()
        // alone to turn a won race into a lost one.
        gm->setGameMode(GameMode::STAGE);
        gm->setCurrentLevel(7);
        gm->resetGame();
        if (won) gm->setWin();
        gm->setClearGrade(grade);
        gm->setClearTime(clearTime);
        gm->setFinishGame();
    }
    // The play state has to be complete before this call, since the overlay is created here. Tests
    // that build several overlays remove each one before the next, otherwise the searches by image
    // would also find pictures of the earlier overlay.
    GameoverLayer* build() {
        GameoverLayer* layer = show(GameoverLayer::create(), 100, 1);
        rt.step();
        return layer;
    }
    // Sorting makes the result independent of the order in which the nodes are found. Duplicates
    // are kept, so comparing with a list checks the number of pictures as well as their places:
    // {270, 320} means exactly two. A picture that is not shown gives an empty list.
    std::vector<float> xs(const std::string& image) const {
        std::vector<float> out;
        for (engine::Node* n : rt.findAllByImage(image)) out.push_back(onScreen(n).x);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The picture shares no point with any of those shown.
    void expectClear(engine::Node* picture, std::initializer_list<const char*> others) {
        const engine::Rect box = testing_support::screenBox(picture);
        for (const char* other : others) {
            for (engine::Node* node : rt.findAllByImage(other)) {
                const engine::Rect o = testing_support::screenBox(node);
                // Two boxes are apart when a gap separates them on at least one axis. Shared edges
                // count as apart: spans 100 to 150 and 150 to 200 pass. A name with no picture on
                // screen is never compared, so it passes too.
                const bool apart = box.getMaxX() <= o.getMinX() || o.getMaxX() <= box.getMinX() ||
                                   box.getMaxY() <= o.getMinY() || o.getMaxY() <= box.getMinY();
                EXPECT_TRUE(apart) << "covers " << other;
            }
        }
    }
};

TEST_F(GameoverLayerTest, StarsFollowTheGradeHalfASecondApart) {
    struct Case {
        int grade;
        std::vector<float> starXs;
    };
    // A grade is one less than its number of stars: grade 0 gives one star at 155, grade 2 gives
    // all three. Even the lowest clear earns a star.
    for (const Case& c : {Case{0, {155}}, Case{1, {155, 240}}, Case{2, {155, 240, 325}}}) {
        SCOPED_TRACE(c.grade);
        // The counts below are taken from the log, so lines left by the previous grade would be
        // added to this one.
        logLines.clear();
        finishStage(true, c.grade);
        GameoverLayer* layer = build();
        const int stars = int(c.starXs.size());
        // Star k starts at 0.5 s * (k + 1) after the overlay is built.
        for (int k = 0; k < 3; ++k) {
            // Each round checks just before and right at a half-second mark: 0.45 and 0.5 s for k
            // = 0, 0.95 and 1.0 s for k = 1. The min() holds the expected count once the grade is
            // used up, so grade 0 expects 1 at both checks of the second round.
            rt.advance(0.45f);
            EXPECT_EQ(logCount("draw star"), std::min(k, stars)) << "before star " << k;
            rt.advance(0.05f);
            EXPECT_EQ(logCount("draw star"), std::min(k + 1, stars)) << "at star " << k;
        }
        // The extra two seconds let the last flash finish and would reveal a star drawn too late.
        // The two counts that follow are separate: a "draw star light" line must not count as
        // "draw star".
        rt.advance(2.0f);
        EXPECT_EQ(logCount("draw star"), stars);
        EXPECT_EQ(logCount("draw star light"), stars);
        EXPECT_EQ(layer->getStarsShown(), stars);
        // Each star rests on its background, showing its second frame.
        EXPECT_EQ(xs("ingame/star001.png"), c.starXs);
        // All three backgrounds are there whatever the grade, so missing stars show as empty
        // places.
        EXPECT_EQ(xs("ingame/starbg.png"), (std::vector<float>{155, 240, 325}));
        // The flashes end on an empty frame.
        EXPECT_TRUE(rt.findAllByImage("ingame/starlight005.png").empty());
        layer->removeFromParent();
    }
}

TEST_F(GameoverLayerTest, ButtonPlacesBySituation) {
    struct Case {
        const char* name;
        int mode;
        bool race;
        bool won;
        std::vector<float> x;  // menu, retry, next
    };
    // Only a won stage or dark level outside a race puts next in the row. In the other rows the
    // button still exists with its tag, but stands at x 600, away from the other two. The race
    // flag outweighs the mode: a won stage has next at 370, the same stage won as a race has it at
    // 600.
    const std::vector<Case> cases = {
        {"stage won", GameMode::STAGE, false, true, {110, 240, 370}},
        {"dark won", GameMode::DARK, false, true, {110, 240, 370}},
        {"stage lost", GameMode::STAGE, false, false, {160, 300, 600}},
        {"dark lost", GameMode::DARK, false, false, {160, 300, 600}},
        {"time attack", GameMode::TIME_ATTACK, false, true, {160, 300, 600}},
        {"race won", GameMode::STAGE, true, true, {160, 300, 600}},
        {"race lost", GameMode::DARK, true, false, {160, 300, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The win is only ever switched on below, so without this reset a lost row would inherit
        // it from the won row before.
        gm->resetGame();
        gm->setGameMode(static_cast<GameMode::Type>(c.mode));
        gm->setNetWork(c.race);
        if (c.won) gm->setWin();
        GameoverLayer* layer = build();
        const char* images[] = {"ingame/button_menu.png", "ingame/button_retry.png",
                                "ingame/button_next.png"};
        for (int tag = 0; tag < 3; ++tag) {
            engine::MenuItem* item = button(images[tag]);
            ASSERT_NE(item, nullptr) << images[tag];
            // The tag doubles as the index into the row's x list: 0 menu, 1 retry, 2 next.
            EXPECT_EQ(item->getTag(), tag);
            EXPECT_EQ(onScreen(item), Vec2(c.x[tag], 125)) << images[tag];
        }
        layer->removeFromParent();
    }
}

TEST_F(GameoverLayerTest, LostStageOffersOnlyMenuAndRetry) {
    finishStage(false);
    build();
    EXPECT_NE(rt.findByImage("ingame/game.png"), nullptr);
    EXPECT_NE(rt.findByImage("ingame/over.png"), nullptr);
    // Where next stands after a clear there is nothing to press now.
    rt.tap(370, 125);
    rt.step();
    // Had next reacted to the tap, the level would be 8 and a play scene would have opened.
    EXPECT_EQ(gm->getCurrentLevel(), 7);
    EXPECT_EQ(playScenes, 0);
    // Retry plays the same level again.
    rt.tapNode(button("ingame/button_retry.png"));
    EXPECT_EQ(playScenes, 1);
    EXPECT_EQ(gm->getCurrentLevel(), 7);
    EXPECT_FALSE(played("win_and_clear"));
}

TEST_F(GameoverLayerTest, NextAdvancesTheLevelAndOpensANewPlay) {
    finishStage(true, 1, 42);
    build();
    EXPECT_TRUE(played("win_and_clear"));
    rt.tapNode(button("ingame/button_next.png"));
    EXPECT_EQ(gm->getCurrentLevel(), 8);
    EXPECT_EQ(playScenes, 1);
}

TEST_F(GameoverLayerTest, StageClearTimeDigits) {
    // 125 s is 2 * 60 + 5. The minute 2 stands at 280 and the seconds are padded to two digits, 0
    // at 335 and 5 at 355. As the list for 0 has a single entry, the minutes are not padded.
    finishStage(true, 0, 125);  // 2:05
    build();
    EXPECT_NE(rt.findByImage("ingame/cleartime.png"), nullptr);
    EXPECT_EQ(xs("ingame/num2.png"), (std::vector<float>{280}));
    EXPECT_EQ(xs("ingame/num0.png"), (std::vector<float>{335}));
    EXPECT_EQ(xs("ingame/num5.png"), (std::vector<float>{355}));
}

TEST_F(GameoverLayerTest, MenuButtonAndBackKeyLeaveAfterFourTenths) {
    struct Case {
        const char* name;
        bool race;
        bool backKey;
        std::vector<int> codes;
    };
    // The button and the back key differ only in a race: the button sends 10 ahead of 69, while
    // the back key sends 69 alone. The comparison covers the order of the codes too.
    const std::vector<Case> cases = {
        {"menu button", false, false, {69}},
        {"menu button in a race", true, false, {10, 69}},
        {"back key", false, true, {69}},
        {"back key in a race", true, true, {69}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mainMenus = 0;
        finishStage(false);
        gm->setNetWork(c.race);
        GameoverLayer* layer = build();
        // An overlay can send messages while it is being built, as the time attack one does with
        // 97, so the record is emptied just before the press under test.
        host.clear();
        if (c.backKey)
            rt.pressBack();
        else
            rt.tapNode(button("ingame/button_menu.png"));
        EXPECT_EQ(host.codes(), c.codes);
        // The checks at 0.35 s and 0.45 s enclose the 0.4 s delay. The further second shows that
        // the main menu is opened once and not repeatedly.
        rt.advance(0.35f);
        EXPECT_EQ(mainMenus, 0);
        rt.advance(0.1f);
        EXPECT_EQ(mainMenus, 1);
        rt.advance(1.0f);
        EXPECT_EQ(mainMenus, 1);
        layer->removeFromParent();
    }
}

// Once the way to the main menu is taken, further presses of menu, retry or
// next and the back key ask for no second ad and open nothing else.
TEST_F(GameoverLayerTest, LeavingForTheMainMenuIsTakenOnce) {
    finishStage(true, 1, 42);
    mainMenus = 0;
    build();
    host.clear();
    rt.tapNode(button("ingame/button_menu.png"));
    rt.advance(0.2f);
    rt.tapNode(button("ingame/button_menu.png"));
    rt.pressBack();
    rt.tapNode(button("ingame/button_next.png"));
    rt.tapNode(button("ingame/button_retry.png"));
    EXPECT_EQ(host.codes(), (std::vector<int>{69}));
    EXPECT_EQ(playScenes, 0);
    EXPECT_EQ(gm->getCurrentLevel(), 7);
    // This brings the time to 0.45 s after the first press but only 0.25 s after the later ones. A
    // delay restarted by them would run until 0.6 s, and mainMenus would still be 0 here.
    rt.advance(0.25f);
    EXPECT_EQ(mainMenus, 1) << "0.4 s after the first press, not restarted by the later ones";
}

TEST_F(GameoverLayerTest, TimeAttackRetryDrawsANewLargeLevel) {
    std::set<int> levels;
    std::set<bool> sides;
    for (int i = 0; i < 12; ++i) {
        // Every round gets its own clock time, 977 s after the last, set before the retry picks a
        // level.
        rt.clock().setSeconds(1767268800 + 977 * i);
        gm->resetGame();
        gm->setGameMode(GameMode::TIME_ATTACK);
        // The starting level 600 already lies within 501 to 1000, so the range checks would pass
        // even if retry drew nothing. It is the number of distinct levels after the loop that
        // shows a real draw.
        gm->setCurrentLevel(600);
        gm->setWin();
        GameoverLayer* layer = build();
        rt.tapNode(button("ingame/button_retry.png"));
        EXPECT_GE(gm->getCurrentLevel(), 501);
        EXPECT_LE(gm->getCurrentLevel(), 1000);
        levels.insert(gm->getCurrentLevel());
        sides.insert(gm->getStartFinishPosition());
        layer->removeFromParent();
    }
    EXPECT_EQ(playScenes, 12);
    // Repeats among the 12 draws are allowed, but at least 7 different levels have to come up.
    EXPECT_GT(levels.size(), 6u);
    EXPECT_EQ(sides.size(), 2u);  // both gates come up
}

TEST_F(GameoverLayerTest, TimeAttackResultShowsBestAndClearTimes) {
    gm->setGameMode(GameMode::TIME_ATTACK);
    gm->resetGame();
    gm->setWin();
    // 75.25 s splits into 1 minute, 15 seconds and 25 hundredths, giving the digits 1, 1, 5, 2, 5.
    // The fraction .25 is exact in binary, so the hundredths are not at the mercy of rounding.
    gm->setTimeAttackClearTime(75.25f);  // also the best time of a fresh record
    pi->setNewRecord(true);
    build();
    EXPECT_NE(rt.findByImage("ingame/result.png"), nullptr);
    // Best 1:15.25 next to the caption at (240, 390).
    EXPECT_EQ(xs("ingame/bnum1.png"), (std::vector<float>{270, 320}));
    EXPECT_EQ(xs("ingame/bnum5.png"), (std::vector<float>{343, 408}));
    EXPECT_EQ(xs("ingame/bnum2.png"), (std::vector<float>{390}));
    EXPECT_EQ(rt.findByImage("ingame/bnum2.png")->getScale(), 0.8f);
    EXPECT_EQ(onScreen(rt.findByImage("ingame/bnum2.png")).y, 387);
    // This play's 1:15.25 next to the caption at (220, 340).
    EXPECT_EQ(xs("ingame/num1.png"), (std::vector<float>{260, 310}));
    EXPECT_EQ(xs("ingame/num5.png"), (std::vector<float>{333, 398}));
    EXPECT_EQ(xs("ingame/num2.png"), (std::vector<float>{380}));
    engine::Node* record = rt.findByImage("ingame/newrecord.png");
    ASSERT_NE(record, nullptr);
    expectClear(record, {"ingame/besttime.png", "ingame/cleartime.png", "ingame/num1.png", "ingame/num5.png",
                         "ingame/bnum1.png", "ingame/button_menu.png", "ingame/button_retry.png"});
    // Achievements and the leaderboard time went out.
    EXPECT_TRUE(host.sent(97));
}

TEST_F(GameoverLayerTest, TimeAttackWithoutRecordAndLongMinutes) {
    gm->setGameMode(GameMode::TIME_ATTACK);
    gm->resetGame();
    gm->setWin();
    gm->setTimeAttackClearTime(754.5f);  // 12:34.50
    pi->setNewRecord(false);
    build();
    EXPECT_EQ(rt.findByImage("ingame/newrecord.png"), nullptr);
    // Minutes end at caption x + 40 = 260, 23 points between digits.
    EXPECT_EQ(xs("ingame/num1.png"), (std::vector<float>{237}));
    EXPECT_EQ(xs("ingame/num2.png"), (std::vector<float>{260}));
    EXPECT_EQ(xs("ingame/num3.png"), (std::vector<float>{310}));
    EXPECT_EQ(xs("ingame/num4.png"), (std::vector<float>{333}));
    EXPECT_EQ(xs("ingame/num5.png"), (std::vector<float>{380}));
    EXPECT_EQ(xs("ingame/num0.png"), (std::vector<float>{398}));
}

// Times too large for the plate show the largest clock, 99:59.99, instead of
// converting the float to digits unchecked.
TEST_F(GameoverLayerTest, TimeAttackTimesOutOfRangeShowTheLargestClock) {
    gm->setGameMode(GameMode::TIME_ATTACK);
    gm->resetGame();
    gm->setWin();
    gm->setTimeAttackClearTime(1e30f);
    pi->setNewRecord(false);
    build();
    // 99:59.99 is made of five nines and one five. The best time on the same overlay is limited in
    // the same way, which the last check covers.
    EXPECT_EQ(xs("ingame/num9.png").size(), 5u);
    EXPECT_EQ(xs("ingame/num5.png").size(), 1u);
    EXPECT_EQ(xs("ingame/bnum9.png").size(), 5u);
}

TEST_F(GameoverLayerTest, DarkClearWithOneTorchUsed) {
    gm->setGameMode(GameMode::DARK);
    gm->setCurrentLevelDarkMode(3);
    gm->resetGame();
    gm->setWin();
    gm->setTorchItemCount(1);
    // In dark mode the grade carries the points. 160 agrees with the pictures checked below: two
    // unused bulbs at 30 each and the kept flash at 100.
    gm->setClearGrade(160);
    build();
    EXPECT_NE(rt.findByImage("ingame/stageclear.png"), nullptr);
    std::vector<engine::Node*> bulbs = rt.findAllByImage("ingame/item_light-bulb.png");
    ASSERT_EQ(bulbs.size(), 3u);
    for (engine::Node* bulb : bulbs) {
        // With one torch used, the bulb at x 348 is the one that is dimmed and loses its 30-point
        // picture. The other two stay white and keep theirs. The picture is looked up beneath its
        // own bulb, so one attached to another bulb does not count.
        const bool used = onScreen(bulb).x == 348;
        SCOPED_TRACE(onScreen(bulb).x);
        EXPECT_EQ(bulb->getColor(), used ? engine::Color3B(166, 166, 166) : engine::Color3B::white());
        EXPECT_EQ(rt.findByImage("ingame/point30.png", bulb) != nullptr, !used);
    }
    // The flash was kept: it is worth 100 points.
    engine::Node* flash = rt.findByImage("ingame/item_lightning.png");
    ASSERT_NE(flash, nullptr);
    EXPECT_NE(rt.findByImage("ingame/point100.png", flash), nullptr);
    EXPECT_EQ(xs("ingame/num1.png"), (std::vector<float>{265}));
    EXPECT_EQ(xs("ingame/num6.png"), (std::vector<float>{290}));
    EXPECT_EQ(xs("ingame/num0.png"), (std::vector<float>{315}));
}

TEST_F(GameoverLayerTest, DarkClearTitleAndNewRecord) {
    struct Case {
        bool perfect;
        bool newRecord;
        const char* title;
        int titleZ;
    };
    for (const Case& c :
         {Case{false, false, "ingame/stageclear.png", 2}, Case{true, true, "ingame/perfect.png", 4}}) {
        SCOPED_TRACE(c.title);
        gm->setGameMode(GameMode::DARK);
        gm->setCurrentLevelDarkMode(5);
        gm->resetGame();
        gm->setWin();
        // Both flags are written in every row, false included, so that neither depends on what an
        // earlier row or a default left behind.
        pi->setPerfect(c.perfect);
        pi->setNewRecord(c.newRecord);
        GameoverLayer* layer = build();
        engine::Node* title = rt.findByImage(c.title);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(onScreen(title), Vec2(240, 515));
        EXPECT_EQ(title->getZOrder(), c.titleZ);
        engine::Node* record = rt.findByImage("ingame/newrecord.png");
        EXPECT_EQ(record != nullptr, c.newRecord);
        // The first row expects no record picture, so the placement checks run only for the
        // second. They are needed because the picture has to fit into a panel already filled with
        // captions, digits and items.
        if (record) {
            // Inside the panel, clear of the captions and the numbers.
            const engine::Rect panel = testing_support::screenBox(rt.findByImage("mainmenu/popup.png"));
            const engine::Rect box = testing_support::screenBox(record);
            EXPECT_GE(box.getMinX(), panel.getMinX());
            EXPECT_LE(box.getMaxX(), panel.getMaxX());
            EXPECT_GE(box.getMinY(), panel.getMinY());
            EXPECT_LE(box.getMaxY(), panel.getMaxY());
            expectClear(record,
                        {"ingame/point.png", "ingame/bestpoint.png", "ingame/num0.png", "ingame/bnum0.png",
                         "ingame/item_lightning.png", "ingame/item_light-bulb.png"});
        }
        EXPECT_NE(rt.findByImage("mainmenu/popup.png"), nullptr);
        layer->removeFromParent();
    }
}

TEST_F(GameoverLayerTest, DarkClearNumbersFitThePanelUpToTheLargestRecord) {
    struct Case {
        // The last row uses the largest 32-bit int, ten digits for each number, which is the
        // widest text the panel has to take.
        int points, best;
    } cases[] = {{190, 190}, {123456, 654321}, {2147483647, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        gm->setGameMode(GameMode::DARK);
        gm->setCurrentLevelDarkMode(5);
        gm->resetGame();
        gm->setWin();
        gm->setClearGrade(c.points);
        // The best is stored under level 5, the dark level set above, because the overlay shows
        // the record of the current level.
        pi->setDarkModePoint(5, c.best);
        GameoverLayer* layer = build();
        const engine::Rect panel = testing_support::screenBox(rt.findByImage("mainmenu/popup.png"));
        int digits = 0;
        for (char d = '0'; d <= '9'; ++d)
            for (const char* set : {"ingame/num", "ingame/bnum"})
                for (engine::Node* n : rt.findAllByImage(std::string(set) + d + ".png")) {
                    const engine::Rect box = testing_support::screenBox(n);
                    EXPECT_LE(box.getMaxX(), panel.getMaxX() - 4) << set << d;
                    EXPECT_GE(box.getMinX(), 250) << "clear of the captions";
                    ++digits;
                }
        // Without this count the bounds checks would pass if digits were simply left out. Points
        // 123456 with a stored best of 654321 need 6 + 6 = 12 pictures. The best is read back from
        // the store, so the expected length follows what is really kept there.
        EXPECT_EQ(digits,
                  int(std::to_string(c.points).size() + std::to_string(pi->getDarkModeBestPoint(5)).size()));
        layer->removeFromParent();
    }
}

TEST_F(GameoverLayerTest, DarkOverShowsTheMoveLimit) {
    gm->setGameMode(GameMode::DARK);
    gm->resetGame();
    // Only the limit is set and no win is recorded, yet both halves of the label are expected to
    // read 40.
    gm->setMoveCountLimit(40);
    build();
    engine::Node* label = rt.findByText("40/40");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(onScreen(label), Vec2(270, 280));
    EXPECT_NE(rt.findByImage("ingame/warning.png"), nullptr);
    EXPECT_NE(rt.findByImage("ingame/over.png"), nullptr);
}

TEST_F(GameoverLayerTest, RaceResultIsCountedOnce) {
    gm->setGameMode(GameMode::STAGE);
    gm->setNetWork(true);
    gm->resetGame();
    gm->setWin();
    GameoverLayer* layer = build();
    // The win is counted as soon as the overlay is up. The same check after a further 4.85 s shows
    // that running animations do not count it again.
    EXPECT_EQ(pi->getWinCount(), 1);
    EXPECT_NE(rt.findByImage("ingame/win.png"), nullptr);
    rt.advance(1.0f);
    EXPECT_EQ(rt.findAllByImage("ingame/win_twinkle.png").size(), 4u);
    // The first sparkle lights up again at the start of each 1.8 s round.
    engine::Node* first = nullptr;
    // Four sparkles share one image, so the first is picked out by its position.
    for (engine::Node* n : rt.findAllByImage("ingame/win_twinkle.png"))
        if (onScreen(n) == Vec2(130, 435)) first = n;
    ASSERT_NE(first, nullptr);
    EXPECT_LT(first->getOpacity(), 100);  // 1 s in: faded
    rt.advance(0.85f);
    EXPECT_GT(first->getOpacity(), 200);  // 1.85 s in: lit again
    rt.advance(3.0f);
    EXPECT_EQ(pi->getWinCount(), 1);
    layer->removeFromParent();

    // Mode and race flag carry over from above. With no setWin() after the reset this is a lost
    // race: the loss goes up by one and the earlier win stays at 1.
    gm->resetGame();
    build();
    EXPECT_EQ(pi->getLoseCount(), 1);
    EXPECT_EQ(pi->getWinCount(), 1);
    EXPECT_NE(rt.findByImage("ingame/lose.png"), nullptr);
}

TEST_F(GameoverLayerTest, RaceRetryAsksForARematchOnce) {
    gm->setGameMode(GameMode::STAGE);
    gm->setNetWork(true);
    gm->resetGame();
    build();
    host.clear();
    rt.tapNode(button("ingame/button_retry.png"));
    // In a race, retry sends 22 and opens no play scene itself. It does draw the next level at
    // once, from 51 to 250.
    EXPECT_EQ(host.codes(), (std::vector<int>{22}));
    EXPECT_GE(gm->getCurrentLevel(), 51);
    EXPECT_LE(gm->getCurrentLevel(), 250);
    engine::MenuItem* retry = button("ingame/button_retry.png");
    ASSERT_NE(retry, nullptr);
    // The disabled, dimmed button is what makes the request single: the second tap below must
    // leave the count of 22 at one.
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_EQ(retry->getColor(), engine::Color3B(166, 166, 166));
    rt.tapNode(button("ingame/button_retry.png"));
    EXPECT_EQ(host.count(22), 1);
    EXPECT_EQ(playScenes, 0);
}

TEST_F(GameoverLayerTest, RaceRetryAfterTheOpponentLeftDoesNothing) {
    gm->setGameMode(GameMode::STAGE);
    gm->setNetWork(true);
    gm->resetGame();
    gm->setEnemyLeft(true);
    // 77 lies inside the 51 to 250 range of a race draw, so the test compares with the exact level
    // instead of a range.
    gm->setCurrentLevel(77);
    build();
    host.clear();
    rt.tapNode(button("ingame/button_retry.png"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(gm->getCurrentLevel(), 77);
    // Nothing was requested, so the button stays enabled, unlike after a rematch request.
    EXPECT_TRUE(button("ingame/button_retry.png")->isEnabled());
    EXPECT_EQ(playScenes, 0);
}

}  // namespace

namespace {

// The play reads GameoverLayer::pictures() ahead of time: an overlay of any
// mode shows no picture outside that list (one missing would be read and
// decoded in the very frame the overlay comes up).
TEST_F(GameoverLayerTest, EveryPictureAnOverlayShowsIsInItsList) {
    const std::vector<std::string> listed = GameoverLayer::pictures();
    const std::set<std::string> known(listed.begin(), listed.end());
    struct Case {
        const char* what;
        // The functions run inside the loop, not when the table is built, so each sets its state
        // right before its own overlay is created.
        std::function<void()> finish;
    };
    const Case cases[] = {
        {"stage clear, three stars", [&] { finishStage(true, 2, 83); }},
        {"stage lost", [&] { finishStage(false); }},
        {"time attack, a new record",
         [&] {
             gm->setGameMode(GameMode::TIME_ATTACK);
             gm->resetGame();
             gm->setWin();
             gm->setTimeAttackClearTime(75.31f);
             gm->setFinishGame();
         }},
        {"dark clear",
         [&] {
             gm->setGameMode(GameMode::DARK);
             gm->setCurrentLevelDarkMode(3);
             gm->resetGame();
             gm->setWin();
             gm->setTorchItemCount(1);
             gm->setClearGrade(160);
         }},
        {"dark over",
         [&] {
             gm->setGameMode(GameMode::DARK);
             gm->setCurrentLevelDarkMode(3);
             gm->resetGame();
         }},
        {"race won",
         [&] {
             gm->setGameMode(GameMode::STAGE);
             gm->setNetWork(true);
             gm->resetGame();
             gm->setWin();
         }},
        {"race lost",
         [&] {
             gm->setGameMode(GameMode::STAGE);
             gm->setNetWork(true);
             gm->resetGame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache has to be emptied before the build, so that the names read afterwards are
        // those loaded since then and not leftovers from an earlier row.
        engine::TextureCache::getInstance()->removeAllTextures();
        c.finish();
        GameoverLayer* layer = build();
        // Some pictures are loaded only as the animations reach them. Four seconds go past the
        // third star at 1.5 s and through two sparkle rounds of 1.8 s.
        rt.advance(4.0f);  // the stars, their flashes and the sparkles
        // The check works in one direction: a loaded picture must be listed, but a listed picture
        // that no row loads goes unnoticed. A new picture or situation therefore needs a row here
        // to be covered.
        for (const std::string& name : engine::TextureCache::getInstance()->names())
            EXPECT_TRUE(known.count(name)) << name << " is not in GameoverLayer::pictures()";
        layer->removeFromParent();
        // Only the race rows set this flag and the others do not clear it, so it is put back here
        // to keep a row added after them from being shown as a race.
        gm->setNetWork(false);
    }
}

}  // namespace
