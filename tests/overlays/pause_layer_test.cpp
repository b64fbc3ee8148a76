// The pause overlay: pausing, sound switch, confirmation popups, back key.
#include "engine/core/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "overlays/PauseLayer.h"
#include "tests/ui/OverlayFixture.h"
#include "ui/ChoicePopup.h"

using engine::Vec2;

namespace {

// Tests put the overlay into the fixture's scene with open(), drive it by tapping buttons found by
// picture name, by the back key or by taking the layer out, and then read the effects from the
// director, the audio log and the host codes. The rule behind many of them is that the overlay
// lifts the engine's pause when it goes, by whatever way, but only if it made that pause itself.
class PauseLayerTest : public OverlayTest {
protected:
    PauseLayer* open() { return show(PauseLayer::create(), 100, 0); }
    // Looks among the scene's direct children, so the overlay has to be shown under tag 0 for this
    // to find it.
    bool overlayShown() const { return scene->getChildByTag(0) != nullptr; }
};

TEST_F(PauseLayerTest, PausesTheGameWorldUntilContinue) {
    // Something of the play that moves.
    engine::RefPtr<engine::Node> marker = engine::Node::create();
    scene->addChild(marker.get());
    // Ten units a second for ten seconds: the action is still under way during both one-second
    // advances, so a marker that stands still means a stopped clock and not a finished move.
    marker->runAction(engine::MoveBy::create(10.0f, Vec2(100, 0)));
    gm->pause_app();  // came back from the background

    open();
    EXPECT_TRUE(rt.director().isPaused());
    const float x = marker->getPositionX();
    rt.advance(1.0f);
    EXPECT_EQ(marker->getPositionX(), x);

    rt.tapNode(button("popup/continue.png"));
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(rt.director().isPaused());
    EXPECT_FALSE(gm->isPause());
    EXPECT_TRUE(played("button"));
    rt.advance(1.0f);
    // The same action goes on from where it stood; the pause froze it and did not drop it.
    EXPECT_GT(marker->getPositionX(), x);
}

TEST_F(PauseLayerTest, BackKeyClosesTheOverlayAndResumes) {
    open();
    rt.pressBack();
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(rt.director().isPaused());
}

// With the network flag set before the overlay opens, it must leave the engine running, and must
// then also keep its hands off a pause that came from elsewhere.
TEST_F(PauseLayerTest, ARaceKeepsRunning) {
    gm->setNetWork(true);
    PauseLayer* layer = open();
    EXPECT_FALSE(rt.director().isPaused());
    // Something else paused the engine: leaving the overlay does not undo that.
    rt.director().pause();
    layer->removeFromParent();
    EXPECT_TRUE(rt.director().isPaused());
}

// The flag changes between opening and leaving, so a layer that asked for it again on the way out
// would wrongly skip the resume. It has to remember that it paused.
TEST_F(PauseLayerTest, ResumesWhatItPausedEvenIfARaceBeganMeanwhile) {
    open();
    ASSERT_TRUE(rt.director().isPaused());
    gm->setNetWork(true);  // an accepted invitation while paused
    scene.reset();         // the director holds the only reference now
    rt.run(engine::Scene::create().get());
    EXPECT_FALSE(rt.director().isPaused());
}

// Both buttons exist all the time and swap places: the one for the current state is at y 500, the
// other at y 850. With sound on, sound_on.png is at 500; tapping it turns the sound off and brings
// sound_off.png to 500.
TEST_F(PauseLayerTest, SoundButtonsFollowTheRecordAndSwap) {
    struct Case {
        const char* name;
        bool soundOn;
        int mode;
        const char* music;  // started when sound comes back on
    };
    for (const Case& c : {Case{"stage, sound on", true, GameMode::STAGE, "bgm"},
                          Case{"stage, sound off", false, GameMode::STAGE, "bgm"},
                          Case{"dark, sound off", false, GameMode::DARK, "dark_bgm"}}) {
        SCOPED_TRACE(c.name);
        pi->setSound(c.soundOn);
        gm->setGameMode(static_cast<GameMode::Type>(c.mode));
        // Emptied in each round, so that the checks on recorded calls are not met by a call from
        // the round before.
        rt.audio().calls.clear();
        PauseLayer* layer = open();
        engine::MenuItem* on = button("popup/sound_on.png");
        engine::MenuItem* off = button("popup/sound_off.png");
        ASSERT_TRUE(on && off);
        EXPECT_EQ(on->getTag(), 1);
        EXPECT_EQ(off->getTag(), 0);
        EXPECT_EQ(onScreen(c.soundOn ? on : off), Vec2(240, 500));
        EXPECT_EQ(onScreen(c.soundOn ? off : on), Vec2(240, 850));

        rt.tapNode(c.soundOn ? on : off);
        EXPECT_EQ(pi->isSound(), !c.soundOn);
        EXPECT_EQ(onScreen(c.soundOn ? off : on), Vec2(240, 500));
        EXPECT_EQ(onScreen(c.soundOn ? on : off), Vec2(240, 850));
        if (c.soundOn) {
            // Being the last call recorded, it also shows that no sound was started after the
            // effects were stopped, not even a click for the tap.
            EXPECT_EQ(rt.audio().calls.back(), "stopEffects");
            EXPECT_TRUE(rt.audio().currentMusic().empty());
        } else {
            EXPECT_EQ(rt.audio().currentMusic(), std::string("sound/ogg/") + c.music + ".ogg");
            EXPECT_TRUE(played("button"));
        }
        layer->removeFromParent();
    }
}

// The popup's tag in the layer and its popup type are separate numbers: menu has tag 0 and type 1,
// retry has tag 1 and type 2.
TEST_F(PauseLayerTest, MenuAndRetryOpenTheirConfirmation) {
    struct Case {
        const char* image;
        int tag;
        int type;
        const char* text;
    };
    for (const Case& c : {Case{"popup/menu.png", 0, 1, "GO_TO_MAIN_DESCRIPTION"},
                          Case{"popup/retry.png", 1, 2, "RESTART_DESCRIPTION"}}) {
        SCOPED_TRACE(c.type);
        PauseLayer* layer = open();
        rt.tapNode(button(c.image));
        auto* popup = dynamic_cast<ChoicePopup*>(layer->getChildByTag(c.tag));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getZOrder(), 10);
        EXPECT_EQ(popup->getPopupType(), c.type);
        EXPECT_EQ(popup->getMessageLabel()->getString(), StringUtil::instance()->getText(c.text));
        // Guards the comparison above, which would also pass if the label and the looked-up text
        // were both empty.
        EXPECT_FALSE(popup->getMessageLabel()->getString().empty());
        layer->removeFromParent();
    }
}

