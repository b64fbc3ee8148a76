// From the intro to the main menu: the intro's 3 s and its choice of the help
// or the cross-promotion pages, and both pages' way on to the main menu.
#include <cstdlib>

#include "MenuFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Random.h"
#include "engine/platform/UserDefault.h"
#include "menus/HelpScene.h"
#include "menus/Intro.h"
#include "menus/MoreLayer.h"
#include "menus/UpdatePopup.h"

namespace {

// Sets up the intro for the launch tests, which let time pass on rt and then ask which scene is
// showing. Two inputs decide what a start leads to and have to be in place before the intro is
// built: the stored start count and the clock's second. The page tests skip the intro and run a
// page's scene directly.
class LaunchFlowTest : public MenuTest {
protected:
    // A stored record that has been started `starts` times before.
    void storeStarts(int starts) {
        // The intro adds its own start to this count: with nothing stored the record stands at 1
        // afterwards, so storing 2 makes the next intro the third start.
        engine::UserDefault::getInstance()->setIntegerForKey("appStartCounter", starts);
        engine::UserDefault::getInstance()->flush();
    }
    void showIntro() {
        engine::RefPtr<engine::Scene> intro = Intro::scene();
        ASSERT_TRUE(intro);
        rt.run(intro.get());
    }
};

TEST_F(LaunchFlowTest, FreshStartShowsTheIntroForThreeSecondsThenHelpThenTheMainMenu) {
    showIntro();
    EXPECT_EQ(host.codes().front(), 79) << "the intro asks for the version name";
    EXPECT_EQ(pi->appStartCount(), 1);
    EXPECT_NE(rt.findByImage("more/Google_800x480_b.png"), nullptr);
    // Touches and keys do nothing on the intro.
    rt.tap(240, 400);
    rt.pressBack();
    // The two waits stand on either side of the three seconds: 2.95 s is just short of them, 3.05
    // s just past.
    rt.advance(2.95f);
    EXPECT_NE(screen<Intro>(), nullptr);
    rt.advance(0.1f);
    ASSERT_NE(screen<HelpScene>(), nullptr);
    EXPECT_EQ(logCount("start count : 1"), 1);
    EXPECT_TRUE(host.sent(67));

    tapNode(button("more/button_start_v_e00.png"));
    rt.step();
    EXPECT_NE(screen<Mainmenu>(), nullptr);
}

TEST_F(LaunchFlowTest, ThirdStartStillHelpsFourthDrawsHelpOrPagesWithTheClock) {
    // The draw: the generator seeded with now, then one value, odd for help,
    // even for the pages.
    auto helpFor = [](std::time_t t) { return engine::Random48(static_cast<long>(t)).next() % 2 != 0; };
    std::time_t evenAt = 0, oddAt = 0;
    // Zero means not found yet. Seconds are tried in turn until both parities have turned up, and
    // a repeated parity overwrites its earlier second: draws of odd, odd, even from a first second
    // t leave oddAt = t + 1 and evenAt = t + 2.
    for (std::time_t t = 1767225600; !evenAt || !oddAt; ++t) (helpFor(t) ? oddAt : evenAt) = t;

    // storedStarts counts the starts before this one. The even draw is the telling one, since it
    // would pick the pages: the third start has to ignore it and the fourth to obey it.
    struct Case {
        const char* name;
        int storedStarts;
        std::time_t now;
        bool help;
    } cases[] = {
        {"third start, even draw", 2, evenAt, true},
        {"fourth start, even draw", 3, evenAt, false},
        {"fourth start, odd draw", 3, oddAt, true},
        {"hundredth start, even draw", 99, evenAt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeStarts(c.storedStarts);
        rt.clock().setSeconds(c.now);
        showIntro();
        rt.advance(Intro::kShowSeconds + 0.05f);
        EXPECT_EQ(screen<HelpScene>() != nullptr, c.help);
        EXPECT_EQ(screen<MoreLayer>() != nullptr, !c.help);
        // The pages lead to the main menu too.
        if (!c.help) {
            tapNode(button("more/button_start_v_e00.png"));
            rt.step();
            EXPECT_NE(screen<Mainmenu>(), nullptr);
        }
    }
}

TEST_F(LaunchFlowTest, HelpBackKeyAndMoreGamesButton) {
    rt.run(HelpScene::scene().get());
    // Drops what building the page sent, so the list below holds the tap's message alone.
    host.clear();
    tapNode(button("more/button_more_v00.png"));
    EXPECT_EQ(host.codes(), (std::vector<int>{61}));
    EXPECT_NE(screen<HelpScene>(), nullptr);
    EXPECT_TRUE(rt.audio().calls.empty()) << "the help page plays no button sound";
    rt.pressBack();
    rt.step();
    EXPECT_NE(screen<Mainmenu>(), nullptr);
}

TEST_F(LaunchFlowTest, ThePointingHandCoversNoPartOfTheStartButton) {
    for (bool pages : {false, true}) {
        SCOPED_TRACE(pages ? "pages" : "help");
        rt.run(pages ? MoreLayer::scene().get() : HelpScene::scene().get());
        engine::MenuItem* start = button("more/button_start_v_e00.png");
        ASSERT_NE(start, nullptr);
        const engine::Rect startBox = testing_support::screenBox(start);
        // The hand: a 66 x 96 frame centred where the screen puts it, in every frame of its loop.
        engine::Node* hand = rt.findByImage("more/button000.png");
        ASSERT_NE(hand, nullptr);
        const engine::Vec2 centre = onScreen(hand);
        for (const char* frame : {"more/button000.png", "more/button001.png", "more/button002.png"}) {
            engine::Image img;
            ASSERT_TRUE(
                engine::loadPngFile(engine::FileUtils::getInstance()->fullPathForFilename(frame), img));
            int covered = 0;
            for (int y = 0; y < std::min(img.height, 96); ++y)
                for (int x = 0; x < std::min(img.width, 66); ++x) {
                    // Four bytes a pixel with alpha last: in a picture 66 wide, x = 2 and y = 1
                    // give (66 + 2) * 4 + 3 = 275. Alpha below 40 of 255 counts as see-through and
                    // may lie over the button.
                    if (img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3] < 40) continue;
                    // Picture rows run downward while screen y grows upward, so y is subtracted
                    // from the top edge; 33 and 48 are half the frame, and 0.5 takes the pixel's
                    // middle. With the centre at (240, 400) the first pixel lies at (207.5,
                    // 447.5).
                    const engine::Vec2 p(centre.x - 33 + float(x) + 0.5f, centre.y + 48 - float(y) - 0.5f);
                    covered += startBox.containsPoint(p);
                }
            EXPECT_EQ(covered, 0) << frame << " covers the start button";
        }
    }
}

TEST_F(LaunchFlowTest, ThePagesCardsStayBetweenTheBars) {
    rt.run(MoreLayer::scene().get());
    const engine::Rect top = testing_support::screenBox(rt.findByImage("more/top.png"));
    const engine::Rect bottom = testing_support::screenBox(rt.findByImage("more/bottom.png"));
    int cards = 0;
    for (const char* key : {"blockgarden", "colordrop", "pipeflow", "starhopper", "wordorchard"})
        for (engine::Node* card : rt.findAllByImage(std::string("more/google/") + key + ".png")) {
            const engine::Rect box = testing_support::screenBox(card);
            EXPECT_LE(box.getMaxY(), top.getMinY()) << key << " runs under the top bar";
            EXPECT_GE(box.getMinY(), bottom.getMaxY()) << key << " runs under the bottom bar";
            ++cards;
        }
    // Four of the five games are on show, and which ones can change. The count also keeps the test
    // from passing when no card was found and the loop checked nothing.
    EXPECT_EQ(cards, 4);
}

TEST_F(LaunchFlowTest, PendingUpdateMakesHelpAndPagesInertUntilThePopupClears) {
    // The document's keys decide the type: version with aid makes a required update, type 1, and
    // subversion with subaid an offered one, type 2.
    struct Case {
        const char* name;
        bool pages;
        const char* document;
        int type;
    } cases[] = {
        {"help, required", false, R"({"version": 21, "aid": "com.vantrel.next"})", 1},
        {"help, offered", false, R"({"subversion": 21, "subaid": "com.vantrel.opt"})", 2},
        {"pages, required", true, R"({"version": 21, "aid": "com.vantrel.next"})", 1},
        {"pages, offered", true, R"({"subversion": 21, "subaid": "com.vantrel.opt"})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game state and the CRecInfo instance are put back first, so that no case sees the
        // update of the one before. The document is then published before the page is built,
        // because the popup has to be there as soon as the page runs.
        gm->resetToInitialValues();
        CRecInfo::CloseInstance();
        publishUpdate(c.document);
        rt.run(c.pages ? MoreLayer::scene().get() : HelpScene::scene().get());
        EXPECT_EQ(gm->getUpdateType(), c.type);
        engine::Node* page = rt.scene()->getChildren()[0].get();
        auto* popup = dynamic_cast<UpdatePopup*>(page->getChildByTag(100));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getZOrder(), 100);
        host.clear();

        // Buttons, icons and the back key of the page do nothing; the back key
        // goes to the popup too, which for a required update ends the game.
        page->getChildByTag(100)->setVisible(false);  // a tap would else land on the popup
        // The handlers are called directly, past the touch handling, so they themselves have to
        // hold back while the update is pending.
        if (!c.pages) {
            dynamic_cast<HelpScene*>(page)->callback_btn(button("more/button_more_v00.png"));
            dynamic_cast<HelpScene*>(page)->callback_btn(button("more/button_start_v_e00.png"));
        } else {
            auto* more = dynamic_cast<MoreLayer*>(page);
            more->cb_more_select(nullptr);
            more->cb_start_select(nullptr);
            more->game1_touched();
        }
        // A scene change asked for by a handler gets a frame to show itself before the page is
        // checked to be still there.
        rt.step();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(rt.scene()->getChildren()[0].get(), page);
        page->getChildByTag(100)->setVisible(true);

        rt.pressBack();
        rt.step();
        // The director is reset so that the next case does not start with an ended one; the checks
        // after this block are for the offered update.
        if (c.type == 1) {
            EXPECT_TRUE(rt.director().isEnded()) << "no to a required update ends the game";
            rt.director().reset();
            continue;
        }
        // The offered update's popup closed and cleared the state; the page
        // stays (it saw the popup on that key) and works from now on.
        EXPECT_EQ(gm->getUpdateType(), 0);
        EXPECT_EQ(page->getChildByTag(100), nullptr);
        EXPECT_EQ(rt.scene()->getChildren()[0].get(), page);
        rt.pressBack();
        rt.step();
        EXPECT_NE(screen<Mainmenu>(), nullptr);
    }
}

TEST_F(LaunchFlowTest, NoNewerVersionClearsAStaleUpdateFlag) {
    // Version 20 raises the update flag although it is not newer, as the next check shows, so it
    // is opening the page that has to take the flag down.
    publishUpdate(R"({"version": 20, "aid": "com.vantrel.same"})");
    EXPECT_TRUE(gm->isUpdate());
    rt.run(HelpScene::scene().get());
    EXPECT_FALSE(gm->isUpdate());
    EXPECT_EQ(gm->getUpdateType(), 0);
    EXPECT_EQ(screen<HelpScene>()->getChildByTag(100), nullptr);
}

}  // namespace
