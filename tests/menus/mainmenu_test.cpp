// The main menu: locks, buttons and their bridge messages, the sign-in swap,
// the banner, the daily gift, invitations, race requests and the quit question.
#include <cstdio>

#include "MenuFixture.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Font.h"
#include "engine/platform/Random.h"
#include "engine/platform/UserDefault.h"
#include "menus/AlertPopup.h"
#include "menus/AttendancePopup.h"
#include "menus/GPlusLoginPopup.h"
#include "menus/GPlusPopup.h"
#include "menus/MoreLayer.h"
#include "menus/SettingPopup.h"
#include "menus/StageScene_dark.h"
#include "menus/StageScene_myscroll.h"
#include "play/GameScene.h"
#include "shell/BridgeReceiver.h"
#include "ui/ChoicePopup.h"

using engine::Vec2;

namespace {

// Drives the main menu through item(tag) and reads the answer from the bridge messages, the sounds
// and the menu's children. The menu is built from the record, the game state and the clock as they
// stand, so a test sets those first and then calls open(); calling it again makes a new visit. The
// two helpers add a look at a button's lock and the host's sign-in.
class MainmenuTest : public MainmenuScreenTest {
protected:
    // Both signs have to agree: the lock picture under the button and the grey tint. A button that
    // is not found also reads as not locked.
    bool locked(int tag) {
        engine::MenuItemSprite* b = item(tag);
        return b && rt.findByImage("mainmenu/lock.png", b) != nullptr &&
               b->getColor() == engine::Color3B(166, 166, 166);
    }
    // Goes through the host's bridge, where 2 signs in and 1 signs out. An open menu shows the
    // change after its next frame.
    void signIn() { bridge_receiver::java2cpp(2); }
};

TEST_F(MainmenuTest, LocksOpenAtOneAndThirtyClearedStages) {
    struct Case {
        int cleared;
        bool timeLocked, darkLocked;
    } cases[] = {{0, true, true}, {1, false, true}, {29, false, true}, {30, false, false}};
    // 0 and 1 sit on both sides of time attack's limit, 29 and 30 on both sides of dark mode's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleared);
        pi->resetToInitialValues();
        // A reset record would bring up the daily gift, so today is entered as attended before the
        // menu opens.
        pi->attendance(engine::clock().today().yearDay);
        if (c.cleared > 0) pi->setClearLevel(c.cleared);
        open();
        EXPECT_EQ(locked(Mainmenu::TIME_ATTACK), c.timeLocked);
        EXPECT_EQ(locked(Mainmenu::DARK), c.darkLocked);
        EXPECT_FALSE(locked(Mainmenu::STAGE));
    }
}

TEST_F(MainmenuTest, LockedTimeAttackPulsesTheStageButtonLockedDarkModeAlerts) {
    Mainmenu* m = open();
    tapNode(item(Mainmenu::TIME_ATTACK));
    rt.step();
    EXPECT_EQ(screen<Mainmenu>(), m) << "no play starts";
    // A pulse takes 0.4 s, 0.2 s up to 1.1 and 0.2 s back. Four take 1.6 s, which is the 0.2 + 0.2
    // + 1.2 s of the three waits.
    rt.advance(0.2f);
    EXPECT_NEAR(m->getStageButton()->getScale(), 1.1f, 0.02f);
    rt.advance(0.2f);
    EXPECT_NEAR(m->getStageButton()->getScale(), 1.0f, 0.02f);
    rt.advance(1.2f);  // four pulses in all, then it rests
    EXPECT_EQ(m->getStageButton()->getScale(), 1.0f);
    EXPECT_EQ(m->getStageButton()->getNumberOfRunningActions(), 0u);

    rt.audio().calls.clear();
    tapNode(item(Mainmenu::DARK));
    auto* alert = dynamic_cast<AlertPopup*>(m->getChildByTag(Mainmenu::DARK_LOCKED_POPUP));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getZOrder(), 100);
    EXPECT_EQ(alert->getPopupType(), AlertPopupType::DARK_MODE_LOCKED);
    EXPECT_TRUE(played("warning_popup"));
    EXPECT_FALSE(played("button"));
    rt.pressBack();  // the alert closes, the menu stays and asks nothing
    EXPECT_EQ(m->getChildByTag(Mainmenu::DARK_LOCKED_POPUP), nullptr);
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
}

