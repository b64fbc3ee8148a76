// Input that arrives in awkward moments: several activations in the frame of
// a scene change, double taps on a popup's closing button, the back key over
// stacked and untagged popups, bursts of invitations and a panel that slides
// out.
#include <functional>

#include "MenuFixture.h"
#include "engine/core/Menu.h"
#include "menus/AlertPopup.h"
#include "menus/AttendancePopup.h"
#include "menus/GPlusLoginPopup.h"
#include "menus/GPlusPopup.h"
#include "menus/HelpScene.h"
#include "menus/MoreLayer.h"
#include "menus/StageScene_myscroll.h"
#include "menus/UpdatePopup.h"
#include "overlays/PauseLayer.h"
#include "play/GameScene.h"
#include "shell/BridgeReceiver.h"
#include "ui/ChoicePopup.h"

using engine::Vec2;
using testing_support::screenBox;

namespace {

// Helpers for tests that send several inputs with few or no frames between them. Places are
// measured as screen points, because a second tap must land where a button was even after its
// popup is gone.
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
        // Looks at direct children only, and counts classes derived from T as well.
        int n = 0;
        for (const auto& c : parent->getChildren()) n += dynamic_cast<T*>(c.get()) != nullptr;
        return n;
    }
    // Makes today's gift available again and brings the search item count to zero, by handing the
    // setter the negated count as a change. The gift then makes the count exactly 1. Call it
    // before the main menu is built.
    void giftDue() {
        pi->attendance(engine::clock().today().yearDay - 1);
        pi->setSearchItem(-pi->getSearchItem());
    }
};

TEST_F(InputGuardTest, TwoActivationsInTheFrameOfASceneChangeBuildOneScene) {
    // Each pair would lead from the help screen to the main menu twice, or to the main menu and
    // somewhere else, if the second input were still obeyed.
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
        // Every round needs its own gift, since the main menu of the round before has taken the
        // last one.
        giftDue();
        rt.run(HelpScene::scene().get());
        host.clear();
        // No frame runs between the two inputs, so the second arrives while the help screen is
        // still the running scene.
        for (const char* what : {c.first, c.second}) {
            if (std::string(what) == "back")
                rt.pressBack();
            else
                tapNode(button(what));
        }
        // The requested scene change shows only after this frame.
        rt.step();
        Mainmenu* m = screen<Mainmenu>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(host.count(67), 1) << "one main menu was built";
        EXPECT_EQ(pi->getSearchItem(), 1) << "the gift is counted once";
        // The count alone is not enough: a menu that was built and at once replaced could take the
        // gift with it, leaving the visible menu without the popup.
        EXPECT_NE(dynamic_cast<AttendancePopup*>(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP)), nullptr)
            << "the gift that was counted is the one shown";
    }
}

TEST_F(InputGuardTest, TheMainMenuThatIsLeavingTakesNoFurtherTapOrKey) {
    open();
    host.clear();
    // This tap asks for the stage list. The back key and the two taps after it come before the
    // next frame, when the old menu is still there to receive them.
    tapNode(item(Mainmenu::STAGE));
    rt.pressBack();
    tapNode(item(Mainmenu::STAGE));
    tapNode(item(Mainmenu::MORE_GAMES));
    rt.step();
    ASSERT_NE(screen<StageScene_myscroll>(), nullptr);
    EXPECT_EQ(host.codes(), (std::vector<int>{67})) << "no quit question (68, 70, 71), one stage list";
    // A few more frames show that none of the ignored inputs was merely queued.
    rt.step(3);
    EXPECT_EQ(host.codes(), (std::vector<int>{67}));
}

