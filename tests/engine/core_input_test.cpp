// Touch delivery, menus and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItemImage.h"
#include "engine/core/Scale9Sprite.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "tests/support/TestRuntime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

std::vector<std::string> g_log;

// A one-by-one layer that logs what it sees and claims when told to.
class Probe : public Layer {
public:
    static RefPtr<Probe> create(const std::string& name, int priority, bool claims, bool swallows) {
        RefPtr<Probe> p(new Probe(name, claims));
        p->setTouchMode(TouchMode::OneByOne);
        p->setTouchPriority(priority);
        p->setSwallowsTouches(swallows);
        p->setTouchEnabled(true);
        return p;
    }
    bool onTouchBegan(Touch*) override {
        g_log.push_back(name_ + ":began");
        return claims_;
    }
    void onTouchMoved(Touch*) override { g_log.push_back(name_ + ":moved"); }
    void onTouchEnded(Touch*) override { g_log.push_back(name_ + ":ended"); }
    void onKeyBack() override { g_log.push_back(name_ + ":back"); }

private:
    Probe(std::string n, bool c) : name_(std::move(n)), claims_(c) {}
    std::string name_;
    bool claims_;
};

class Standard : public Layer {
public:
    void onTouchesBegan(const std::vector<Touch*>& t) override {
        g_log.push_back("standard:began " + std::to_string(t.size()));
    }
    void onTouchesEnded(const std::vector<Touch*>&) override { g_log.push_back("standard:ended"); }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        scene = Scene::create();
        rt.run(scene.get());
        rt.makePicture("btn.png", 100, 40);
        rt.makePicture("btn_on.png", 100, 40, Color4B(166, 166, 166, 255));
        rt.makePicture("white.png", 1, 1);
    }
    RefPtr<MenuItemImage> button(const std::string& name, float x, float y) {
        auto item = MenuItemImage::create("btn.png", "btn_on.png",
                                          [this, name](MenuItem*) { g_log.push_back(name); });
        item->setPosition(x, y);
        return item;
    }
    TestRuntime rt;
    RefPtr<Scene> scene;
};

TEST_F(InputTest, LowerPriorityFirstAndNewestFirstAmongEquals) {
    struct Case {
        std::vector<std::tuple<std::string, int, bool, bool>> layers;  // name, priority, claims, swallows
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        // Nobody claims: everyone sees the touch, by priority then newest first.
        {{{"a", 0, false, true}, {"b", -10, false, true}, {"c", 0, false, true}},
         {"b:began", "c:began", "a:began"}},
        // A swallowing claim stops the touch.
        {{{"a", 0, false, true}, {"b", -10, true, true}, {"c", 0, false, true}}, {"b:began", "b:ended"}},
        // A claim without swallowing lets it go on.
        {{{"a", 0, true, false}, {"b", -10, true, false}}, {"b:began", "a:began", "b:ended", "a:ended"}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        auto root = Scene::create();
        for (auto& [name, prio, claims, swallows] : c.layers)
            root->addChild(Probe::create(name, prio, claims, swallows).get());
        rt.run(root.get());
        rt.tap(10, 10);
        EXPECT_EQ(g_log, c.expect);
    }
}

TEST_F(InputTest, StandardLayersGetOnlyTouchesNobodySwallowed) {
    RefPtr<Standard> standard(new Standard());
    standard->setTouchEnabled(true);
    scene->addChild(standard.get());
    auto menu = Menu::create({button("play", 240, 400).get()});
    menu->setPosition(0, 0);
    scene->addChild(menu.get());
    rt.tap(240, 400);  // on the button: the menu swallows it
    rt.tap(20, 20);    // elsewhere: the standard layer gets it
    EXPECT_EQ(g_log, (std::vector<std::string>{"play", "standard:began 1", "standard:ended"}));
}

TEST_F(InputTest, TapNodeHitsTheButtonWhereItStandsAfterEveryParentsTransform) {
    // A 100 x 40 button inside a moved, scaled and rotated holder: its own
    // position means nothing on the screen any more.
    auto left = button("left", 0, 0);
    auto right = button("right", 150, 0);
    auto menu = Menu::create({left.get(), right.get()});
    menu->setPosition(0, 0);
    RefPtr<Node> holder = Node::create();
    holder->setPosition(200, 300);
    holder->setScale(1.5f);
    holder->setRotation(90);  // clockwise: +x of the holder points down the screen
    holder->addChild(menu.get());
    scene->addChild(holder.get());
    const Rect box = testing_support::screenBox(right.get());
    EXPECT_NEAR(box.getMidX(), 200, 1e-3);
    EXPECT_NEAR(box.getMidY(), 300 - 150 * 1.5f, 1e-3);
    EXPECT_NEAR(box.size.width, 40 * 1.5f, 1e-3);
    EXPECT_NEAR(box.size.height, 100 * 1.5f, 1e-3);
    rt.tapNode(right.get());
    rt.tapNode(left.get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"right", "left"}));
}

