// Timers, actions and their timing against the accumulated frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Layer.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "tests/support/TestRuntime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

// Checks frame by frame that timers and actions fire, finish and carry leftover time in exactly
// the frame expected. The fixture enters a scene with one node in it, a test hangs timers or
// actions on nodes, then step() runs frames of 1/60 s, while mainLoop(dt) feeds one frame of a
// chosen length. Expected frame numbers are therefore seconds times 60. Several tests also let a
// callback unschedule, stop or remove the object being run, and some drop their own reference
// first so that the scene is the last owner.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        rt.run(scene.get());
        node = Node::create();
        scene->addChild(node.get());
    }
    // Frames stepped until `done` is true (at most `limit`), -1 if never.
    template <class F>
    int framesUntil(F done, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            rt.step();
            // Asked after the step, so an action that is over in its first frame counts as 1, not
            // 0.
            if (done()) return i;
        }
        return -1;
    }
    // Declared before scene and node, so it is destroyed after them and the runtime outlives the
    // fixture's references.
    TestRuntime rt;
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

// --- timers

TEST_F(TimeTest, IntervalTimerFiresWhenAccumulatedTimeReachesTheIntervalAndCarriesTheRest) {
    std::vector<uint64_t> firedAt;
    node->schedule([&](float) { firedAt.push_back(rt.director().getTotalFrames()); }, "clock", 1.0f);
    uint64_t start = rt.director().getTotalFrames();
    rt.step(180);
    ASSERT_EQ(firedAt.size(), 3u);
    // Sixty additions of 1/60 may not sum to exactly 1 in floating point; the exact numbers leave
    // no room for a firing one frame late, or for drift over later intervals.
    EXPECT_EQ(firedAt[0] - start, 60u);
    EXPECT_EQ(firedAt[1] - start, 120u);
    EXPECT_EQ(firedAt[2] - start, 180u);
}

TEST_F(TimeTest, UnevenFramesKeepTheRemainder) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "t", 1.0f);
    // 0.7 + 0.7 = 1.4 -> one firing with 0.4 carried; + 0.7 = 1.1 -> second.
    rt.director().mainLoop(0.7f);
    EXPECT_EQ(fired, 0);
    rt.director().mainLoop(0.7f);
    EXPECT_EQ(fired, 1);
    rt.director().mainLoop(0.7f);
    EXPECT_EQ(fired, 2);
    // A long frame catches up on every interval it covers.
    rt.director().mainLoop(3.05f);
    // 0.1 s was left from the frames above; 0.1 + 3.05 = 3.15 covers three more intervals, so 2 +
    // 3 = 5.
    EXPECT_EQ(fired, 5);
}

// Here times is the total number of firings. A delay replaces the first wait instead of adding to
// it: 0.5 s with a delay of 1 s fires at frames 60, 90 and 120, while a delay of 0 means waiting
// one interval first.
struct RepeatCase {
    float interval;
    int times;
    float delay;
    std::vector<int> expectFrames;  // frames (from scheduling) that fire
};

TEST_F(TimeTest, RepeatCountsAndDelays) {
    const RepeatCase cases[] = {
        {0.5f, 3, 0, {30, 60, 90}}, {0.5f, 2, 0.5f, {30, 60}}, {0.5f, 3, 1.0f, {60, 90, 120}},
        {0, 3, 0, {1, 2, 3}},       {0, 1, 0.4f, {24}},  // scheduleOnce after 0.4 s
    };
    for (const auto& c : cases) {
        std::vector<int> frames;
        int frame = 0;
        node->schedule([&](float) { frames.push_back(frame); }, "r", c.interval, c.times, c.delay);
        // The callback reads frame by reference, so it has to be the loop variable itself. 200
        // frames go past the last expected firing, 120, and would expose a surplus one.
        for (frame = 1; frame <= 200; ++frame) rt.step();
        EXPECT_EQ(frames, c.expectFrames) << "interval " << c.interval << " times " << c.times;
        // The key is used again by the next case, so the finished timer must have left the node.
        EXPECT_FALSE(node->isScheduled("r"));
    }
}

TEST_F(TimeTest, UnschedulingInsideCallbacksIsSafe) {
    auto other = Node::create();
    scene->addChild(other.get());
    int a = 0, b = 0, c = 0;
    // Scheduled before other's timer, so it runs first in the frame. After unscheduling itself the
    // callback goes on using its captures, which means the scheduler has to keep the callable
    // alive until it returns.
    node->schedule(
        [&](float) {
            ++a;
            node->unschedule("a");                        // itself
            other->unscheduleAllTimers();                 // a later timer of this same frame
            node->schedule([&](float) { ++c; }, "c", 0);  // new: starts next frame
        },
        "a", 0);
    other->schedule([&](float) { ++b; }, "b", 0);
    rt.step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    rt.step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 1);
}