TEST_F(MainmenuTest, StageTimeAttackAndDarkModeOpenTheirScreens) {
    pi->setClearLevel(30);
    // Both flags are set beforehand, so the checks after the tap show that the button cleared
    // them.
    gm->setStartFinishPosition();
    gm->setNetWork(true);
    open();
    tapNode(item(Mainmenu::STAGE));
    rt.step();
    ASSERT_NE(screen<StageScene_myscroll>(), nullptr);
    EXPECT_EQ(gm->getGameMode(), GameMode::STAGE);
    EXPECT_FALSE(gm->getStartFinishPosition());
    EXPECT_FALSE(gm->isNetWork());

    // Time attack: level 501 + first draw % 500, the start gate.
    rt.clock().setSeconds(1767268800);
    // Repeats the menu's draw with the same seed. The level falls in 501 to 1000: a draw of 1234
    // leaves 234, so level 735.
    const int expected = 501 + int(engine::Random48(1767268800).next() % 500);
    gm->setStartFinishPosition();
    open();
    tapNode(item(Mainmenu::TIME_ATTACK));
    rt.step();
    ASSERT_NE(screen<GameScene>(), nullptr);
    EXPECT_EQ(gm->getGameMode(), GameMode::TIME_ATTACK);
    EXPECT_EQ(gm->getCurrentLevel(), expected);
    EXPECT_FALSE(gm->getStartFinishPosition());

    gm->setStartFinishPosition();
    gm->setNetWork(true);
    open();
    tapNode(item(Mainmenu::DARK));
    rt.step();
    ASSERT_NE(screen<StageScene_dark>(), nullptr);
    EXPECT_EQ(gm->getGameMode(), GameMode::DARK);
    EXPECT_FALSE(gm->getStartFinishPosition());
    EXPECT_FALSE(gm->isNetWork());
}

TEST_F(MainmenuTest, EveryButtonSendsItsBridgeMessage) {
    // An empty text means that no string is compared. sound says whether the tap plays the button
    // sound, which the social page alone does not.
    struct Case {
        const char* name;
        int tag;
        bool signedIn;
        std::vector<int> codes;  // after the menu was built
        std::string text;        // the string of a 62
        bool sound;
    } cases[] = {
        {"share", Mainmenu::SHARE, false, {74}, "", true},
        {"rate", Mainmenu::RATE, false, {62}, "com.vantrel.tunnelry", true},
        {"social page", Mainmenu::FACEBOOK, false, {109}, "", false},
        {"leaderboards signed in", Mainmenu::LEADERBOARDS, true, {5}, "", true},
        {"achievements signed in", Mainmenu::ACHIEVEMENTS, true, {4}, "", true},
        {"leaderboards signed out: sign-in popup", Mainmenu::LEADERBOARDS, false, {67}, "", true},
        {"achievements signed out: sign-in popup", Mainmenu::ACHIEVEMENTS, false, {67}, "", true},
        {"race signed in", Mainmenu::MULTI, true, {110, 6}, "", true},
        {"race signed out: sign-in popup", Mainmenu::MULTI, false, {67}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->resetToInitialValues();
        gm->setLanguage("en");
        if (c.signedIn)
            signIn();
        else
            bridge_receiver::java2cpp(1);
        open();
        rt.step();  // the sign-in swap and its reports
        // A menu built while signed in sends its reports, so they are dropped here. The codes are
        // then compared as a whole list, which also fixes their order: a race sends 110 before 6.
        host.clear();
        rt.audio().calls.clear();
        tapNode(item(c.tag));
        EXPECT_EQ(host.codes(), c.codes);
        if (!c.text.empty()) {
            ASSERT_FALSE(host.messages.empty());
            EXPECT_EQ(host.messages[0].text, c.text);
        }
        EXPECT_EQ(played("button"), c.sound);
    }
}

TEST_F(MainmenuTest, SignInPopupsCarryTheirTags) {
    Mainmenu* m = open();
    tapNode(item(Mainmenu::LEADERBOARDS));
    auto* login = dynamic_cast<GPlusLoginPopup*>(m->getChildByTag(Mainmenu::LOGIN_POPUP));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->getZOrder(), 5);
    rt.pressBack();
    EXPECT_EQ(childOf<GPlusLoginPopup>(m), nullptr);
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr) << "the menu saw the popup's tag";

    tapNode(item(Mainmenu::MULTI));
    // The race button's popup has no tag, so it is found by its class; a lookup by LOGIN_POPUP
    // would miss it.
    login = childOf<GPlusLoginPopup>(m);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->getTag(), engine::Node::kInvalidTag);
    EXPECT_EQ(login->getZOrder(), 5);
}