TEST_F(InputGuardTest, ADoubleTapOnAClosingButtonDoesNotReachTheScreenBelow) {
    struct Case {
        const char* name;
        float gap;  // seconds between the taps
    } gaps[] = {{"same frame", 0}, {"100 ms", 0.1f}, {"250 ms", 0.25f}};
    // The rounds share one runtime, so each builds a new main menu and goes through three popups
    // with the same gap.
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.name);
        // The last round's taps screened these places a moment.
        rt.advance(engine::Menu::kTapShieldSeconds);
        // GET! of the daily gift.
        giftDue();
        Mainmenu* m = open();
        ASSERT_NE(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
        host.clear();
        // The centre is worked out once, before the first tap, so the second tap goes to the same
        // point although the button has left with its popup.
        doubleTap(centre(button("mainmenu/get.png")), g.gap);
        EXPECT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
        // 62 is what the banner below this place sends when it is tapped, as the next test shows,
        // so its absence means the second tap was held back.
        EXPECT_FALSE(host.sent(62)) << "GET!";

        // NO of the quit question.
        rt.pressBack();
        ASSERT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
        auto* quit = dynamic_cast<ChoicePopup*>(m->getChildByTag(Mainmenu::QUIT_POPUP));
        host.clear();
        doubleTap(centre(quit->getNoButton()), g.gap);
        EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);
        EXPECT_FALSE(host.sent(62)) << "NO";
        // 74 is the message of the share button, another thing on the main menu that a stray tap
        // could set off.
        EXPECT_FALSE(host.sent(74)) << "NO";

        // SIGN IN of the sign-in popup of the leaderboard button.
        tapNode(item(Mainmenu::LEADERBOARDS));
        ASSERT_NE(m->getChildByTag(Mainmenu::LOGIN_POPUP), nullptr);
        host.clear();
        doubleTap(centre(button("mainmenu/slide_signin.png", m->getChildByTag(Mainmenu::LOGIN_POPUP))),
                  g.gap);
        EXPECT_EQ(m->getChildByTag(Mainmenu::LOGIN_POPUP), nullptr);
        // Here the second tap could also repeat the button's own action, so the request is counted
        // rather than just looked for.
        EXPECT_EQ(host.count(0), 1) << "one sign-in request";
        EXPECT_FALSE(host.sent(62)) << "SIGN IN";
    }
}

