// The yes/no popup: look, ad messages, and every type's buttons.
#include <set>

#include "OverlayFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Scale9Sprite.h"
#include "ui/ChoicePopup.h"

using engine::Vec2;

namespace {

// Screen points of the two buttons. CommonLook checks that their anchors land here, and tests
// below tap these points instead of calling the popup's methods.
const Vec2 kNo(160, 80);
const Vec2 kYes(320, 80);

class ChoicePopupTest : public OverlayTest {
protected:
    // Takes an int so that a test can pass a number outside the enum, such as 99. The popup gets
    // tag 5, which shown() looks for. The scene holds a reference, so the returned pointer is good
    // only until the popup is closed or removed.
    ChoicePopup* open(int type) {
        engine::RefPtr<ChoicePopup> popup = ChoicePopup::create();
        EXPECT_TRUE(popup);
        if (!popup) return nullptr;
        scene->addChild(popup.get(), 100, 5);
        popup->setPopupType(static_cast<ChoicePopupType::Type>(type));
        return popup.get();
    }
    bool shown() const { return scene && scene->getChildByTag(5) != nullptr; }
};

TEST_F(ChoicePopupTest, CommonLook) {
    gm->setLanguage("jp");
    ChoicePopup* popup = open(ChoicePopupType::QUIT_APPLICATION);
    engine::Node* frame = rt.findByImage("mainmenu/popup.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), engine::Size(400, 370));
    EXPECT_EQ(onScreen(frame->getParent()), Vec2(240, 200));
    engine::Label* label = popup->getMessageLabel();
    EXPECT_EQ(label->getString(), StringUtil::instance()->getText("QUIT_APPLICATION"));
    EXPECT_EQ(label->getFontName(), "Arial");
    EXPECT_EQ(label->getFontSize(), 24);
    EXPECT_EQ(label->getColor(), engine::Color3B::black());
    EXPECT_EQ(onScreen(label), Vec2(240, 250));
    EXPECT_EQ(onScreen(button("popup/jp/no.png")), kNo);
    EXPECT_EQ(onScreen(button("popup/jp/yes.png")), kYes);
    EXPECT_EQ(button("popup/jp/yes.png")->getTag(), 3);
    EXPECT_EQ(button("popup/jp/no.png")->getTag(), 0);
    // The dimmer takes touches that miss the buttons.
    engine::Node* dimmer = rt.findByImage("white.png");
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getParent()->getColor(), engine::Color3B::black());
    EXPECT_EQ(dimmer->getParent()->getOpacity(), 200);
}

TEST_F(ChoicePopupTest, MiddleAdFollowsTheLifeOfThePopup) {
    struct Case {
        const char* name;
        int type;
        std::function<void(OverlayTest&)> close;
        // Only what closing sends: the host is cleared once the popup is open. Each list ends with
        // the 71 that comes when the popup is destroyed; a tapped button sends one of its own
        // first, which the back key does not.
        std::vector<int> codesAfterOpen;
    };
    const std::vector<Case> cases = {
        {"no button", 1, [](OverlayTest& t) { t.tapAt(kNo); }, {71, 67, 71}},
        {"back key", 1, [](OverlayTest& t) { t.rt.pressBack(); }, {67, 71}},
        {"yes of type 7", 7, [](OverlayTest& t) { t.tapAt(kYes); }, {71, 67, 71}},
        {"scene replaced",
         1,
         [](OverlayTest& t) {
             t.scene.reset();  // the director holds the only reference now
             // Replacing the scene drops the last reference to the old one, so the popup goes with
             // it without any button or key: a lone 71. shown() then sees a null scene.
             t.rt.run(engine::Scene::create().get());
         },
         {71}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = engine::Scene::create();
        rt.run(scene.get());
        host.clear();
        open(c.type);
        EXPECT_EQ(host.codes(), (std::vector<int>{68, 70}));
        host.clear();
        c.close(*this);
        EXPECT_FALSE(shown());
        EXPECT_EQ(host.codes(), c.codesAfterOpen);
    }
}

// create() alone sends 68 and 70. The inner block ends the only reference, so the 71 must come
// from the popup's destruction and not from leaving a scene.
TEST_F(ChoicePopupTest, NeverAddedStillHidesTheAd) {
    {
        engine::RefPtr<ChoicePopup> popup = ChoicePopup::create();
        EXPECT_EQ(host.codes(), (std::vector<int>{68, 70}));
    }
    EXPECT_EQ(host.codes(), (std::vector<int>{68, 70, 71}));
}

TEST_F(ChoicePopupTest, GoToMainWhilePausedResumesAndLeavesHalfASecondLater) {
    struct Case {
        bool race;
        std::vector<int> codes;
    };
    for (const Case& c : {Case{false, {71, 69}}, Case{true, {10, 71, 69}}}) {
        SCOPED_TRACE(c.race);
        mainMenus = 0;
        logLines.clear();
        gm->setNetWork(c.race);
        open(ChoicePopupType::GO_TO_MAIN);
        // Paused only now, with the popup already open, so it must be YES that resumes the
        // director.
        rt.director().pause();
        host.clear();
        tapAt(kYes);
        EXPECT_EQ(host.codes(), c.codes);
        EXPECT_FALSE(rt.director().isPaused());
        EXPECT_TRUE(shown());  // stays until the scene changes
        EXPECT_EQ(logCount("choice popup gotomain switch"), 1);
        EXPECT_EQ(logCount("choice popup gotomain switch1"), 1);
        EXPECT_EQ(logCount("choice popup gotomain switch2"), 1);
        // The two advances bracket the half second: at 0.45 s the hook has not run, at 0.55 s it
        // has run once.
        rt.advance(0.45f);
        EXPECT_EQ(mainMenus, 0);
        rt.advance(0.1f);
        EXPECT_EQ(mainMenus, 1);
        EXPECT_EQ(logCount("choice popup gotoMain()"), 1);
        // The hook here only counts and changes no scene, so the popup is taken away by hand
        // before the next case adds another with tag 5.
        scene->removeChildByTag(5);
    }
}

TEST_F(ChoicePopupTest, MainMenuPlaceholderReplacesWithTheStartScene) {
    // Clearing the fixture's hook leaves the start scene as the way back. start is empty until
    // that function runs, so ASSERT_TRUE(start) shows it was called.
    game_flow::setGoToMainMenu(nullptr);
    engine::RefPtr<engine::Scene> start;
    game_flow::setStartScene([&start] {
        start = engine::Scene::create();
        return start;
    });
    open(ChoicePopupType::GO_TO_MAIN);
    tapAt(kYes);
    rt.advance(0.55f);
    ASSERT_TRUE(start);
    EXPECT_EQ(rt.scene(), start.get());
}

TEST_F(ChoicePopupTest, RestartOutsideARaceOpensANewPlay) {
    struct Case {
        int mode;
        bool newLevel;
    };
    for (const Case& c :
         {Case{GameMode::STAGE, false}, Case{GameMode::DARK, false}, Case{GameMode::TIME_ATTACK, true}}) {
        SCOPED_TRACE(c.mode);
        playScenes = 0;
        gm->setGameMode(static_cast<GameMode::Type>(c.mode));
        // 42 lies outside 501 to 1000, so a time attack that kept its level would fail the range
        // check, while the other two modes must keep it.
        gm->setCurrentLevel(42);
        open(ChoicePopupType::RESTART);
        host.clear();
        tapAt(kYes);
        EXPECT_EQ(playScenes, 1);
        // A single 71 means the popup is still there, since its destruction would add another. It
        // is removed by hand below.
        EXPECT_EQ(host.codes(), (std::vector<int>{71}));
        EXPECT_TRUE(played("button"));
        if (c.newLevel) {
            EXPECT_GE(gm->getCurrentLevel(), 501);
            EXPECT_LE(gm->getCurrentLevel(), 1000);
        } else {
            EXPECT_EQ(gm->getCurrentLevel(), 42);
        }
        scene->removeChildByTag(5);
    }
}

TEST_F(ChoicePopupTest, RestartInARaceGivesUp) {
    gm->setNetWork(true);
    gm->resetGame();
    open(ChoicePopupType::RESTART);
    host.clear();
    tapAt(kYes);
    // The first 71 belongs to the tap and the last to the popup going away; the 23 between them is
    // missing from a restart outside a race.
    EXPECT_EQ(host.codes(), (std::vector<int>{71, 23, 71}));
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(shown());
    EXPECT_EQ(playScenes, 0);
}

// The buttons trade roles here: YES carries tag 0, the tag NO has in CommonLook, and NO carries 7.
// NO ends the race but leaves the popup open, so only one 71 is sent and YES can still be tapped.
TEST_F(ChoicePopupTest, PingCheckYesClosesNoEndsTheRace) {
    ChoicePopup* popup = open(ChoicePopupType::PING_CHECK);
    EXPECT_EQ(popup->getYesButton()->getTag(), 0);
    EXPECT_EQ(popup->getNoButton()->getTag(), 7);
    EXPECT_EQ(popup->getMessageLabel()->getString(), StringUtil::instance()->getText("ALERT_PING_CHECK"));
    gm->setNetWork(true);
    gm->resetGame();
    host.clear();
    tapAt(kNo);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_EQ(host.codes(), (std::vector<int>{71}));
    tapAt(kYes);
    EXPECT_FALSE(shown());
}

TEST_F(ChoicePopupTest, UnknownTypeSaysLoadFailAndBothButtonsClose) {
    for (Vec2 at : {kNo, kYes}) {
        ChoicePopup* popup = open(99);
        EXPECT_EQ(popup->getMessageLabel()->getString(), "Load fail");
        tapAt(at);
        EXPECT_FALSE(shown());
    }
}

TEST_F(ChoicePopupTest, QuitAndStrongVersionEndTheApplication) {
    for (int type : {ChoicePopupType::QUIT_APPLICATION, ChoicePopupType::VERSION_STRONG}) {
        SCOPED_TRACE(type);
        scene = engine::Scene::create();
        rt.run(scene.get());
        open(type);
        host.clear();
        tapAt(kYes);
        EXPECT_EQ(host.codes(), (std::vector<int>{71}));
        rt.step();
        EXPECT_TRUE(rt.director().isEnded());
        rt.director().reset();
    }
}

// Not even the 71 that an acting button sends is expected here, and the popup stays open.
TEST_F(ChoicePopupTest, OfferedVersionYesDoesNothing) {
    open(ChoicePopupType::VERSION_CHOICE);
    host.clear();
    tapAt(kYes);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ChoicePopupTest, AcceptingAnInvitationPreparesARace) {
    struct Case {
        bool darkMap;
        int mapCode;
    };
    for (const Case& c : {Case{false, 110}, Case{true, 111}}) {
        SCOPED_TRACE(c.darkMap);
        gm->setEnemyName("Mina");
        // Each value is set to the opposite of what YES must leave behind, such as time attack
        // against STAGE and no network against network. They are set again for each case because
        // the first one changes them.
        gm->setGameMode(GameMode::TIME_ATTACK);
        gm->setStartFinishPosition();
        gm->setEnemyLeft(true);
        gm->setNetWork(false);
        pi->setUseDarkMode(c.darkMap);
        if (c.darkMap) {
            // Dark maps come at random once the record has 50 wins: find a "now" that gives one.
            pi->loadCloud(50, 0);
            for (int s = 0; s < 50 && !pi->isUseDarkMode(); ++s) rt.clock().advanceSeconds(1);
        }
        // Stops the test if fifty one-second steps found no dark map, since the map code below
        // depends on it.
        ASSERT_EQ(pi->isUseDarkMode(), c.darkMap);
        ChoicePopup* popup = open(ChoicePopupType::INVITED);
        EXPECT_EQ(popup->getMessageLabel()->getString(),
                  "Mina\n" + StringUtil::instance()->getText("INVITED_FRIEND"));
        host.clear();
        rt.advance(engine::Menu::kTapShieldSeconds);  // the last case's YES screened the place a moment
        tapAt(kYes);
        EXPECT_EQ(host.codes(), (std::vector<int>{c.mapCode, 71, 76, 71}));
        EXPECT_FALSE(shown());
        EXPECT_EQ(gm->getGameMode(), GameMode::STAGE);
        EXPECT_TRUE(gm->isNetWork());
        EXPECT_FALSE(gm->isEnemyLeft());
        EXPECT_FALSE(gm->getStartFinishPosition());
        EXPECT_GE(gm->getCurrentLevel(), 51);
        EXPECT_LE(gm->getCurrentLevel(), 250);
    }
}

}  // namespace