TEST_F(MainmenuTest, RaceRequestDisablesTheMenuUntilTheHostOrTenSeconds) {
    // Signed out, the button would open the sign-in popup and send no race request.
    signIn();
    Mainmenu* m = open();
    tapNode(item(Mainmenu::MULTI));
    EXPECT_FALSE(m->getMenu()->isEnabled());
    EXPECT_FALSE(gm->isGPlusTouchAble());
    EXPECT_EQ(gm->getGameMode(), GameMode::STAGE);
    EXPECT_FALSE(gm->isEnemyLeft());
    // The level is not known beforehand, so only its range is checked: the 200 levels from 51 to
    // 250.
    const int raceLevel = gm->getCurrentLevel();
    EXPECT_GE(raceLevel, 51);
    EXPECT_LE(raceLevel, 250);
    host.clear();
    tapNode(item(Mainmenu::MULTI));
    EXPECT_TRUE(host.messages.empty()) << "a second tap does nothing";
    // 9.9 s and then 10.1 s in all bracket the ten seconds after which the menu stops waiting for
    // the host.
    rt.advance(9.9f);
    EXPECT_FALSE(m->getMenu()->isEnabled());
    rt.advance(0.2f);
    EXPECT_TRUE(m->getMenu()->isEnabled());
    EXPECT_TRUE(gm->isGPlusTouchAble());

    // The host's 98 re-enables it on the next frame.
    tapNode(item(Mainmenu::MULTI));
    EXPECT_FALSE(m->getMenu()->isEnabled());
    bridge_receiver::java2cpp(98);
    rt.step();
    EXPECT_TRUE(m->getMenu()->isEnabled());
}

TEST_F(MainmenuTest, HostRaceStartOpensARacePlayFromAnyScene) {
    open();
    bridge_receiver::java2cppInt(9, 77);
    EXPECT_NE(screen<Mainmenu>(), nullptr) << "not inside the host's call";
    // The host's call itself leaves the menu on screen; the race's scene comes up in the frames
    // after it.
    rt.step(2);
    ASSERT_NE(screen<GameScene>(), nullptr);
    EXPECT_TRUE(gm->isNetWork());
    EXPECT_EQ(gm->getCurrentLevel(), 77);
}

TEST_F(MainmenuTest, SignInSwapsTheServiceButtonAndReportsOncePerVisit) {
    pi->setBestTimeAttackTime(61.238f);
    Mainmenu* m = open();
    EXPECT_NE(m->getMenu()->getChildByTag(Mainmenu::GPLUS_SIGNED_OUT), nullptr);
    host.clear();
    rt.step(3);
    EXPECT_TRUE(host.messages.empty()) << "nothing to report while signed out";

    signIn();
    rt.step();
    engine::Node* signedInButton = m->getMenu()->getChildByTag(Mainmenu::GPLUS_SIGNED_IN);
    ASSERT_NE(signedInButton, nullptr);
    EXPECT_EQ(m->getMenu()->getChildByTag(Mainmenu::GPLUS_SIGNED_OUT), nullptr);
    EXPECT_EQ(onScreen(signedInButton), Vec2(472, 13));
    EXPECT_EQ(rt.findByImage("mainmenu/main_control000.png", signedInButton)->getParent(), signedInButton);
    // The achievements' report carries the best time too, then the menu's own.
    EXPECT_EQ(host.count(108), 1);
    ASSERT_EQ(host.count(97), 2);
    for (const auto& msg : host.messages)
        if (msg.code == 97) {
            // The time goes out in thousandths, cut and not rounded: 61.23799... times 1000 is
            // 61237.99..., sent as 61237.
            EXPECT_EQ(msg.ints, std::vector<int>{61237});  // 61.238f is 61.23799...
        }
    EXPECT_EQ(host.messages.back().code, 97);
    // The menu runs on for five more frames while still signed in, and the counts must not grow.
    rt.step(5);
    EXPECT_EQ(host.count(108), 1) << "reported once per visit";
    EXPECT_EQ(host.count(97), 2);

    bridge_receiver::java2cpp(1);  // signed out by the host
    rt.step();
    EXPECT_EQ(onScreen(m->getMenu()->getChildByTag(Mainmenu::GPLUS_SIGNED_OUT)), Vec2(472, 8));

    // A new visit reports again (0 when there is no best time).
    pi->setBestTimeAttackTime(0);
    signIn();
    // Cleared before the menu is built, since the player is already signed in and the reports have
    // gone out by the time open() returns.
    host.clear();
    open();
    EXPECT_EQ(host.count(108), 1);
    // One 97 this time: without a best time the achievements' report carries none, and only the
    // menu's own is left.
    ASSERT_EQ(host.count(97), 1);
    for (const auto& msg : host.messages)
        if (msg.code == 97) {
            EXPECT_EQ(msg.ints, std::vector<int>{0});
        }
}

