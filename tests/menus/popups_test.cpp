// The popups the menus open: alert, update, daily gift, settings, the
// online-service panel and the sign-in popup; and that none of them lets a
// touch reach the screen below.
#include <functional>

#include "MenuFixture.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "menus/AlertPopup.h"
#include "menus/AttendancePopup.h"
#include "menus/GPlusLoginPopup.h"
#include "menus/GPlusPopup.h"
#include "menus/SettingPopup.h"
#include "menus/UpdatePopup.h"
#include "shell/BridgeReceiver.h"
#include "ui/ChoicePopup.h"

using engine::Vec2;

namespace {

// Each test runs on a bare scene of its own, so whatever is drawn, tapped or sent comes from the
// popup put on it with add(). The tests then drive that popup by screen position or back key and
// read the outcome from the scene's children, the messages the host received and the recorded
// audio calls.
class PopupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        scene = engine::Scene::create();
        rt.run(scene.get());
        // Cleared last, so messages sent while the fixture and the scene were set up don't count
        // in a test that compares the whole list of codes.
        host.clear();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the test's reference to the scene goes while the base
        // fixture is still up.
        scene.reset();
        MenuTest::TearDown();
    }
    template <class P>
    P* add(engine::RefPtr<P> popup, int tag = 9) {
        // Not fatal, because an ASSERT can't be used in a function that returns a value; a failed
        // create gives nullptr instead. After the return the scene holds the popup, so the plain
        // pointer is good only until the popup closes, unless the caller keeps a RefPtr of its
        // own.
        EXPECT_TRUE(popup);
        if (!popup) return nullptr;
        scene->addChild(popup.get(), 100, tag);
        return popup.get();
    }
    // A popup that closes leaves its parent, so a missing child under the tag means closed. One
    // that is still sliding out counts as shown.
    bool shown(int tag = 9) const { return scene->getChildByTag(tag) != nullptr; }
    engine::RefPtr<engine::Scene> scene;
};