// The counterpart of the double tap test: holding back taps must stay limited in both place and
// time, or the menu would feel dead after a popup closes.
TEST_F(InputGuardTest, ALaterTapOrATapElsewhereStillReachesTheScreen) {
    giftDue();
    Mainmenu* m = open();
    // Measured while the popup is still open, because the button cannot be found afterwards.
    const Vec2 get = centre(button("mainmenu/get.png"));
    rt.tap(get.x, get.y);
    ASSERT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
    host.clear();
    tapNode(item(Mainmenu::SHARE));  // elsewhere, at once
    EXPECT_EQ(host.codes(), (std::vector<int>{74}));
    // A tap after 0.25 s is still held back in the test above and one after 0.35 s gets through
    // here, so a new value for the shield time has to stay between the two.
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
    // The invitation only arrives here; its popup is on the menu after the next frame.
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    // The quit question and the invitation are both ChoicePopups, so the count tells how many are
    // open and the tag tells which one is left.
    ASSERT_EQ(countOf<ChoicePopup>(m), 2);
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 1);
    EXPECT_NE(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr) << "the quit question stays";
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 0);

    // The daily gift under an invitation.
    giftDue();
    // This builds a new main menu, so m has to be set again; the old pointer belongs to the menu
    // that was replaced.
    m = open();
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 0);
    EXPECT_NE(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr) << "the gift stays";
    rt.pressBack();
    EXPECT_EQ(m->getChildByTag(Mainmenu::ATTENDANCE_POPUP), nullptr);
    // The press that closes the gift must not be passed on to the menu, which would answer it with
    // the quit question.
    EXPECT_EQ(m->getChildByTag(Mainmenu::QUIT_POPUP), nullptr);

    // The untagged popups: the invitation and the race button's sign-in popup.
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    ASSERT_EQ(countOf<ChoicePopup>(m), 1);
    rt.pressBack();
    EXPECT_EQ(countOf<ChoicePopup>(m), 0) << "no quit question either";
    tapNode(item(Mainmenu::MULTI));
    // This popup is looked up by type because it carries no tag. A back key handler that went by
    // known tags alone would miss it and open the quit question over it.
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
    // All 74 arrive before a single frame runs, the last one being Player73.
    for (int i = 0; i < 74; ++i) bridge_receiver::java2cppString(75, ("Player" + std::to_string(i)).c_str());
    rt.step();
    EXPECT_EQ(countOf<ChoicePopup>(m), 1);
    EXPECT_EQ(host.count(70), 1);
    // With the popup already open, each new name arrives in a frame of its own. The popup must
    // take over the newest name without a second 70 going out.
    bridge_receiver::java2cppString(75, "Mina");
    rt.step();
    bridge_receiver::java2cppString(75, "Jun");
    rt.step(2);
    ASSERT_EQ(countOf<ChoicePopup>(m), 1);
    EXPECT_EQ(host.count(70), 1);
    auto* popup = childOf<ChoicePopup>(m);
    // rfind with position 0 tests the start of the text: the name has to be the whole first line.
    EXPECT_EQ(popup->getMessageLabel()->getString().rfind("Jun\n", 0), 0u);
    // The stored opponent must agree with the name on the popup, as both come from the newest
    // invitation.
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
    // The name stands alone on the first line, so everything before the line break is the name as
    // it was cut.
    const std::string firstLine = text.substr(0, text.find('\n'));
    // The ellipsis character in UTF-8. It takes three bytes, so the sizes below count bytes and
    // not letters.
    const std::string ellipsis = "\xE2\x80\xA6";
    ASSERT_GT(firstLine.size(), ellipsis.size());
    EXPECT_EQ(firstLine.substr(firstLine.size() - ellipsis.size()), ellipsis);
    // What precedes the ellipsis must be the unchanged beginning of the name. With 12 letters
    // kept, for example, the line has 15 bytes and the first 12 are compared.
    EXPECT_EQ(
        name.compare(0, firstLine.size() - ellipsis.size(), firstLine, 0, firstLine.size() - ellipsis.size()),
        0);
    // The cut is also checked by its drawn width: the label has to lie between x = 40 and x = 440.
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
    // Lets the panel finish sliding in, so that the centres taken next are the buttons' resting
    // places.
    rt.advance(0.3f);
    const Vec2 leaderboards = centre(button("mainmenu/en/slide_leader.png", panel));
    const Vec2 signOut = centre(button("mainmenu/slide_signout.png", panel));
    rt.tap(20, 400);  // the dimmer: out it slides
    // Cleared once the panel has been told to close, so whatever is recorded from here on comes
    // from the inputs during the slide.
    host.clear();
    rt.step();
    rt.tap(leaderboards.x, leaderboards.y);
    rt.tap(signOut.x, signOut.y);
    // The back key must do nothing either: not close the panel a second time, nor ask the quit
    // question behind it.
    rt.pressBack();
    rt.advance(0.1f);
    // Unlike the two stored points, this tap follows the button to where it is in the middle of
    // the slide, and needs the panel to be still in the tree.
    tapNode(button("mainmenu/en/slide_multi.png", panel));
    EXPECT_TRUE(host.codes().empty()) << host.codes().size();
    rt.advance(0.3f);
    EXPECT_EQ(m->getChildByTag(Mainmenu::GPLUS_POPUP), nullptr);
}

// What a run leaves behind: the bridge messages, the audio calls and the
// shape of the running scene (kinds and tags of the visible nodes).
struct Aftermath {
    // play fills this struct by position, so the order of the fields matters.
    std::vector<int> codes;
    std::vector<std::string> sounds;
    std::string tree;
    bool operator==(const Aftermath& o) const {
        return codes == o.codes && sounds == o.sounds && tree == o.tree;
    }
};

// Writes the tree as text, depth first. A hidden node is left out with all its children. A Layer
// tagged 7 holding one untagged Sprite becomes "Layer#7(Sprite ) ". Positions and label texts are
// not written, so two scenes that differ only in those compare equal.
void describe(const engine::Node* node, std::string& out) {
    if (!node->isVisible()) return;
    out += node->kind();
    if (node->getTag() != -1) out += "#" + std::to_string(node->getTag());
    if (node->getChildren().empty()) {
        out += " ";
        return;
    }
    out += "(";
    for (const auto& c : node->getChildren()) describe(c.get(), out);
    out += ") ";
}