TEST_F(MainmenuTest, DailyGiftOnTheDaysOfTheRule) {
    // With a known year a later date earns the gift: from 2025 day 300 to 2026 day 5 counts.
    // Without one only the day can be compared: 5 is not above 300, so the same pair gives
    // nothing, while 301 does. Day 0 is the exception that lets such a record begin a new year.
    // Days count from 0, so 364 is the last day of 2025.
    struct Case {
        const char* name;
        int lastYear, lastDay;  // lastYear -1: a record that did not keep the year
        int year, day;          // today
        bool gift;
    } cases[] = {
        {"next day", 2026, 100, 2026, 101, true},
        {"same day", 2026, 101, 2026, 101, false},
        {"new year's day after the last day of the year", 2025, 364, 2026, 0, true},
        {"day 0 twice", 2026, 0, 2026, 0, false},
        {"early next year after a late day", 2025, 300, 2026, 5, true},
        {"old record: early next year after a late day", -1, 300, 2026, 5, false},
        {"old record: a day above the last", -1, 300, 2026, 301, true},
        {"old record: day 0", -1, 300, 2026, 0, true},
        {"fresh record", -1, -1, 2026, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::UserDefault* ud = engine::UserDefault::getInstance();
        // Written as raw keys and then loaded, so that a record that kept no year can be set up
        // too. One search item is stored, so a gift shows as 2.
        ud->setIntegerForKey("attendance", c.lastDay);
        ud->setIntegerForKey("attendanceYear", c.lastYear);
        ud->setIntegerForKey("searchItem", 1);
        ud->flush();
        pi->load();
        rt.clock().setSeconds(localTime(c.year, c.day));
        // Guards the test itself: if localTime and the clock disagreed about the day, the case
        // would check another date than it names.
        ASSERT_EQ(engine::clock().today().yearDay, c.day);
        rt.audio().calls.clear();
        Mainmenu* m = open();
        auto* gift = dynamic_cast<AttendancePopup*>(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP));
        EXPECT_EQ(gift != nullptr, c.gift);
        // The item is in the record and the day is marked as soon as the menu is open, before GET!
        // is tapped.
        EXPECT_EQ(pi->getSearchItem(), c.gift ? 2 : 1);
        EXPECT_EQ(played("hint_check"), c.gift);
        if (!gift) continue;
        EXPECT_EQ(gift->getZOrder(), 100);
        EXPECT_EQ(pi->getLastAttendanceDay(), c.day);
        // The last case's GET! screened this place a moment; a new tap waits it out.
        rt.advance(engine::Menu::kTapShieldSeconds);
        tapNode(button("mainmenu/get.png"));
        EXPECT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
        EXPECT_EQ(open()->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr) << "once a day";
    }
}