// Types 1 to 3 differ only in their text, 4 shows a picture in place of a text, and 5 and 0 both
// end in the silent "Load fail". Each alert must close before the next case, since all of them use
// tag 9.
TEST_F(PopupTest, AlertTypesTextsPictureAndSound) {
    struct Case {
        int type;
        std::string text;
        bool picture, sound;
    } cases[] = {
        {1, StringUtil::instance()->getText("ALERT_ENEMY_LEFT"), false, true},
        {2, StringUtil::instance()->getText("ALERT_FAIL_CREATE_ROOM"), false, true},
        {3, StringUtil::instance()->getText("ALERT_NETWORK_ERROR"), false, true},
        {4, "", true, true},
        {5, "Load fail", false, false},
        {0, "Load fail", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Cleared before create(), so the sound check covers both making the alert and giving it
        // its type, and no sound of the case before is taken for this one.
        rt.audio().calls.clear();
        AlertPopup* alert = add(AlertPopup::create());
        alert->setPopupType(static_cast<AlertPopupType::Type>(c.type));
        EXPECT_EQ(alert->getMessageLabel()->getString(), c.text);
        EXPECT_EQ(onScreen(alert->getMessageLabel()), Vec2(240, 440));
        engine::Node* picture = rt.findByImage("mainmenu/darkmode_unlock000.png", alert);
        EXPECT_EQ(picture != nullptr, c.picture);
        if (picture) {
            EXPECT_EQ(onScreen(picture), Vec2(240, 410));
        }
        EXPECT_EQ(played("warning_popup"), c.sound);
        // The place measured is that of the node the background picture hangs on, not of the
        // picture itself.
        EXPECT_EQ(onScreen(rt.findByImage("mainmenu/popup.png", alert)->getParent()), Vec2(240, 400));
        EXPECT_EQ(onScreen(button("popup/en/ok.png", alert)), Vec2(240, 270));
        // Ok closes with the button sound, the back key without.
        if (c.type % 2) {
            rt.advance(engine::Menu::kTapShieldSeconds);  // the last case's OK screened the place a moment
            rt.tap(240, 270);
            EXPECT_TRUE(played("button"));
        } else {
            // Types 2 and 4 have just played the warning sound, which has to go before the list
            // can show that the back key adds nothing.
            rt.audio().calls.clear();
            rt.pressBack();
            EXPECT_TRUE(rt.audio().calls.empty());
        }
        EXPECT_FALSE(shown());
    }
}

// Type 1 is the update the player can't skip: yes hands the stored package name to the host and
// changes nothing else, while no and the back key reset the type to 0 and end the program.
TEST_F(PopupTest, UpdateRequiredEndsOnNoAndBackYesOnlyOpensTheStore) {
    gm->setUpdateStrong("com.vantrel.next");
    gm->setUpdateType(1);
    add(UpdatePopup::create());
    EXPECT_NE(rt.findByText(StringUtil::instance()->getText("VERSION_CHECK_STRONG")), nullptr);
    EXPECT_EQ(onScreen(button("popup/en/no.png")), Vec2(160, 270));
    EXPECT_EQ(onScreen(button("popup/en/yes.png")), Vec2(320, 270));
    rt.tap(320, 270);
    // Fatal on purpose: the next line reads messages[0], which must exist.
    ASSERT_EQ(host.codes(), std::vector<int>{62});
    EXPECT_EQ(host.messages[0].text, "com.vantrel.next");
    EXPECT_TRUE(played("button"));
    EXPECT_TRUE(shown()) << "yes leaves the popup up";
    EXPECT_EQ(gm->getUpdateType(), 1);

    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "back key" : "no button");
        // The first part leaves its popup up, and the first round of this loop ends the director,
        // so each round needs a director that has been reset and a new scene.
        rt.director().reset();
        scene = engine::Scene::create();
        rt.run(scene.get());
        // Set anew in each round, because the answer of the round before put the type back to 0.
        // Both values must be in place before create(), as the popup is checked without any later
        // call that would hand them over.
        gm->setUpdateStrong("com.vantrel.next");
        gm->setUpdateType(1);
        add(UpdatePopup::create());
        rt.audio().calls.clear();
        if (byBack)
            rt.pressBack();
        else
            rt.tap(160, 270);
        EXPECT_EQ(played("button"), !byBack);
        EXPECT_EQ(gm->getUpdateType(), 0);
        // The director is asked whether it has ended after one more frame, not straight after the
        // answer.
        rt.step();
        EXPECT_TRUE(rt.director().isEnded());
    }
}

// Type 2 is the update the player may decline: yes sends the same code 62, with the name from
// setUpdateChoice, but no and the back key close the popup and the program goes on.
TEST_F(PopupTest, UpdateOfferedClosesOnNoAndBackUnknownTypeSaysLoadFail) {
    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "back key" : "no button");
        gm->setUpdateChoice("com.vantrel.opt");
        gm->setUpdateType(2);
        add(UpdatePopup::create());
        EXPECT_NE(rt.findByText(StringUtil::instance()->getText("VERSION_CHECK")), nullptr);
        // Leaves the message of the yes button as the first in the list, so messages[0] below is
        // its text.
        host.clear();
        rt.tap(320, 270);
        ASSERT_EQ(host.codes(), std::vector<int>{62});
        EXPECT_EQ(host.messages[0].text, "com.vantrel.opt");
        EXPECT_TRUE(shown());
        if (byBack)
            rt.pressBack();
        else
            rt.tap(160, 270);
        EXPECT_FALSE(shown());
        EXPECT_FALSE(gm->isUpdate());
        EXPECT_EQ(gm->getUpdateType(), 0);
        rt.step();
        EXPECT_FALSE(rt.director().isEnded());
    }

    gm->setUpdateType(0);
    UpdatePopup* popup = add(UpdatePopup::create());
    EXPECT_NE(rt.findByText("Load fail", popup), nullptr);
    EXPECT_EQ(button("popup/en/yes.png", popup), nullptr);
    EXPECT_EQ(button("popup/en/no.png", popup), nullptr);
    // These are the places where no and yes sit for types 1 and 2. With neither button built, the
    // taps must leave the popup up, and the back key remains as the way out.
    rt.tap(160, 270);
    rt.tap(320, 270);
    EXPECT_TRUE(shown()) << "no buttons";
    rt.pressBack();
    EXPECT_FALSE(shown());
    rt.step();
    EXPECT_FALSE(rt.director().isEnded());
}