TEST_F(TimeTest, NodeRemovingItselfInsideItsTimerIsSafe) {
    int fired = 0;
    Node* raw = node.get();
    node->schedule(
        [&, raw](float) {
            ++fired;
            raw->removeFromParent();
        },
        "bye", 0.1f);
    node.reset();  // only the scene holds it now
    // The timer is due at 0.1 s, frame 6. Twenty frames would hold three firings, so a count of 1
    // shows that the removal ended the timer along with the node.
    rt.step(20);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TimeTest, PauseFreezesActionsTimersAndUpdatesButNotInput) {
    struct Pad : Layer {
        int touches = 0, updates = 0;
        void onTouchesBegan(const std::vector<Touch*>&) override { ++touches; }
        void update(float) override { ++updates; }
    };
    RefPtr<Pad> pad(new Pad());
    pad->setTouchEnabled(true);
    pad->scheduleUpdate();
    scene->addChild(pad.get());
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "t", 0);
    node->runAction(MoveTo::create(1, Vec2(60, 0)));
    rt.step(30);
    float x = node->getPositionX();
    int upd = pad->updates;
    rt.director().pause();
    rt.step(30);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(fired, 30);
    EXPECT_EQ(pad->updates, upd);
    rt.tap(10, 10);
    EXPECT_EQ(pad->touches, 1);
    rt.director().resume();
    // The one second move had used 30 of its 60 frames before the pause; had paused time counted,
    // fewer would remain.
    EXPECT_EQ(framesUntil([&] { return node->getNumberOfRunningActions() == 0; }), 30);
    EXPECT_EQ(node->getPositionX(), 60);
}

// --- actions: end state and the frame they finish in

struct ActionCase {
    const char* name;
    std::function<RefPtr<Action>()> make;
    int frames;  // frames until done at 1/60 s
    // Runs once the node has no actions left. ScaleBy and Repeat, whose results are built up by
    // arithmetic, get EXPECT_FLOAT_EQ; the other end values are compared exactly, so the final
    // step may not leave an interpolation error behind.
    std::function<void(Node*)> check;
};

TEST_F(TimeTest, EveryActionEndsExactlyInTheFrameItsDurationIsReached) {
    const ActionCase cases[] = {
        {"MoveTo", [] { return MoveTo::create(0.5f, Vec2(33.3f, -7.7f)); }, 30,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(33.3f, -7.7f)); }},
        {"MoveBy", [] { return MoveBy::create(0.25f, Vec2(10, 20)); }, 15,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, 120)); }},
        {"ScaleTo", [] { return ScaleTo::create(1, 0.13f); }, 60,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.13f);
             EXPECT_EQ(n->getScaleY(), 0.13f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.5f, 1.1f, 2); }, 30,
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 1.1f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 2);
         }},
        {"RotateTo", [] { return RotateTo::create(0.1f, 270); }, 6,
         [](Node* n) { EXPECT_EQ(n->getRotation(), 270); }},
        {"FadeOut", [] { return FadeOut::create(0.2f); }, 12, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [] { return FadeTo::create(0.2f, 200); }, 12,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 200); }},
        {"DelayTime", [] { return DelayTime::create(3); }, 180, [](Node*) {}},
        {"Place", [] { return Place::create(Vec2(320, 680)); }, 1,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(320, 680)); }},
        {"EaseOut", [] { return EaseOut::create(MoveTo::create(0.6f, Vec2(190, 400)), 6); }, 36,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(190, 400)); }},
        {"EaseIn", [] { return EaseIn::create(MoveTo::create(0.6f, Vec2(-50, 340)), 6); }, 36,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-50, 340)); }},
        {"Sequence",
         [] {
             return Sequence::create({MoveTo::create(0.5f, Vec2(1, 1)), MoveTo::create(0.5f, Vec2(2, 2))});
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(2, 2)); }},
        {"Spawn",
         [] {
             // A spawn lasts as long as its longest member: 0.5 s gives 30 frames, and the
             // rotation, over after 15, has to hold its value until then.
             return Spawn::create({MoveTo::create(0.5f, Vec2(5, 5)), RotateTo::create(0.25f, 90)});
         },
         30,
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(5, 5));
             EXPECT_EQ(n->getRotation(), 90);
         }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 5); }, 30,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 105); }},
        {"ZeroMove", [] { return MoveTo::create(0, Vec2(9, 9)); }, 1,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9, 9)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Node::create();
        // The relative cases start from here: MoveBy ends at 100 + 10 and 100 + 20, and five
        // repeats of +1 give x 105.
        n->setPosition(100, 100);
        scene->addChild(n.get());
        n->runAction(c.make());
        int frames = framesUntil([&] { return n->getNumberOfRunningActions() == 0; });
        EXPECT_EQ(frames, c.frames);
        c.check(n.get());
        n->removeFromParent();
    }
}