TEST_F(InputTest, MenuItemShowsSelectedImageWhileTouchedAndFiresOnlyWhenEndingOnIt) {
    auto item = button("go", 100, 100);
    auto menu = Menu::create({item.get()});
    menu->setPosition(0, 0);
    scene->addChild(menu.get());
    Node* normal = item->getNormalImage();
    Node* pressed = item->getSelectedNode();
    rt.touchDown(100, 100);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    rt.touchMove(300, 300);  // slid off
    EXPECT_FALSE(pressed->isVisible());
    rt.touchUp(300, 300);
    EXPECT_TRUE(g_log.empty());
    rt.touchDown(100, 100);
    rt.touchMove(120, 110);
    rt.touchUp(120, 110);
    EXPECT_EQ(g_log, (std::vector<std::string>{"go"}));
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(InputTest, DisabledItemsAndHiddenMenusDoNotClaim) {
    auto below = Probe::create("below", 0, true, true);
    scene->addChild(below.get());
    auto item = button("x", 240, 400);
    auto menu = Menu::create({item.get()});
    menu->setPosition(0, 0);
    scene->addChild(menu.get());
    item->setEnabled(false);
    rt.tap(240, 400);
    item->setEnabled(true);
    menu->setVisible(false);
    rt.tap(240, 400);
    menu->setVisible(true);
    menu->setEnabled(false);
    rt.tap(240, 400);
    EXPECT_EQ(g_log, (std::vector<std::string>{"below:began", "below:ended", "below:began", "below:ended",
                                               "below:began", "below:ended"}));
}

TEST_F(InputTest, PopupMenuWithFullScreenDimmerSwallowsEverythingBelowIt) {
    // The screen's menu, then a popup layer added on top with a dimmer item
    // (no handler) and an OK button.
    auto screenMenu = Menu::create({button("screen", 240, 400).get()});
    screenMenu->setPosition(0, 0);
    scene->addChild(screenMenu.get(), 0);
    auto screenTouch = Probe::create("screen-layer", 0, true, true);
    scene->addChild(screenTouch.get());

    auto popup = Layer::create();
    auto dimmer =
        MenuItemSprite::create(Sprite::create("white.png").get(), Sprite::create("white.png").get());
    dimmer->setScale(480, 800);
    dimmer->setOpacity(200);
    auto dimMenu = Menu::create({dimmer.get()});
    popup->addChild(dimMenu.get(), 0);
    auto ok = button("ok", 0, -100);  // relative to the centred menu
    auto okMenu = Menu::create({ok.get()});
    popup->addChild(okMenu.get(), 1);
    scene->addChild(popup.get(), 10);

    rt.tap(240, 400);  // on the screen's button, under the dimmer
    rt.tap(240, 300);  // on the popup's OK
    rt.tap(5, 795);    // a corner: still the dimmer
    EXPECT_EQ(g_log, (std::vector<std::string>{"ok"}));

    popup->removeFromParent();
    rt.tap(240, 400);
    EXPECT_EQ(g_log, (std::vector<std::string>{"ok", "screen"}));
}

TEST_F(InputTest, ScaleNineFrameAsItemWithoutActionSwallowsTaps) {
    rt.makePicture("popup.png", 48, 48);
    auto frame = Scale9Sprite::create("popup.png", Rect(0, 0, 48, 48), Rect(18, 18, 12, 12));
    ASSERT_TRUE(frame);
    frame->setPreferredSize(Size(400, 370));
    auto item = MenuItemSprite::create(frame.get(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(400, 370));
    auto below = Probe::create("below", 0, true, true);
    scene->addChild(below.get());
    scene->addChild(Menu::create({item.get()}).get());
    rt.tap(50, 220);  // inside the 400 x 370 frame centred at (240, 400)
    rt.tap(20, 20);   // outside
    EXPECT_EQ(g_log, (std::vector<std::string>{"below:began", "below:ended"}));
}

TEST_F(InputTest, LayersRegisterOnEnterAndUnregisterOnExitEvenDuringDispatch) {
    auto popup = Probe::create("popup", -200, true, true);
    auto screen = Probe::create("screen", 0, true, true);
    scene->addChild(screen.get());
    EXPECT_EQ(rt.director().getTouchDispatcher().handlerCount(), 1u);
    // A menu item whose handler removes the popup holding it.
    auto holder = Layer::create();
    Layer* rawHolder = holder.get();
    auto close = MenuItemImage::create("btn.png", "btn_on.png", [rawHolder](MenuItem*) {
        g_log.push_back("close");
        rawHolder->removeFromParent();
    });
    holder->addChild(Menu::create({close.get()}).get());
    scene->addChild(holder.get());
    holder.reset();
    rt.tap(240, 400);
    // Once the place of the closing tap is no longer screened, the screen below
    // takes the next tap there: the removed menu is gone from the dispatcher.
    rt.advance(Menu::kTapShieldSeconds);
    rt.tap(240, 400);
    EXPECT_EQ(g_log, (std::vector<std::string>{"close", "screen:began", "screen:ended"}));
    EXPECT_EQ(rt.director().getTouchDispatcher().handlerCount(), 1u);
}

TEST_F(InputTest, TouchesAreDeliveredWhilePaused) {
    auto menu = Menu::create({button("resume", 240, 400).get()});
    menu->setPosition(0, 0);
    scene->addChild(menu.get());
    rt.director().pause();
    rt.tap(240, 400);
    EXPECT_EQ(g_log, (std::vector<std::string>{"resume"}));
}

TEST_F(InputTest, DragDeliversMovesThenTheEnd) {
    auto pad = Probe::create("pad", 0, true, true);
    scene->addChild(pad.get());
    rt.drag(100, 100, 100, 200, 0.1f);
    ASSERT_EQ(g_log.size(), 8u);  // began, 6 moves, ended
    EXPECT_EQ(g_log.front(), "pad:began");
    EXPECT_EQ(g_log[1], "pad:moved");
    EXPECT_EQ(g_log.back(), "pad:ended");
}

TEST_F(InputTest, BackKeyGoesToTheTopmostEnabledLayerOnly) {
    struct Popup : Layer {
        std::string name;
        void onKeyBack() override {
            g_log.push_back(name + ":back");
            RefPtr<Layer> keep(this);
            removeFromParent();
        }
    };
    auto popup = [](const char* name) {
        RefPtr<Popup> p(new Popup());
        p->name = name;
        p->setKeypadEnabled(true);
        return p;
    };
    auto screen = Probe::create("screen", 0, false, false);
    screen->setKeypadEnabled(true);
    scene->addChild(screen.get());
    // Drawing order decides, not the order of enabling: the high popup was
    // added first, the low one (z 100, under it) and a popup inside the
    // screen later.
    RefPtr<Popup> high = popup("high");
    scene->addChild(high.get(), 200);
    RefPtr<Popup> low = popup("low");
    scene->addChild(low.get(), 100);
    RefPtr<Popup> inner = popup("inner");
    screen->addChild(inner.get(), 100);
    RefPtr<Popup> hidden = popup("hidden");
    scene->addChild(hidden.get(), 300);
    hidden->setVisible(false);
    const std::vector<std::vector<std::string>> presses = {
        {"high:back"}, {"low:back"}, {"inner:back"}, {"screen:back"}, {"screen:back"}};
    for (const auto& want : presses) {
        g_log.clear();
        rt.pressBack();
        EXPECT_EQ(g_log, want);
    }
    // Disabling the key removes the layer from the list.
    screen->setKeypadEnabled(false);
    g_log.clear();
    rt.pressBack();
    EXPECT_EQ(g_log, (std::vector<std::string>{"hidden:back"})) << "only a hidden layer is left";
}

TEST_F(InputTest, ALeavingSceneTakesNoTouchOrKeyInTheFrameOfTheChange) {
    auto screen = Probe::create("screen", 0, true, true);
    screen->setKeypadEnabled(true);
    scene->addChild(screen.get());
    rt.tap(10, 10);
    rt.pressBack();
    EXPECT_EQ(g_log, (std::vector<std::string>{"screen:began", "screen:ended", "screen:back"}));

    // A drag begun before the change ends without reaching the screen.
    g_log.clear();
    rt.touchDown(10, 10);
    RefPtr<Scene> next = Scene::create();
    rt.director().replaceScene(next.get());
    rt.touchMove(20, 20);
    rt.touchUp(20, 20);
    rt.tap(10, 10);
    rt.pressBack();
    EXPECT_EQ(g_log, (std::vector<std::string>{"screen:began"}));
    rt.step();
    EXPECT_EQ(rt.director().getRunningScene(), next.get());
    auto after = Probe::create("after", 0, true, true);
    after->setKeypadEnabled(true);
    next->addChild(after.get());
    g_log.clear();
    rt.tap(10, 10);
    rt.pressBack();
    EXPECT_EQ(g_log, (std::vector<std::string>{"after:began", "after:ended", "after:back"}));

    // Nor once the program is ending.
    g_log.clear();
    rt.director().end();
    rt.tap(10, 10);
    rt.pressBack();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(InputTest, ATapThatTakesItsMenuOffTheScreenScreensThatPlaceForAMoment) {
    // Under the popup: a button of the screen at (240, 400), a one-by-one layer
    // ahead of every menu and a standard layer. The popup's button lies over
    // the screen's; its handler closes the popup (or not) and may open another
    // popup with a button on the same place, which takes a tap only once the
    // shield's time is up.
    struct Case {
        const char* name;
        bool closes;                      // the handler removes the popup
        bool opensAnother;                // ... and adds a new popup on the same place
        int frames;                       // between the taps
        float dx;                         // the second tap's distance to the right
        bool paused;                      // the director is paused meanwhile
        std::vector<std::string> second;  // what the second tap reaches
    } cases[] = {
        {"same frame", true, false, 0, 0, false, {}},
        {"100 ms", true, false, 6, 0, false, {}},
        {"the last screened frame", true, false, 17, 0, false, {}},
        {"0.3 s later", true, false, 18, 0, false, {"early:began", "below"}},
        {"on the edge of the reach", true, false, 6, Menu::kTapShieldReach, false, {}},
        {"a point beyond it", true, false, 6, Menu::kTapShieldReach + 1, false, {"early:began", "below"}},
        {"paused: 100 ms", true, false, 6, 0, true, {}},
        {"paused: 0.3 s later", true, false, 18, 0, true, {"early:began", "below"}},
        {"a button that stays", false, false, 0, 0, false, {"early:began", "close"}},
        {"a popup opened by the handler: same frame", true, true, 0, 0, false, {}},
        {"a popup opened by the handler: 100 ms", true, true, 6, 0, false, {}},
        {"a popup opened by the handler: the last screened frame", true, true, 17, 0, false, {}},
        {"a popup opened by the handler: 0.3 s later", true, true, 18, 0, false, {"early:began", "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Scene::create();
        rt.run(root.get());
        RefPtr<Standard> standard(new Standard());
        standard->setTouchEnabled(true);
        root->addChild(standard.get());
        root->addChild(Probe::create("early", -200, false, false).get());
        auto screenMenu = Menu::create({button("below", 240, 400).get()});
        screenMenu->setPosition(0, 0);
        root->addChild(screenMenu.get());

        RefPtr<Layer> popup = Layer::create();
        RefPtr<Layer> next = Layer::create();
        auto nextMenu = Menu::create({button("next", 240, 400).get()});
        nextMenu->setPosition(0, 0);
        next->addChild(nextMenu.get());
        auto close = MenuItemImage::create("btn.png", "btn_on.png", [&](MenuItem*) {
            g_log.push_back("close");
            if (!c.closes) return;
            RefPtr<Layer> keep(popup);
            popup->removeFromParent();
            if (c.opensAnother) root->addChild(next.get(), 10);
        });
        close->setPosition(240, 400);
        auto popupMenu = Menu::create({close.get()});
        popupMenu->setPosition(0, 0);
        popup->addChild(popupMenu.get());
        root->addChild(popup.get(), 10);

        g_log.clear();
        rt.tap(240, 400);
        EXPECT_EQ(g_log, (std::vector<std::string>{"early:began", "close"}));
        if (c.paused) rt.director().pause();
        rt.step(c.frames);
        g_log.clear();
        rt.tap(240 + c.dx, 400);
        EXPECT_EQ(g_log, c.second);
        // The touch the shield screened did not reach the standard layer; a
        // tap elsewhere does at once.
        g_log.clear();
        rt.tap(20, 20);
        EXPECT_EQ(g_log, (std::vector<std::string>{"early:began", "standard:began 1", "standard:ended"}));
        rt.director().resume();
        // The next case's scene starts after this one's shield is over.
        rt.advance(Menu::kTapShieldSeconds);
    }
}

TEST_F(InputTest, AScreenedTouchReachesNoLayerInAnyOfItsPhasesOnAnyScreen) {
    RefPtr<Standard> standard(new Standard());
    standard->setTouchEnabled(true);
    scene->addChild(standard.get());
    auto& touches = rt.director().getTouchDispatcher();
    touches.shield(Rect(0, 0, 100, 100), 0.3);
    EXPECT_EQ(touches.activeShieldCount(), 1u);
    // A drag that begins in the area and leaves it, and a second finger outside.
    rt.touchDown(50, 50, 1);
    rt.touchDown(200, 200, 2);
    rt.touchMove(300, 300, 1);
    rt.touchUp(300, 300, 1);
    rt.touchUp(200, 200, 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"standard:began 1", "standard:ended"}));
    EXPECT_EQ(touches.activeTouchCount(), 0u);
    // Nor does a layer registered after the shield went up, until its time is up.
    auto late = Probe::create("late", 0, true, true);
    scene->addChild(late.get());
    g_log.clear();
    rt.tap(50, 50);
    EXPECT_TRUE(g_log.empty());
    rt.advance(0.3f);
    EXPECT_EQ(touches.activeShieldCount(), 0u);
    rt.tap(50, 50);
    EXPECT_EQ(g_log, (std::vector<std::string>{"late:began", "late:ended"}));
    // A shield outlives a change of scene: the next screen is screened too.
    touches.shield(Rect(0, 0, 100, 100), 0.3);
    RefPtr<Scene> next = Scene::create();
    next->addChild(Probe::create("next", 0, true, true).get());
    rt.run(next.get());
    EXPECT_EQ(touches.activeShieldCount(), 1u);
    g_log.clear();
    rt.tap(50, 50);
    rt.tap(150, 150);
    EXPECT_EQ(g_log, (std::vector<std::string>{"next:began", "next:ended"})) << "only the tap outside";
    rt.advance(0.3f);
    g_log.clear();
    rt.tap(50, 50);
    EXPECT_EQ(g_log, (std::vector<std::string>{"next:began", "next:ended"}));
}

}  // namespace