// Plays the same situation twice from a fresh game, with one tap and with two, and compares what
// is left behind. A second tap that was held back leaves no difference, whatever the popup's
// button does.
class ClosingButtonTest : public InputGuardTest {
protected:
    // A popup as the desktop runner's "popup" line opens one over the screen.
    template <class T>
    T* overScreen(engine::RefPtr<T> popup) {
        // EXPECT_NE records the failure but goes on, hence the separate null check.
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        engine::Node* s = rt.scene()->getChildren().front().get();
        s->addChild(popup.get(), 100, 7);
        // The caller's reference ends with the call; from then on the screen's child list keeps
        // the popup alive.
        return popup.get();
    }
    GameScene* openPlay() {
        gm->setGameMode(GameMode::STAGE);
        gm->setNetWork(false);
        gm->setCurrentLevel(7);
        // Mode, network flag, level and start position are all set before the scene is created, so
        // that it is built with them.
        gm->setStartStartPosition();
        engine::RefPtr<engine::Scene> scene = GameScene::createScene();
        if (!scene) return nullptr;
        rt.run(scene.get());
        auto* play = screen<GameScene>();
        // Waits for the play to accept touches, at most 600 frames. Without the wait, the back key
        // or a tap could come too early to be answered.
        for (int i = 0; play && i < 600 && !play->isTouchEnabled(); ++i) rt.step();
        return play;
    }
    // A race as the host starts it: the opponent announced, then the level.
    GameScene* openRace() {
        gm->setGameMode(GameMode::STAGE);
        // Clears what an earlier race may have left in the game state before the new one is
        // announced.
        gm->setEnemyLeft(false);
        bridge_receiver::java2cpp(20);
        bridge_receiver::java2cppString(29, "Rival");
        bridge_receiver::java2cppString(73, "de");
        bridge_receiver::java2cppInt(27, 7);
        bridge_receiver::java2cppInt(28, 3);
        bridge_receiver::java2cppInt(9, 51);
        // No scene is run by hand here: the messages above make the game open the race itself,
        // through the scene hooks installed in SetUp.
        rt.step(2);
        auto* play = screen<GameScene>();
        for (int i = 0; play && i < 600 && !play->isTouchEnabled(); ++i) rt.step();
        return play;
    }
    // Takes a null play and then returns null, so the open calls can be nested and a failure ends
    // up in at.
    PauseLayer* openPause(GameScene* play) {
        if (!play) return nullptr;
        rt.pressBack();
        return childOf<PauseLayer>(play);
    }
    // The popup is looked for among the direct children of `over`, which has to be the running
    // screen.
    ChoicePopup* invitation(engine::Node* over) {
        bridge_receiver::java2cppString(75, "Mina");
        rt.step();
        return over ? childOf<ChoicePopup>(over) : nullptr;
    }
    // A missing button is recorded as a failure and becomes a point far off the screen, so the
    // remaining cases still run.
    static Vec2 at(const engine::Node* node) {
        EXPECT_NE(node, nullptr);
        return node ? centre(node) : Vec2(-1000, -1000);
    }

    // From a fresh game: `open` brings the popup up and says where its
    // closing button is; then one tap there, `gap` frames, a second tap or
    // none, and time for whatever follows.
    Aftermath play(const std::function<Vec2()>& open, int gap, bool secondTap) {
        // The test framework calls SetUp once before the test and TearDown once after it. Calling
        // them in this order in between keeps them paired and gives each run a fresh game.
        TearDown();
        SetUp();
        const Vec2 p = open();
        // Forgets everything that opening the popup sent or played, so only the effects of the
        // taps are compared.
        host.clear();
        rt.audio().calls.clear();
        rt.tap(p.x, p.y);
        rt.step(gap);
        if (secondTap) rt.tap(p.x, p.y);
        // Both kinds of run last gap + 40 frames, so animations and timers stand at the same point
        // and the second tap is the only difference.
        rt.step(40);
        Aftermath a{host.codes(), rt.audio().calls, ""};
        if (rt.scene()) describe(rt.scene(), a.tree);
        return a;
    }
};