TEST_F(PopupTest, DailyGiftPlaysItsSoundTurnsItsShineAndCloses) {
    AttendancePopup* gift = add(AttendancePopup::create());
    EXPECT_TRUE(played("hint_check"));
    engine::Node* shine = rt.findByImage("mainmenu/shine.png", gift);
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getPosition(), Vec2(225, 370));
    EXPECT_EQ(rt.findByImage("mainmenu/item.png", gift)->getPosition(), Vec2(240, 350));
    rt.advance(0.5f);
    // Half a second makes a quarter turn; the one degree of tolerance leaves room for the frame
    // steps.
    EXPECT_NEAR(shine->getRotation(), 90, 1);
    rt.pressBack();
    EXPECT_FALSE(shown());

    add(AttendancePopup::create());
    // Opening the gift plays a sound of its own, so the list is emptied before the button is
    // tapped.
    rt.audio().calls.clear();
    tapNode(button("mainmenu/get.png"));
    EXPECT_TRUE(played("button"));
    EXPECT_FALSE(shown());
}

// The panel swaps the tagged items of its option menu when a frame finds that the record or the
// sign-in state has changed. Every such change here is therefore followed by rt.step() before an
// item is looked up by its tag.
TEST_F(PopupTest, SettingsFollowTheRecordEveryFrame) {
    gm->setVersionName("1.0.7");
    SettingPopup* popup = add(SettingPopup::create(), 1);
    engine::Menu* options = popup->getOptionMenu();
    EXPECT_NE(rt.findByText("1.0.7", popup), nullptr);
    EXPECT_EQ(onScreen(rt.findByImage("mainmenu/popup.png", popup)->getParent()), Vec2(240, 310));
    EXPECT_EQ(onScreen(button("mainmenu/popup_close.png", popup)), Vec2(447, 547));
    // Built as sound on, signed out; the first frame corrects what differs.
    pi->setSound(false);
    rt.step();
    EXPECT_NE(options->getChildByTag(SettingPopup::SOUND_OFF), nullptr);
    EXPECT_EQ(onScreen(options->getChildByTag(SettingPopup::SOUND_OFF)), Vec2(240, 430));
    // While signed out the posting item is in the menu but disabled, which is why a tap on it
    // further down sends nothing.
    auto* posting = static_cast<engine::MenuItem*>(options->getChildByTag(SettingPopup::POSTING_OFF));
    ASSERT_NE(posting, nullptr);
    EXPECT_FALSE(posting->isEnabled());

    // Sound on: the button sound and the title music.
    rt.audio().calls.clear();
    rt.tap(240, 430);
    EXPECT_TRUE(pi->isSound());
    EXPECT_TRUE(played("button"));
    EXPECT_TRUE(played("title"));
    // Brings in the SOUND_ON item at the same place, so the next tap at (240, 430) turns the sound
    // off again.
    rt.step();
    EXPECT_NE(options->getChildByTag(SettingPopup::SOUND_ON), nullptr);
    // Sound off: everything stops.
    rt.audio().calls.clear();
    rt.tap(240, 430);
    EXPECT_FALSE(pi->isSound());
    // The tap that turns the sound on is heard itself; the one that turns it off is not.
    EXPECT_FALSE(played("button"));
    EXPECT_NE(std::find(rt.audio().calls.begin(), rt.audio().calls.end(), "stopBgm"), rt.audio().calls.end());

    // The host reports a social sign-in while the panel is open.
    rt.tap(240, 210);
    EXPECT_TRUE(host.messages.empty()) << "posting is unavailable while signed out";
    rt.tap(240, 320);
    EXPECT_EQ(host.codes(), std::vector<int>{53});
    // Tapping sign-in only sends the request, code 53. The panel changes when the host answers: 59
    // reports signed in and 60 signed out, each picked up in the next frame.
    bridge_receiver::java2cpp(59);
    rt.step();
    EXPECT_NE(options->getChildByTag(SettingPopup::SOCIAL_SIGN_OUT), nullptr);
    EXPECT_NE(options->getChildByTag(SettingPopup::POSTING_ON), nullptr);
    EXPECT_EQ(options->getChildByTag(SettingPopup::POSTING_OFF), nullptr);
    host.clear();
    rt.tap(240, 210);
    rt.tap(240, 320);
    EXPECT_EQ(host.codes(), (std::vector<int>{55, 54}));
    bridge_receiver::java2cpp(60);
    rt.step();
    EXPECT_NE(options->getChildByTag(SettingPopup::SOCIAL_SIGN_IN), nullptr);
    EXPECT_NE(options->getChildByTag(SettingPopup::POSTING_OFF), nullptr);

    // Inside the panel but on no button: nothing. Outside: closed silently.
    rt.tap(120, 150);
    EXPECT_TRUE(shown(1));
    rt.audio().calls.clear();
    rt.tap(240, 700);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(rt.audio().calls.empty());

    // The sound has been off since the second tap on its button; without this the close button's
    // sound could not be checked.
    pi->setSound(true);
    add(SettingPopup::create(), 1);
    rt.tap(447, 547);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(played("button"));
    add(SettingPopup::create(), 1);
    rt.pressBack();
    EXPECT_FALSE(shown(1));
}