TEST_F(TimeTest, SequenceCarriesLeftoverTimeAndRunsCallbacksInOrder) {
    std::vector<std::string> log;
    auto seq = Sequence::create({
        CallFunc::create([&] { log.push_back("first"); }),
        MoveTo::create(0.3f, Vec2(10, 0)),
        CallFuncN::create([&](Node* n) { log.push_back("moved " + std::to_string(int(n->getPositionX()))); }),
        CallFuncND::create([&](Node*, void* d) { log.push_back("data " + std::to_string(intptr_t(d))); },
                           reinterpret_cast<void*>(1)),
        MoveTo::create(0.3f, Vec2(20, 0)),
        CallFunc::create([&] { log.push_back("last"); }),
    });
    node->runAction(seq);
    // One long frame of 0.45 s: the first move ends, the second is half done.
    rt.director().mainLoop(0.45f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "moved 10", "data 1"}));
    // 0.15 s is left over after the first move, half of the second one: 10 + (20 - 10) * 0.5 = 15.
    // The callbacks take no time of their own.
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    rt.director().mainLoop(0.15f);
    EXPECT_EQ(log.back(), "last");
    EXPECT_EQ(node->getPositionX(), 20);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(TimeTest, CallbackThatRemovesItsNodeEndsTheSequenceSafely) {
    int after = 0;
    // The removal comes at frame 6. The last callback takes no time and follows directly, so the
    // sequence has to stop at once when its node goes.
    node->runAction(Sequence::create(
        {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    node.reset();
    rt.step(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
}

TEST_F(TimeTest, CallbackThatRemovesAnotherMovingNodeIsSafe) {
    // Captured by reference, because the victim does not exist yet when the callback is made; it
    // is set before the first step.
    Node* raw = nullptr;
    // `node` gets its action first, so it steps before the victim in each frame.
    node->runAction(
        Sequence::create({DelayTime::create(0.05f), CallFunc::create([&raw] { raw->removeFromParent(); })}));
    auto victim = Node::create();
    scene->addChild(victim.get());
    victim->runAction(MoveBy::create(1, Vec2(10, 0)));
    raw = victim.get();
    victim.reset();  // only the scene holds it
    rt.step(10);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(rt.director().getActionManager().targetCount(), 0u);
}

// Nodes step in the order they got their first action, whichever others
// left in between (from the middle, the front, the back, during a step), and
// one that comes back takes its turn at the end.
TEST_F(TimeTest, NodesStepInTheOrderTheyGotActionsWhateverLeaves) {
    std::vector<int> order;
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 8; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back().get());
    }
    // One round is a log entry and a delay of one frame, so a node writes its number once per
    // frame. The index is captured by value because the parameter is gone when the callback runs.
    auto logEachFrame = [&](int i) {
        return RepeatForever::create(Sequence::create(
            {CallFunc::create([&order, i] { order.push_back(i); }), DelayTime::create(1.0f / 60)}));
    };
    for (int i = 0; i < 8; ++i) nodes[size_t(i)]->runAction(logEachFrame(i));
    // Node 6 stops node 7 in the second frame: 7 is not stepped after that.
    nodes[6]->runAction(Sequence::create(
        {DelayTime::create(1.5f / 60), CallFunc::create([&] { nodes[7]->stopAllActions(); })}));
    rt.step();
    order.clear();
    nodes[3]->stopAllActions();  // the middle
    nodes[0]->stopAllActions();  // the front
    rt.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 5, 6})) << "7 is stopped by 6 in this frame, before its turn";
    order.clear();
    rt.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 5, 6}));
    order.clear();
    nodes[0]->runAction(logEachFrame(0));  // back again: now the last
    rt.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 5, 6, 0}));
    // Nodes are counted, not actions: 1, 2, 4, 5, 6 and 0 make six.
    EXPECT_EQ(rt.director().getActionManager().targetCount(), 6u);
    for (auto& n : nodes) n->stopAllActions();
    EXPECT_EQ(rt.director().getActionManager().targetCount(), 0u);
}