// Tag 0 is used at two levels here: the overlay has it in the scene, and the menu popup has it in
// the overlay. The parent that is asked decides which one is meant.
TEST_F(PauseLayerTest, BackKeyWithAConfirmationOpenClosesOnlyThePopup) {
    PauseLayer* layer = open();
    rt.tapNode(button("popup/menu.png"));
    ASSERT_NE(layer->getChildByTag(0), nullptr);
    // Drops the codes sent so far, so the exact list below holds just what the back key caused.
    host.clear();
    rt.pressBack();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(layer->getChildByTag(0), nullptr);
    EXPECT_TRUE(rt.director().isPaused());
    EXPECT_EQ(host.codes(), (std::vector<int>{67, 71}));
    // The next back key closes the overlay.
    rt.pressBack();
    EXPECT_FALSE(overlayShown());
}

TEST_F(PauseLayerTest, RestartConfirmedOpensANewPlayThatRuns) {
    // Held here because the hook passes on a raw pointer, and the comparison after the step still
    // needs the scene alive.
    engine::RefPtr<engine::Scene> next = engine::Scene::create();
    game_flow::setOpenPlayScene([&] {
        ++playScenes;
        rt.director().replaceScene(next.get());
    });
    open();
    scene.reset();  // the director holds the only reference now
    rt.tapNode(button("popup/retry.png"));
    rt.tapNode(button("popup/en/yes.png"));
    EXPECT_EQ(playScenes, 1);
    // Runs a frame so that the scene change requested by the hook has taken place before it is
    // checked.
    rt.step();
    EXPECT_EQ(rt.scene(), next.get());
    // The overlay went with the old scene and took the pause with it.
    EXPECT_FALSE(rt.director().isPaused());
    EXPECT_FALSE(host.codes().empty());
    EXPECT_EQ(host.codes().back(), 71);
}

TEST_F(PauseLayerTest, GoToMainConfirmedResumesAndLeavesHalfASecondLater) {
    open();
    rt.tapNode(button("popup/menu.png"));
    host.clear();
    rt.tapNode(button("popup/en/yes.png"));
    EXPECT_FALSE(rt.director().isPaused());
    EXPECT_EQ(host.codes(), (std::vector<int>{71, 69}));
    // The two advances bracket the half second: at 0.45 s the main menu must not have opened yet,
    // at 0.55 s it must have, once.
    rt.advance(0.45f);
    EXPECT_EQ(mainMenus, 0);
    rt.advance(0.1f);
    EXPECT_EQ(mainMenus, 1);
}

}  // namespace

namespace {

// The play reads PauseLayer::pictures() ahead of time: the overlay shows no
// picture outside that list, with the sound on or off.
TEST_F(PauseLayerTest, EveryPictureTheOverlayShowsIsInItsList) {
    const std::vector<std::string> listed = PauseLayer::pictures();
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        // Starting each round with an empty cache means that the names found later were loaded
        // during this round, with this sound setting.
        engine::TextureCache::getInstance()->removeAllTextures();
        pi->setSound(sound);
        PauseLayer* layer = open();
        rt.step();
        // Checks one direction: a picture that is loaded must be listed. A listed picture that is
        // not loaded passes.
        for (const std::string& name : engine::TextureCache::getInstance()->names())
            EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
                << name << " is not in PauseLayer::pictures()";
        layer->removeFromParent();
    }
}

}  // namespace