TEST_F(PopupTest, ServicePanelSlidesInAndOutAndFollowsTheSignIn) {
    GPlusPopup* panel = add(GPlusPopup::create(), 2);
    EXPECT_EQ(panel->getButtonMenu()->getPosition(), Vec2(590, 400));
    // The menu starts 350 points to the right of its resting place, 590 - 240, and has covered
    // them after 0.3 s.
    rt.advance(0.3f);
    EXPECT_EQ(panel->getButtonMenu()->getPosition(), Vec2(240, 400));
    EXPECT_EQ(onScreen(button("mainmenu/slide_signin.png", panel)), Vec2(305, 150));

    // The host's reports for this service are 2 for signed in and 1 for signed out. The open panel
    // must swap its button on the next frame, at the same place.
    bridge_receiver::java2cpp(2);
    pi->setClearLevel(1);  // one achievement reached and not confirmed
    host.clear();
    rt.step();
    EXPECT_EQ(button("mainmenu/slide_signin.png", panel), nullptr);
    EXPECT_EQ(onScreen(button("mainmenu/slide_signout.png", panel)), Vec2(305, 150));
    EXPECT_EQ(host.count(30), 1) << "reached achievements sent once";
    // Three more frames while still signed in: the sending must not repeat with every frame.
    rt.step(3);
    EXPECT_EQ(host.count(30), 1);
    bridge_receiver::java2cpp(1);
    rt.step();
    EXPECT_NE(button("mainmenu/slide_signin.png", panel), nullptr);

    // The dimmer slides it out, then it is gone.
    rt.tap(20, 400);
    // Half of the slide, so the panel must still be there. The 0.2 s that follow make 0.35 s in
    // all, past the 0.3 s the slide takes.
    rt.advance(0.15f);
    EXPECT_TRUE(shown(2));
    rt.advance(0.2f);
    EXPECT_FALSE(shown(2));
}