// Many nodes leaving one by one cost each the same (no search of the list):
// ten thousand come and go within a few frames without the list growing.
TEST_F(TimeTest, ThousandsOfNodesComeAndGoWithTheirActions) {
    for (int round = 0; round < 10; ++round) {
        std::vector<RefPtr<Node>> nodes;
        for (int i = 0; i < 1000; ++i) {
            nodes.push_back(Node::create());
            scene->addChild(nodes.back().get());
            nodes.back()->runAction(MoveBy::create(1, Vec2(1, 0)));
        }
        for (size_t i = 0; i < nodes.size(); i += 2) nodes[i]->removeFromParent();
        nodes.clear();
        rt.step();
        // Ten rounds take ten frames, far less than the 1 s of a move, so none finishes and each
        // round adds exactly the 500 nodes that were not removed.
        EXPECT_EQ(rt.director().getActionManager().targetCount(), 500u * size_t(round + 1));
    }
}

TEST_F(TimeTest, CallbackStoppingAllActionsOfItsNodeIsSafe) {
    node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    node->runAction(
        Sequence::create({DelayTime::create(0.5f), CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                          MoveTo::create(1, Vec2(1, 1))}));
    // The stop comes at frame 30, leaving ten frames in which a surviving MoveTo would shift the
    // node from 0, 0.
    rt.step(40);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(TimeTest, RepeatTimesAndReverse) {
    // Fade in 0.1 s then its reverse, five times: ten fades, 1 s.
    int fades = 0;
    node->setOpacity(0);
    auto fadeIn = FadeIn::create(0.1f);
    auto blink = Sequence::create({fadeIn, CallFunc::create([&] { ++fades; }), fadeIn->reverseFinite(),
                                   CallFunc::create([&] { ++fades; })});
    node->runAction(Repeat::create(blink, 5));
    EXPECT_EQ(framesUntil([&] { return node->getNumberOfRunningActions() == 0; }), 60);
    EXPECT_EQ(fades, 10);
    EXPECT_EQ(node->getOpacity(), 0);

    // Pulse: scale by 1.1 and back, forever; after whole rounds it is back at 1.
    auto pulse = ScaleBy::create(0.5f, 1.1f);
    node->runAction(RepeatForever::create(Sequence::create({pulse, pulse->reverseFinite()})));
    rt.step(30);
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    // 120 frames in all are 2 s, two whole rounds of up and back.
    rt.step(90);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4);

    // Reverse of a sequence of moves goes back to the start.
    auto there = Sequence::create({MoveBy::create(0.2f, Vec2(10, 0)), MoveBy::create(0.2f, Vec2(0, 5))});
    auto n2 = Node::create();
    scene->addChild(n2.get());
    n2->runAction(Sequence::create({there, there->reverseFinite()}));
    rt.step(48);
    EXPECT_NEAR(n2->getPositionX(), 0, 1e-4);
    EXPECT_NEAR(n2->getPositionY(), 0, 1e-4);
}

TEST_F(TimeTest, EasingBendsTheMiddleButKeepsTheEnds) {
    struct Probe {
        float t;
        float in;
        float out;
    };
    auto in = EaseIn::create(MoveTo::create(1, Vec2(100, 0)), 6);
    auto out = EaseOut::create(MoveTo::create(1, Vec2(100, 0)), 6);
    auto a = Node::create(), b = Node::create();
    scene->addChild(a.get());
    scene->addChild(b.get());
    a->runAction(in);
    b->runAction(out);
    rt.step(30);
    // Half way in time, rate 6 gives 100 * 0.5^6, about 1.56, for the ease in and 100 * 0.5^(1/6),
    // about 89.1, for the ease out. At full time both raise 1 to a power, so the targets are met
    // exactly.
    EXPECT_NEAR(a->getPositionX(), 100 * std::pow(0.5f, 6.0f), 1e-2);
    EXPECT_NEAR(b->getPositionX(), 100 * std::pow(0.5f, 1 / 6.0f), 1e-2);
    rt.step(30);
    EXPECT_EQ(a->getPositionX(), 100);
    EXPECT_EQ(b->getPositionX(), 100);
}