TEST_F(ClosingButtonTest, EveryPopupsClosingButtonTakesBothTapsOfADoubleTap) {
    // Each popup's closing button, and whether a tap at its place 350 ms
    // later reaches what is there then (the screen below, the next screen or
    // an overlay the tap brought up), so that the double tap had something to
    // fall onto. Where the tap brings up something new at that place a frame
    // or two later (the next screen's banner, the result overlay's rematch
    // button), the second tap of a double tap must not land on it either.
    struct Case {
        const char* name;
        std::function<Vec2()> open;
        // False where nothing at that place answers a tap; one tap and two taps must then end
        // alike even 350 ms apart.
        bool reactsLater;
    };
    // Looks the popup up when it is called, not when the table is built, since every run has a new
    // main menu.
    auto menuPopup = [this](int tag) { return screen<Mainmenu>()->getChildByTag(tag); };
    // The openers capture local variables by reference, so the table must not outlive this
    // function. Each opener runs eight times, always from a fresh game, and has to set up all it
    // needs.
    const Case cases[] = {
        {"daily gift GET!",
         [&] {
             // The gift has to be due before the menu is shown, which is when its popup opens.
             giftDue();
             open();
             return at(button("mainmenu/get.png", menuPopup(Mainmenu::ATTENDANCE_POPUP)));
         },
         true},
        {"quit question NO",
         [&] {
             open();
             rt.pressBack();
             auto* quit = dynamic_cast<ChoicePopup*>(menuPopup(Mainmenu::QUIT_POPUP));
             return at(quit ? quit->getNoButton() : nullptr);
         },
         true},
        {"quit question YES",
         [&] {
             open();
             rt.pressBack();
             auto* quit = dynamic_cast<ChoicePopup*>(menuPopup(Mainmenu::QUIT_POPUP));
             return at(quit ? quit->getYesButton() : nullptr);
         },
         false},
        {"leaderboards sign-in: SIGN IN",
         [&] {
             open();
             tapNode(item(Mainmenu::LEADERBOARDS));
             return at(button("mainmenu/slide_signin.png", menuPopup(Mainmenu::LOGIN_POPUP)));
         },
         true},
        {"leaderboards sign-in: close",
         [&] {
             open();
             tapNode(item(Mainmenu::LEADERBOARDS));
             return at(button("mainmenu/popup_close.png", menuPopup(Mainmenu::LOGIN_POPUP)));
         },
         false},
        {"race button sign-in: SIGN IN",
         [&] {
             open();
             tapNode(item(Mainmenu::MULTI));
             return at(button("mainmenu/slide_signin.png", childOf<GPlusLoginPopup>(screen<Mainmenu>())));
         },
         true},
        {"race button sign-in: close",
         [&] {
             open();
             tapNode(item(Mainmenu::MULTI));
             return at(button("mainmenu/popup_close.png", childOf<GPlusLoginPopup>(screen<Mainmenu>())));
         },
         false},
        {"settings: close",
         [&] {
             open();
             tapNode(item(Mainmenu::OPTION));
             return at(button("mainmenu/popup_close.png", menuPopup(Mainmenu::SETTING_POPUP)));
         },
         false},
        {"settings: the dimmer over a main menu button",
         [&] {
             open();
             tapNode(item(Mainmenu::OPTION));
             // The first button of the menu outside the settings' frame.
             const engine::Rect frame(40, 75, 400, 470);
             // The frame covers x 40 to 440 and y 75 to 545. A button centred outside it lies
             // under the dimmer, so one point both closes the settings and has something below it.
             for (const auto& c : screen<Mainmenu>()->getMenu()->getChildren())
                 if (c->isVisible() && !frame.containsPoint(centre(c.get()))) return centre(c.get());
             ADD_FAILURE() << "no main menu button outside the frame";
             return Vec2(-1000, -1000);
         },
         true},
        {"dark mode locked: OK",
         [&] {
             open();
             tapNode(item(Mainmenu::DARK));
             return at(button("popup/en/ok.png", menuPopup(Mainmenu::DARK_LOCKED_POPUP)));
         },
         false},
        {"network error: OK",
         [&] {
             open();
             engine::RefPtr<AlertPopup> alert = AlertPopup::create();
             // A failed create is passed on as null, and overScreen reports it.
             if (alert) alert->setPopupType(AlertPopupType::NETWORK_ERROR);
             return at(button("popup/en/ok.png", overScreen(alert)));
         },
         false},
        {"update offered: NO",
         [&] {
             open();
             // Set before the popup is created, so that the update type is in place when it is
             // built.
             gm->setUpdateType(2);
             return at(button("popup/en/no.png", overScreen(UpdatePopup::create())));
         },
         true},
        {"invitation on the main menu: NO",
         [&] {
             // open runs first, so the invitation arrives with the main menu already on the
             // screen.
             ChoicePopup* popup = invitation(open());
             return at(popup ? popup->getNoButton() : nullptr);
         },
         true},
        {"invitation on the main menu: YES",
         [&] {
             ChoicePopup* popup = invitation(open());
             return at(popup ? popup->getYesButton() : nullptr);
         },
         true},
        {"pause: continue", [&] { return at(button("popup/continue.png", openPause(openPlay()))); }, false},
        {"pause: menu, then NO",
         [&] {
             PauseLayer* pause = openPause(openPlay());
             tapNode(button("popup/menu.png", pause));
             // This question opens on the pause layer and not on the play, so it is searched for
             // there.
             ChoicePopup* popup = pause ? childOf<ChoicePopup>(pause) : nullptr;
             return at(popup ? popup->getNoButton() : nullptr);
         },
         false},
        {"pause: retry, then NO",
         [&] {
             PauseLayer* pause = openPause(openPlay());
             tapNode(button("popup/retry.png", pause));
             ChoicePopup* popup = pause ? childOf<ChoicePopup>(pause) : nullptr;
             return at(popup ? popup->getNoButton() : nullptr);
         },
         false},
        {"invitation during a play: NO",
         [&] {
             ChoicePopup* popup = invitation(openPlay());
             return at(popup ? popup->getNoButton() : nullptr);
         },
         false},
        {"invitation during a play: YES",
         [&] {
             ChoicePopup* popup = invitation(openPlay());
             return at(popup ? popup->getYesButton() : nullptr);
         },
         true},
        {"race: retry, then YES (give up)",
         [&] {
             // A race is used because the answer is to give up against an opponent, which brings
             // up the result overlay and its rematch button.
             PauseLayer* pause = openPause(openRace());
             tapNode(button("popup/retry.png", pause));
             ChoicePopup* popup = pause ? childOf<ChoicePopup>(pause) : nullptr;
             return at(popup ? popup->getYesButton() : nullptr);
         },
         true},
        {"race: slow connection, YES",
         [&] {
             // The returned play is not needed, but the race must be the running scene, because
             // overScreen attaches the popup to its first child.
             openRace();
             engine::RefPtr<ChoicePopup> popup = ChoicePopup::create();
             if (popup) popup->setPopupType(ChoicePopupType::PING_CHECK);
             ChoicePopup* shown = overScreen(popup);
             return at(shown ? shown->getYesButton() : nullptr);
         },
         false},
    };
    struct Gap {
        const char* name;
        // Counted at 60 frames a second: 6 frames are 100 ms and 15 are 250 ms. With 0 frames both
        // taps fall into the same frame.
        int frames;
    } gaps[] = {{"same frame", 0}, {"100 ms", 6}, {"250 ms", 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Gap& g : gaps) {
            SCOPED_TRACE(g.name);
            // The single tap is played again for each gap, because the length of a run depends on
            // it.
            const Aftermath once = play(c.open, g.frames, false);
            const Aftermath twice = play(c.open, g.frames, true);
            // The three parts are compared one by one, so a failure says whether a message, a
            // sound or the scene differs.
            EXPECT_EQ(twice.codes, once.codes);
            EXPECT_EQ(twice.sounds, once.sounds);
            EXPECT_EQ(twice.tree, once.tree);
        }
        // 350 ms later the place belongs to the screen again.
        const Aftermath once = play(c.open, 21, false);
        // 21 frames at 60 a second are 350 ms, just past the time in which a second tap is held
        // back.
        const Aftermath later = play(c.open, 21, true);
        // Checked in both directions. Where a reaction is expected, it proves the double taps
        // above had something to hit; where none is expected, a new one shows that the screen
        // below has changed and the table needs another look.
        EXPECT_EQ(!(later == once), c.reactsLater)
            << "codes " << once.codes.size() << " -> " << later.codes.size() << ", sounds "
            << once.sounds.size() << " -> " << later.sounds.size() << "\n"
            << once.tree << "\n"
            << later.tree;
    }
}

}  // namespace