// Signed out, the five service buttons open the sign-in popup instead of acting. Signed in, each
// sends its codes; race and invite also lock the menu, while invitations sets up a race but leaves
// the menu usable.
TEST_F(PopupTest, ServicePanelActions) {
    struct Case {
        const char* name;
        const char* image;
        bool signedIn;
        std::vector<int> codes;
        bool loginPopup, disabled, raceSetUp;
    } cases[] = {
        {"race signed out", "mainmenu/en/slide_multi.png", false, {}, true, false, false},
        {"achievements signed out", "mainmenu/en/slide_achieve.png", false, {}, true, false, false},
        {"leaderboards signed out", "mainmenu/en/slide_leader.png", false, {}, true, false, false},
        {"invite signed out", "mainmenu/en/slide_invite.png", false, {}, true, false, false},
        {"invitations signed out", "mainmenu/en/slide_invitation.png", false, {}, true, false, false},
        {"race", "mainmenu/en/slide_multi.png", true, {110, 6}, false, true, true},
        {"achievements", "mainmenu/en/slide_achieve.png", true, {4}, false, false, false},
        {"leaderboards", "mainmenu/en/slide_leader.png", true, {5}, false, false, false},
        {"invite", "mainmenu/en/slide_invite.png", true, {110, 7}, false, true, true},
        {"invitations", "mainmenu/en/slide_invitation.png", true, {110, 8}, false, false, true},
        {"sign in", "mainmenu/slide_signin.png", false, {0}, false, false, false},
        {"sign out", "mainmenu/slide_signout.png", true, {1}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that sets up a race leaves its mode and flags in the game manager, so every case
        // starts from the initial values. The language is set again because the table names the
        // English pictures.
        gm->resetToInitialValues();
        gm->setLanguage("en");
        bridge_receiver::java2cpp(c.signedIn ? 2 : 1);
        GPlusPopup* panel = add(GPlusPopup::create(), 2);
        // Lets the slide finish, so the button is tapped where it rests.
        rt.advance(0.3f);
        host.clear();
        rt.audio().calls.clear();
        tapNode(button(c.image, panel));
        std::vector<int> codes = host.codes();
        if (c.loginPopup) {
            EXPECT_EQ(codes, std::vector<int>{67}) << "the sign-in popup shows the banner";
            // The cast gives nullptr for a child of another type too, so the assertion checks both
            // that something opened and that it is the sign-in popup.
            auto* login = dynamic_cast<GPlusLoginPopup*>(panel->getChildByTag(GPlusPopup::LOGIN_POPUP));
            ASSERT_NE(login, nullptr);
            EXPECT_EQ(login->getZOrder(), 5);
        } else {
            EXPECT_EQ(codes, c.codes);
        }
        EXPECT_TRUE(played("button"));
        EXPECT_EQ(!panel->getButtonMenu()->isEnabled(), c.disabled);
        if (c.raceSetUp) {
            EXPECT_TRUE(gm->isNetWork());
            EXPECT_EQ(gm->getGameMode(), GameMode::STAGE);
            EXPECT_FALSE(gm->getStartFinishPosition());
            EXPECT_FALSE(gm->isEnemyLeft());
        }
        if (c.disabled) {
            host.clear();
            tapNode(button(c.image, panel));
            EXPECT_TRUE(host.messages.empty()) << "a second tap does nothing";
            // The lock lasts 30 s: the menu is still disabled after 29.9 s and free again 0.2 s
            // later, at 30.1 s.
            rt.advance(29.9f);
            EXPECT_FALSE(panel->getButtonMenu()->isEnabled());
            rt.advance(0.2f);
            EXPECT_TRUE(panel->getButtonMenu()->isEnabled());
            EXPECT_TRUE(gm->isGPlusTouchAble());
        }
        // The actions leave the panel open, so it is taken off by hand before the next case adds
        // another under tag 2.
        scene->removeChildByTag(2);
    }
}

TEST_F(PopupTest, BackKeyClosesTheSignInPopupBeforeThePanel) {
    GPlusPopup* panel = add(GPlusPopup::create(), 2);
    rt.advance(0.3f);
    panel->gplusLoginPopup();
    ASSERT_NE(panel->getChildByTag(GPlusPopup::LOGIN_POPUP), nullptr);
    rt.pressBack();
    // Longer than the panel's slide out. Had the same key press closed the panel as well, it would
    // be gone by now and shown(2) would fail.
    rt.advance(0.5f);
    EXPECT_EQ(panel->getChildByTag(GPlusPopup::LOGIN_POPUP), nullptr);
    EXPECT_TRUE(shown(2));
    rt.pressBack();
    rt.advance(0.35f);
    EXPECT_FALSE(shown(2));
}

// Opening sends 67, and closing sends 68 followed by 67, or by 70 once the middle ad is chosen.
// The back key puts one more of that last code in front: 67, 67, 68, 67, or 67, 70, 68, 70 with
// the middle ad.
TEST_F(PopupTest, SignInPopupAdMessagesAndButtons) {
    struct Case {
        const char* name;
        bool middleAd;
        std::function<void(PopupTest&)> close;
        std::vector<int> codes;  // from construction to destruction
    } cases[] = {
        {"close button",
         false,
         [](PopupTest& t) { t.tapNode(t.button("mainmenu/popup_close.png")); },
         {67, 68, 67}},
        {"sign-in button",
         false,
         [](PopupTest& t) { t.tapNode(t.button("mainmenu/slide_signin.png")); },
         {67, 0, 68, 67}},
        {"back key", false, [](PopupTest& t) { t.rt.pressBack(); }, {67, 67, 68, 67}},
        {"back key, middle ad", true, [](PopupTest& t) { t.rt.pressBack(); }, {67, 70, 68, 70}},
        {"close button, middle ad",
         true,
         [](PopupTest& t) { t.tapNode(t.button("mainmenu/popup_close.png")); },
         {67, 68, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.clear();
        rt.audio().calls.clear();
        {
            // Kept in a block of its own so this reference ends before the popup is closed. The
            // scene is then the holder, closing destroys the popup, and what it sends on
            // destruction is in the list when the codes are compared.
            engine::RefPtr<GPlusLoginPopup> popup = GPlusLoginPopup::create();
            ASSERT_TRUE(popup);
            if (c.middleAd) popup->setMiddleAdmobwithClose();
            scene->addChild(popup.get(), 5, 4);
            EXPECT_NE(rt.findByText(StringUtil::instance()->getText("GPLUS_LOGIN_DESCRIPTION")), nullptr);
        }
        rt.advance(engine::Menu::kTapShieldSeconds);  // the last case's button screened its place a moment
        c.close(*this);
        EXPECT_FALSE(shown(4));
        EXPECT_EQ(host.codes(), c.codes);
        // Relies on the case names: those that begin with 'b' are the back-key cases, which play
        // no button sound. A renamed or added case has to keep to this.
        EXPECT_EQ(played("button"), c.name[0] != 'b');
    }
}

// Every popup over the main menu takes the taps that miss its own buttons.
TEST_F(PopupTest, NoPopupLetsATouchReachTheMainMenu) {
    // Points of main-menu buttons that no popup puts a button of its own on.
    const std::vector<Vec2> menuButtons = {Vec2(130, 460), Vec2(350, 460), Vec2(350, 325), Vec2(130, 30),
                                           Vec2(350, 30),  Vec2(110, 115), Vec2(40, 700),  Vec2(20, 40)};
    // Each popup is made by a function, not in the table, so it is created only after its case has
    // built a main menu and set the update type.
    struct Case {
        const char* name;
        std::function<engine::RefPtr<engine::Layer>()> make;
    } cases[] = {
        {"quit question",
         [] {
             auto p = ChoicePopup::create();
             p->setPopupType(ChoicePopupType::QUIT_APPLICATION);
             return engine::RefPtr<engine::Layer>(p.get());
         }},
        {"alert",
         [] {
             auto p = AlertPopup::create();
             p->setPopupType(AlertPopupType::DARK_MODE_LOCKED);
             return engine::RefPtr<engine::Layer>(p.get());
         }},
        {"update", [] { return engine::RefPtr<engine::Layer>(UpdatePopup::create().get()); }},
        {"daily gift", [] { return engine::RefPtr<engine::Layer>(AttendancePopup::create().get()); }},
        {"sign-in", [] { return engine::RefPtr<engine::Layer>(GPlusLoginPopup::create().get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mainmenu::show();
        rt.step();
        Mainmenu* menu = screen<Mainmenu>();
        ASSERT_NE(menu, nullptr);
        gm->setUpdateStrong("com.vantrel.next");
        gm->setUpdateType(1);
        engine::RefPtr<engine::Layer> popup = c.make();
        ASSERT_TRUE(popup);
        // Tag 50 lies clear of the tags 0 to 7 checked below, so a child found under one of those
        // came from the menu answering a tap.
        menu->addChild(popup.get(), 100, 50);
        // One frame before the lists are cleared, so that what the popup does on opening is not
        // taken for an effect of the taps.
        rt.step();
        host.clear();
        rt.audio().calls.clear();
        for (Vec2 p : menuButtons) rt.tap(p.x, p.y);
        rt.step();
        EXPECT_TRUE(host.messages.empty());
        // The same menu object must still be the current screen; a tap that got through to a
        // button could have changed the scene.
        EXPECT_EQ(screen<Mainmenu>(), menu);
        for (int tag = 0; tag <= 7; ++tag) EXPECT_EQ(menu->getChildByTag(tag), nullptr) << tag;
        EXPECT_NE(menu->getChildByTag(50), nullptr);
        gm->setUpdateNone();
    }
    // The panels with a dimmer that closes them: the tap closes only the panel.
    for (bool settings : {true, false}) {
        SCOPED_TRACE(settings ? "settings" : "service panel");
        Mainmenu::show();
        rt.step();
        Mainmenu* menu = screen<Mainmenu>();
        // Opened through the main menu's own buttons, so the panel sits there as it does for a
        // player, under the menu's own tag.
        rt.tap(settings ? 460 : 440, settings ? 680 : 40);
        rt.advance(0.3f);
        ASSERT_NE(menu->getChildByTag(settings ? Mainmenu::SETTING_POPUP : Mainmenu::GPLUS_POPUP), nullptr);
        host.clear();
        rt.tap(130, 30);  // share, under the dimmer
        // Time enough for the service panel's 0.3 s slide out before the check that it is gone.
        rt.advance(0.4f);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(menu->getChildByTag(settings ? Mainmenu::SETTING_POPUP : Mainmenu::GPLUS_POPUP), nullptr);
    }
}

}  // namespace

namespace {

// Going to the main menu takes 0.5 s; the popup stays until then, but it has
// answered: a second yes sends no second full-screen ad, and neither no nor
// the back key can take the answer back.
TEST_F(PopupTest, GoToMainAnsweredOnceWhileTheMainMenuIsOnItsWay) {
    struct Case {
        const char* name;
        std::function<void(testing_support::TestRuntime&)> after;
    };
    const Case cases[] = {
        {"yes again", [](testing_support::TestRuntime& rt) { rt.tap(320, 80); }},
        {"no", [](testing_support::TestRuntime& rt) { rt.tap(160, 80); }},
        {"back key", [](testing_support::TestRuntime& rt) { rt.pressBack(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended on the main menu, so each one starts again from an empty scene.
        scene = engine::Scene::create();
        rt.run(scene.get());
        rt.step();
        auto popup = ChoicePopup::create();
        add(popup, 9);
        popup->setPopupType(ChoicePopupType::GO_TO_MAIN);
        rt.step();
        host.clear();
        rt.tap(320, 80);
        rt.advance(0.1f);
        // Comes 0.1 s after the yes, well inside the 0.5 s of waiting. The codes must still be the
        // 71 and 69 of the first yes, once each.
        c.after(rt);
        EXPECT_EQ(host.codes(), (std::vector<int>{71, 69}));
        EXPECT_NE(scene->getChildByTag(9), nullptr);  // stays until the scene changes
        // Makes 0.55 s since the yes, just past the change of scene. A no or back key that had
        // cancelled the answer would leave the old scene running here.
        rt.advance(0.45f);
        EXPECT_NE(screen<Mainmenu>(), nullptr);
        popup.reset();
    }
}

}  // namespace
