// Input that arrives in awkward moments: several activations in the frame of
// a scene change, double taps on a popup's closing button, the back key over
// stacked and untagged popups, bursts of invitations and a panel that slides
// out.
#include "MenuFixture.h"
#include "menus/AttendancePopup.h"
#include "menus/GPlusLoginPopup.h"
#include "menus/GPlusPopup.h"
#include "menus/HelpScene.h"
#include "menus/MoreLayer.h"
#include "menus/StageScene_myscroll.h"
#include "shell/BridgeReceiver.h"
#include "ui/ChoicePopup.h"

using engine::Vec2;
using testing_support::screenBox;

namespace {

class InputGuardTest : public MainmenuScreenTest {
protected:
    static Vec2 centre(const engine::Node* node) {
        const engine::Rect box = screenBox(node);
        return Vec2(box.getMidX(), box.getMidY());
    }
    // Two taps at `at`, `seconds` apart (0: both in one frame).
    void doubleTap(Vec2 at, float seconds) {
        rt.tap(at.x, at.y);
        if (seconds > 0) rt.advance(seconds);
        rt.tap(at.x, at.y);
    }
    template <class T>
    static int countOf(engine::Node* parent) {
        int n = 0;
        for (const auto& c : parent->getChildren()) n += dynamic_cast<T*>(c.get()) != nullptr;
        return n;
    }
    void giftDue() {
        pi->attendance(engine::clock().today().yearDay - 1);
        pi->setSearchItem(-pi->getSearchItem());
    }
};

TEST_F(InputGuardTest, TwoActivationsInTheFrameOfASceneChangeBuildOneScene) {
    struct Case {
        const char* name;
        const char* first;   // image of the button tapped first
        const char* second;  // a second button, or "back"
    } cases[] = {
        {"START twice", "more/button_start_v_e00.png", "more/button_start_v_e00.png"},
        {"START and back", "more/button_start_v_e00.png", "back"},
        {"back and START", "back", "more/button_start_v_e00.png"},
        {"START and MORE", "more/button_start_v_e00.png", "more/button_more_v00.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        giftDue();
        rt.run(HelpScene::scene().get());
        host.clear();
        for (const char* what : {c.first, c.second}) {
            if (std::string(what) == "back")
                rt.pressBack();
            else
                tapNode(button(what));
        }
        rt.step();
        Mainmenu* m = screen<Mainmenu>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(host.count(67), 1) << "one main menu was built";
        EXPECT_EQ(pi->getSearchItem(), 1) << "the gift is counted once";
        EXPECT_NE(dynamic_cast<AttendancePopup*>(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP)), nullptr)
            << "the gift that was counted is the one shown";
    }
}

TEST_F(InputGuardTest, TheMainMenuThatIsLeavingTakesNoFurtherTapOrKey) {
    open();
    host.clear();
    tapNode(item(Mainmenu::STAGE));
    rt.pressBack();
    tapNode(item(Mainmenu::STAGE));
    tapNode(item(Mainmenu::MORE_GAMES));
    rt.step();
    ASSERT_NE(screen<StageScene_myscroll>(), nullptr);
    EXPECT_EQ(host.codes(), (std::vector<int>{67})) << "no quit question (68, 70, 71), one stage list";
    rt.step(3);
    EXPECT_EQ(host.codes(), (std::vector<int>{67}));
}

TEST_F(InputGuardTest, ADoubleTapOnAClosingButtonDoesNotReachTheScreenBelow) {
    struct Case {
        const char* name;
        float gap;  // seconds between the taps
    } gaps[] = {{"same frame", 0}, {"100 ms", 0.1f}, {"250 ms", 0.25f}};
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.name);
        // GET! of the daily gift.
        giftDue();
        Mainmenu* m = open();
        ASSERT_NE(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
        host.clear();
        doubleTap(centre(button("mainmenu/get.png")), g.gap);
        EXPECT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
        EXPECT_FALSE(host.sent(62)) << "GET!";

        // NO of the quit question.
        rt.pressBack();
        ASSERT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
        auto* quit = dynamic_cast<ChoicePopup*>(m->getChildByTag(Mainmenu::QUIT_POPUP));
        host.clear();
        doubleTap(centre(quit->getNoButton()), g.gap);
        EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
        EXPECT_FALSE(host.sent(62)) << "NO";
        EXPECT_FALSE(host.sent(74)) << "NO";

        // SIGN IN of the sign-in popup of the leaderboard button.
        tapNode(item(Mainmenu::LEADERBOARDS));
        ASSERT_NE(m->getChildByTag(Mainmenu::LOGIN_POPUP), nullptr);
        host.clear();
        doubleTap(centre(button("mainmenu/slide_signin.png", m->getChildByTag(Mainmenu::LOGIN_POPUP))),
                  g.gap);
        EXPECT_EQ(m->getChildByTag(Mainmenu::LOGIN_POPUP), nullptr);
        EXPECT_EQ(host.count(0), 1) << "one sign-in request";
        EXPECT_FALSE(host.sent(62)) << "SIGN IN";
    }
}