TEST_F(MainmenuTest, BannerFromFourDownloadedRecordsElseTheBuiltInTable) {
    // Built in: one of the five, a picture under "more/", pressed at opacity 200.
    for (const char* country : {"kr", "jp", "us"}) {
        SCOPED_TRACE(country);
        gm->setMyCountry(country);
        Mainmenu* m = open();
        const std::string package = m->getBannerPackage();
        // rfind with position 0 looks only at the start of the string, so a result of 0 means that
        // the package begins with this prefix.
        EXPECT_EQ(package.rfind("com.vantrel.", 0), 0u) << package;
        auto* banner = static_cast<engine::MenuItemSprite*>(m->getMenu()->getChildByTag(Mainmenu::BANNER));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(onScreen(banner), Vec2(240, 115));
        EXPECT_EQ(banner->getScale(), 0.75f);
        // Cutting the 12 characters of the prefix leaves the game's own name: pipeflow gives
        // more/banner_pipeflow.png.
        EXPECT_EQ(testing_support::imageNameOf(banner->getNormalImage()),
                  "more/banner_" + package.substr(12) + ".png");
        EXPECT_EQ(banner->getSelectedNode()->getOpacity(), 200);
        host.clear();
        tapNode(banner);
        ASSERT_EQ(host.codes(), std::vector<int>{62});
        EXPECT_EQ(host.messages[0].text, package);
    }

    // Four records held by the download client: one of them, its icon from
    // the writable directory, pressed at opacity 220.
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    std::vector<uint8_t> png;
    ASSERT_TRUE(engine::readWholeFile(
        engine::FileUtils::getInstance()->fullPathForFilename("more/banner_colordrop.png"), png));
    // One first line, then a line per record with the icon file and the package, both followed by
    // a comma: dl1.png,com.example.app1, is the first record.
    std::string list = "v1234567\n";
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "dl" + std::to_string(i) + ".png";
        ASSERT_TRUE(engine::writeFileAtomic(dir + name, std::string(png.begin(), png.end())));
        list += name + ",com.example.app" + std::to_string(i) + ",\n";
    }
    char today[8];
    // Month and day with two digits each: month 3 and day 5 give 0305.
    std::snprintf(today, sizeof today, "%02d%02d", engine::clock().today().month,
                  engine::clock().today().day);
    ASSERT_TRUE(engine::writeFileAtomic(dir + "info_gookr.dat", list));
    ASSERT_TRUE(engine::writeFileAtomic(dir + "contime.dat", today));
    // The server is set before the connection is made, and it is this machine, so the records are
    // the ones just written to the files. The wait has to end before the count is read.
    More_SetDLServer("127.0.0.1", 9);
    More_ConnectDLSvr("com.vantrel.tunnelry", 4, 1, 1);
    More_WaitDLSvr();
    ASSERT_EQ(More_GetDLInfoCount(), 4);
    Mainmenu* m = open();
    const std::string package = m->getBannerPackage();
    EXPECT_EQ(package.rfind("com.example.app", 0), 0u) << package;
    auto* banner = static_cast<engine::MenuItemSprite*>(m->getMenu()->getChildByTag(Mainmenu::BANNER));
    ASSERT_NE(banner, nullptr);
    // Package and icon must come from the same record: after the 15 characters of com.example.app
    // stands the record's number, so com.example.app3 goes with dl3.png.
    EXPECT_EQ(testing_support::imageNameOf(banner->getNormalImage()),
              dir + "dl" + package.substr(15) + ".png");
    EXPECT_EQ(banner->getSelectedNode()->getOpacity(), 220);

    // Three records: the built-in table again.
    More_CloseDLSvr();
    // The client was closed before the list is replaced, so that the next connection starts over
    // with three records and does not keep the four it held.
    list = "v1234567\ndl1.png,com.example.app1,\ndl2.png,com.example.app2,\ndl3.png,com.example.app3,\n";
    ASSERT_TRUE(engine::writeFileAtomic(dir + "info_gookr.dat", list));
    More_ConnectDLSvr("com.vantrel.tunnelry", 4, 1, 1);
    More_WaitDLSvr();
    ASSERT_EQ(More_GetDLInfoCount(), 3);
    EXPECT_EQ(std::string(open()->getBannerPackage()).rfind("com.vantrel.", 0), 0u);
}

TEST_F(MainmenuTest, InvitationOpensTheRacePopupOnTheNextFrameOnce) {
    Mainmenu* m = open();
    // The call itself opens nothing. The menu builds the popup in its next frame and clears the
    // invitation, so the frames after that find none and open no second popup.
    bridge_receiver::java2cppString(75, "Mina");
    EXPECT_EQ(childOf<ChoicePopup>(m), nullptr);
    rt.step();
    auto* popup = childOf<ChoicePopup>(m);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getZOrder(), 200);
    EXPECT_EQ(popup->getPopupType(), ChoicePopupType::INVITED);
    EXPECT_EQ(popup->getMessageLabel()->getString().rfind("Mina\n", 0), 0u);
    EXPECT_FALSE(gm->isInvited());
    rt.step(3);
    int popups = 0;
    // Counted by class among the menu's children, since finding one popup would not rule out a
    // second.
    for (const auto& c : m->getChildren()) popups += dynamic_cast<ChoicePopup*>(c.get()) != nullptr;
    EXPECT_EQ(popups, 1);
}