TEST_F(TimeTest, CardinalSplinePassesThroughItsPointsAndStacks) {
    // Radius 0.1 at 45 degrees, about 0.0707: with it the points lie on a circle around (0, 0.1)
    // that starts and ends at the origin.
    const float w = std::sqrt(0.1f * 0.1f / 2);
    std::vector<Vec2> circle = {{0, 0},         {w, 0.1f - w}, {0.1f, 0.1f},   {w, 0.1f + w}, {0, 0.2f},
                                {-w, 0.1f + w}, {-0.1f, 0.1f}, {-w, 0.1f - w}, {0, 0}};
    auto spline = CardinalSplineBy::create(0.9f, circle, 0);
    for (size_t i = 0; i < circle.size(); ++i) {
        Vec2 p = spline->pointAt(float(i) / float(circle.size() - 1));
        EXPECT_NEAR(p.x, circle[i].x, 1e-5);
        EXPECT_NEAR(p.y, circle[i].y, 1e-5);
    }
    // Two concurrent wobbles add up: at the top of the circle the node is 0.4 up.
    node->setPosition(380, 680);
    // Two actions on one node can only add up if each applies its change since the last step
    // instead of setting a position outright.
    node->runAction(Repeat::create(CardinalSplineBy::create(0.9f, circle, 0), 11));
    node->runAction(Repeat::create(CardinalSplineBy::create(0.9f, circle, 0), 11));
    rt.director().mainLoop(0.45f);
    // 0.45 s is half a round, which is the fifth point, (0, 0.2): 680 + 2 * 0.2 = 680.4.
    EXPECT_NEAR(node->getPositionY(), 680.4f, 1e-3);
    EXPECT_NEAR(node->getPositionX(), 380, 1e-3);
    // One long frame covers the rest of all eleven rounds, so time has to carry over from round to
    // round.
    rt.director().mainLoop(0.9f * 11 - 0.45f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 380, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 680, 1e-3);
}

TEST_F(TimeTest, FrameAnimationShowsEachFrameForItsDelayAndCanRestore) {
    rt.makePicture("gate.png", 8, 4);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(SpriteFrame::create("gate.png", Rect(float(i * 2), 0, 2, 4)));
    auto sprite = Sprite::create("gate.png");
    ASSERT_TRUE(sprite);
    scene->addChild(sprite.get());
    auto anim = Animation::create(frames, 0.1f);  // 6 frames at 60 fps per picture
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(anim.get()));
    std::vector<int> shown;
    for (int f = 0; f < 24; ++f) {
        rt.step();
        shown.push_back(int(sprite->getTextureRect().origin.x) / 2);
    }
    std::vector<int> want;
    // i + 1 steps are done when entry i is noted: entries 0 to 4 show picture 0, entry 5 is the
    // first of picture 1. The cap keeps 24 / 6 = 4 inside the list.
    for (int i = 0; i < 24; ++i) want.push_back(std::min(3, (i + 1) / 6));
    want.back() = 0;  // restored on the last frame
    EXPECT_EQ(shown, want);
    // The restored rectangle and picture 0 both begin at x 0; only the size tells them apart.
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 8, 4));

    // Looping forever keeps cycling.
    auto loop = Animation::create(frames, 0.1f);
    sprite->runAction(RepeatForever::create(Animate::create(loop.get())));
    // Three loops of 24 frames plus 6 lead to picture 1, whose origin is x 2.
    rt.step(6 * 4 * 3 + 6);
    EXPECT_EQ(sprite->getTextureRect().origin.x, 2);
}

TEST_F(TimeTest, ProgressToEmptiesTheBarOverItsDuration) {
    rt.makePicture("bar.png", 270, 10);
    auto bar = ProgressTimer::create(Sprite::create("bar.png").get());
    ASSERT_TRUE(bar);
    // Midpoint x 0 with a change only along x makes the bar shrink towards its left edge, which
    // keeps origin.x at 0.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(99.999f);
    scene->addChild(bar.get());
    bar->runAction(ProgressTo::create(60, 0));
    rt.advance(30);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.01);
    EXPECT_NEAR(bar->getShownRect().size.width, 135, 0.1);
    EXPECT_EQ(bar->getShownRect().origin.x, 0);
    rt.advance(30);
    EXPECT_EQ(bar->getPercentage(), 0);
}

TEST_F(TimeTest, ActionsByTagAndSingleUse) {
    auto move = MoveBy::create(1, Vec2(10, 0));
    move->setTag(3);
    node->runAction(move);
    EXPECT_EQ(node->getActionByTag(3), move.get());
    // Running the same action again is refused (clone it instead).
    auto other = Node::create();
    scene->addChild(other.get());
    // move is still bound to node, so the call returns null; the clone carries no such binding.
    EXPECT_EQ(other->runAction(move), nullptr);
    EXPECT_NE(other->runAction(move->clone()), nullptr);
    node->stopActionByTag(3);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    // Stopping also unbinds the action, and the test's own reference keeps it valid to ask.
    EXPECT_EQ(move->getTarget(), nullptr);
}

}  // namespace