TEST_F(InputGuardTest, ALaterTapOrATapElsewhereStillReachesTheScreen) {
    giftDue();
    Mainmenu* m = open();
    const Vec2 get = centre(button("mainmenu/get.png"));
    rt.tap(get.x, get.y);
    ASSERT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
    host.clear();
    tapNode(item(Mainmenu::SHARE));  // elsewhere, at once
    EXPECT_EQ(host.codes(), (std::vector<int>{74}));
    rt.advance(0.35f);
    host.clear();
    rt.tap(get.x, get.y);  // the same place, later: the banner
    EXPECT_TRUE(host.sent(62));
}

TEST_F(InputGuardTest, OneBackPressClosesTheTopmostPopupOnly) {
    // The quit question under an invitation.
    Mainmenu* m = open();
    rt.pressBack();
    ASSERT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    ASSERT_EQ(countOf<ChoicePopup>(m), 2);
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 1);
    EXPECT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr) << "the quit question stays";
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 0);

    // The daily gift under an invitation.
    giftDue();
    m = open();
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 0);
    EXPECT_NE(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr) << "the gift stays";
    rt.pressBack();
    EXPECT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);

    // The untagged popups: the invitation and the race button's sign-in popup.
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    ASSERT_EQ(countOf<ChoicePopup>(m), 1);
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 0) << "no quit question either";
    tapNode(item(Mainmenu::MULTI));
    ASSERT_EQ(countOf<GPlusLoginPopup>(m), 1);
    rt.pressBack();
    EXPECT_EQ(countOf<GPlusLoginPopup>(m), 0);
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
    rt.pressBack();  // now the question
    EXPECT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
}

TEST_F(InputGuardTest, ABurstOfInvitationsOpensOnePopupNamingTheNewestInviter) {
    Mainmenu* m = open();
    host.clear();
    for (int i = 0; i < 74; ++i) bridge_receiver::java2cppString(75, ("Player" + std::to_string(i)).c_str());
    rt.step();
    EXPECT_EQ(countOf<ChoicePopup>(m), 1);
    EXPECT_EQ(host.count(70), 1);
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    bridge_receiver::java2cppString(75, "Jun");
    rt.step(2);
    ASSERT_EQ(countOf<ChoicePopup>(m), 1);
    EXPECT_EQ(host.count(70), 1);
    auto* popup = childOf<ChoicePopup>(m);
    EXPECT_EQ(popup->getMessageLabel()->getString().rfind("Jun\n", 0), 0u);
    EXPECT_STREQ(gm->getEnemyName(), "Jun");
    // Declined, the next invitation opens a popup again.
    rt.pressBack();
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    EXPECT_EQ(countOf<ChoicePopup>(m), 1);
}

TEST_F(InputGuardTest, ALongInvitersNameIsCutToTheFrameWithAnEllipsis) {
    Mainmenu* m = open();
    const std::string name = "WWWWWWWWWWWWWWWWWWW";  // 19 wide letters, the most the record keeps
    bridge_receiver::java2cppString(75, name.c_str());
    rt.step();
    auto* popup = childOf<ChoicePopup>(m);
    ASSERT_NE(popup, nullptr);
    const std::string text = popup->getMessageLabel()->getString();
    const std::string firstLine = text.substr(0, text.find('\n'));
    const std::string ellipsis = "\xE2\x80\xA6";
    ASSERT_GT(firstLine.size(), ellipsis.size());
    EXPECT_EQ(firstLine.substr(firstLine.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(
        name.compare(0, firstLine.size() - ellipsis.size(), firstLine, 0, firstLine.size() - ellipsis.size()),
        0);
    const engine::Rect box = screenBox(popup->getMessageLabel());
    EXPECT_GE(box.getMinX(), 40);
    EXPECT_LE(box.getMaxX(), 440);
    // A short name stays whole.
    rt.pressBack();
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    EXPECT_EQ(childOf<ChoicePopup>(m)->getMessageLabel()->getString().rfind("Mina\n", 0), 0u);
}

TEST_F(InputGuardTest, TheServicePanelsButtonsAreInertWhileItSlidesOut) {
    bridge_receiver::java2cpp(2);  // signed in: the buttons send at once
    Mainmenu* m = open();
    tapNode(item(Mainmenu::GPLUS_SIGNED_IN));
    auto* panel = dynamic_cast<GPlusPopup*>(m->getChildByTag(Mainmenu::GPLUS_POPUP));
    ASSERT_NE(panel, nullptr);
    rt.advance(0.3f);
    const Vec2 leaderboards = centre(button("mainmenu/en/slide_leader.png", panel));
    const Vec2 signOut = centre(button("mainmenu/slide_signout.png", panel));
    rt.tap(20, 400);  // the dimmer: out it slides
    host.clear();
    rt.step();
    rt.tap(leaderboards.x, leaderboards.y);
    rt.tap(signOut.x, signOut.y);
    rt.pressBack();
    rt.advance(0.1f);
    tapNode(button("mainmenu/en/slide_multi.png", panel));
    EXPECT_TRUE(host.codes().empty()) << host.codes().size();
    rt.advance(0.3f);
    EXPECT_EQ(m->getChildByTag(Mainmenu::GPLUS_POPUP), nullptr);
}

}  // namespace