TEST_F(MainmenuTest, BackKeyAsksToQuitUnlessAPopupIsOpenAndYesEndsTheGame) {
    Mainmenu* m = open();
    // Settings open: the menu leaves the key to the popup.
    tapNode(item(Mainmenu::OPTION));
    ASSERT_NE(m->getChildByTag(Mainmenu::SETTING_POPUP), nullptr);
    // This one key press closes the settings and must not raise the quit question as well.
    rt.pressBack();
    EXPECT_EQ(m->getChildByTag(Mainmenu::SETTING_POPUP), nullptr);
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);

    rt.pressBack();
    auto* quit = dynamic_cast<ChoicePopup*>(m->getChildByTag(Mainmenu::QUIT_POPUP));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getZOrder(), 100);
    EXPECT_EQ(quit->getPopupType(), ChoicePopupType::QUIT_APPLICATION);
    rt.pressBack();  // no: the question goes
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);

    // The back button asks the same; yes ends the engine.
    tapNode(item(Mainmenu::EXIT));
    ASSERT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
    host.clear();
    // Lands on the question's yes: the host hears 71 first, and a frame later the engine has
    // ended.
    rt.tap(320, 80);
    EXPECT_EQ(host.codes().front(), 71);
    rt.step();
    EXPECT_TRUE(rt.director().isEnded());
}

// The back key's question lays out and draws its text in the frame it opens
// without loading a glyph, in every language: the menu loads them when it is
// built (the first use of a character, above all of the Korean and Japanese
// font, costs several frames' work).
TEST_F(MainmenuTest, TheQuitQuestionOpensWithEveryGlyphLoaded) {
    for (const char* language : {"en", "kr", "jp"}) {
        SCOPED_TRACE(language);
        gm->setLanguage(language);
        // Language and texts are set before the menu is built, because building it is what loads
        // the question's glyphs.
        StringUtil::instance()->loadTxt(language);
        Mainmenu* m = open();
        // A running total, read after the build; it must be the same once the question has been
        // drawn.
        const uint64_t loaded = engine::Font::glyphsLoaded();
        rt.pressBack();
        auto* quit = dynamic_cast<ChoicePopup*>(m->getChildByTag(Mainmenu::QUIT_POPUP));
        ASSERT_NE(quit, nullptr);
        rt.step();
        EXPECT_EQ(quit->getMessageLabel()->getString(), StringUtil::instance()->getText("QUIT_APPLICATION"));
        // The texture shows that the text was really drawn, without which an unchanged total would
        // prove nothing.
        ASSERT_NE(quit->getMessageLabel()->getTexture(), nullptr);
        EXPECT_EQ(engine::Font::glyphsLoaded(), loaded);
        rt.pressBack();
    }
}

TEST_F(MainmenuTest, PopupsAndScreensOpenFromTheirButtons) {
    Mainmenu* m = open();
    tapNode(item(Mainmenu::GPLUS_SIGNED_OUT));
    auto* panel = dynamic_cast<GPlusPopup*>(m->getChildByTag(Mainmenu::GPLUS_POPUP));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getZOrder(), 100);
    rt.pressBack();
    // The panel is given 0.4 s to leave, while the settings popup is gone right after the key
    // press.
    rt.advance(0.4f);
    EXPECT_EQ(m->getChildByTag(Mainmenu::GPLUS_POPUP), nullptr);

    tapNode(item(Mainmenu::OPTION));
    EXPECT_NE(dynamic_cast<SettingPopup*>(m->getChildByTag(Mainmenu::SETTING_POPUP)), nullptr);
    rt.pressBack();

    tapNode(item(Mainmenu::MORE_GAMES));
    rt.step();
    EXPECT_NE(screen<MoreLayer>(), nullptr);
}

TEST_F(MainmenuTest, PlaysLeaveForTheRealMainMenu) {
    open();
    // The scene is looked for only after a further frame, so that the change asked for here has
    // taken place.
    game_flow::goToMainMenu();
    rt.step();
    EXPECT_NE(screen<Mainmenu>(), nullptr);
    EXPECT_EQ(rt.audio().calls.back().find("title.ogg") != std::string::npos, true);
}

}  // namespace
