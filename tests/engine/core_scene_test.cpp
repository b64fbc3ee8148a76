// Scene flow, the node tree and reference counting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "tests/support/TestRuntime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

// Drives the engine one frame at a time through TestRuntime and checks when scenes enter, leave
// and die, and how the node tree orders, cleans up and transforms its nodes. TracingScene writes
// its life cycle steps to g_events and keeps g_live at the number of instances alive, so the flow
// tests can compare an exact order and notice a leftover reference. Both are shared by the flow
// tests, and the fixture clears just the events before each one. Scene changes are requested on
// the director and show after the next step().
std::vector<std::string> g_events;
int g_live = 0;

// A scene that records its life cycle and counts live instances.
class TracingScene : public Scene {
public:
    static RefPtr<TracingScene> create(const std::string& name) {
        RefPtr<TracingScene> s(new TracingScene(name));
        return s;
    }
    void onEnter() override {
        g_events.push_back(name_ + ":enter");
        Scene::onEnter();
    }
    void onExit() override {
        g_events.push_back(name_ + ":exit");
        Scene::onExit();
    }
    void update(float) override { g_events.push_back(name_ + ":update"); }

private:
    explicit TracingScene(std::string n) : name_(std::move(n)) { ++g_live; }
    ~TracingScene() override {
        g_events.push_back(name_ + ":dealloc");
        --g_live;
    }
    std::string name_;
};

class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    TestRuntime rt;
};

TEST_F(SceneFlowTest, ReplacementTakesEffectAtTheStartOfTheNextFrame) {
    auto a = TracingScene::create("a");
    a->scheduleUpdate();
    rt.run(a.get());
    ASSERT_EQ(rt.scene(), a.get());
    g_events.clear();

    auto b = TracingScene::create("b");
    b->scheduleUpdate();
    rt.director().replaceScene(b.get());
    // Until the next frame the old scene is still the running one.
    EXPECT_EQ(rt.scene(), a.get());
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(g_events.empty());

    // Without these resets the test would keep a alive, and a:dealloc could not appear during the
    // step. From here on the pending change has to hold b.
    a.reset();
    b.reset();
    rt.step();
    ASSERT_NE(rt.scene(), nullptr);
    // Old scene leaves before the new one enters; the old one is released;
    // the new one gets its update in that same frame.
    std::vector<std::string> want = {"a:exit", "a:dealloc", "b:enter", "b:update"};
    EXPECT_EQ(g_events, want);
}

TEST_F(SceneFlowTest, ReplacingFromAnUpdateKeepsTheOldSceneForTheCurrentFrame) {
    auto a = TracingScene::create("a");
    rt.run(a.get());
    auto b = TracingScene::create("b");
    // Interval 0, one firing, no delay: the request is made in the middle of the next frame, after
    // the point where scene changes take effect, so a stays until the step after that.
    a->schedule([&](float) { rt.director().replaceScene(b.get()); }, "go", 0, 1, 0);
    rt.step();
    // The frame drawn was still a's.
    EXPECT_EQ(rt.scene(), a.get());
    rt.step();
    EXPECT_EQ(rt.scene(), b.get());
    EXPECT_FALSE(a->isRunning());
}

TEST_F(SceneFlowTest, PushedSceneKeepsTheOneBelowAliveWithoutCleanup) {
    auto a = TracingScene::create("a");
    rt.run(a.get());
    auto spin = MoveBy::create(10, Vec2(100, 0));
    a->runAction(spin);
    auto b = TracingScene::create("b");
    rt.director().pushScene(b.get());
    rt.step();
    EXPECT_EQ(rt.scene(), b.get());
    // Not running, but its action was only paused.
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    float x = a->getPositionX();
    rt.step(10);
    EXPECT_EQ(a->getPositionX(), x);
    rt.director().popScene();
    rt.step();
    EXPECT_EQ(rt.scene(), a.get());
    // The move covers 10 units a second, so the single frame after the pop adds about 0.17.
    EXPECT_GT(a->getPositionX(), x);
}

TEST_F(SceneFlowTest, ResetReleasesEverySceneAndNodeWithoutLeaks) {
    {
        // Declared first and so destroyed last: a and layer give up their references before inner
        // goes, which leaves it to release the tree.
        TestRuntime inner;  // a second runtime nested in this test's one
        auto a = TracingScene::create("a");
        auto layer = Layer::create();
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        a->addChild(layer.get());
        // A self-referencing action (node held in the call-back) must not leak.
        Node* raw = layer.get();
        // The capture is a plain pointer and adds no reference, so the layer's own timer does not
        // keep the layer alive.
        raw->schedule([raw](float) { raw->setPositionX(1); }, "tick", 0.5f);
        inner.run(a.get());
        EXPECT_EQ(inner.director().getTouchDispatcher().handlerCount(), 1u);
        EXPECT_EQ(inner.director().backKeyLayerCount(), 1u);
    }
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(rt.scene(), nullptr);
    EXPECT_EQ(rt.director().getTouchDispatcher().handlerCount(), 0u);
    EXPECT_EQ(rt.director().backKeyLayerCount(), 0u);
    EXPECT_EQ(rt.director().getScheduler().timerCount(), 0u);
}

TEST_F(SceneFlowTest, EndReleasesTheScenesAtTheNextFrame) {
    auto a = TracingScene::create("a");
    rt.run(a.get());
    // g_live can reach 0 below only if the test gives up its own reference first.
    a.reset();
    rt.director().end();
    EXPECT_FALSE(rt.director().isEnded());
    rt.step();
    EXPECT_TRUE(rt.director().isEnded());
    EXPECT_EQ(rt.scene(), nullptr);
    EXPECT_EQ(g_live, 0);
}

// --- the tree

TEST(NodeTree, EqualZKeepsInsertionOrderAndNegativeZDrawsFirst) {
    TestRuntime rt;
    auto parent = Node::create();
    std::vector<std::pair<int, int>> adds = {{1, 10}, {0, 11}, {1, 12}, {-1, 13}, {0, 14}, {1, 15}};
    for (auto [z, tag] : adds) parent->addChild(Node::create().get(), z, tag);
    std::vector<int> order;
    for (auto& c : parent->getChildren()) order.push_back(c->getTag());
    // Sorted by z, then by time of adding: 13 at -1, then 11 and 14 at 0, then 10, 12 and 15 at 1.
    EXPECT_EQ(order, (std::vector<int>{13, 11, 14, 10, 12, 15}));
    // Reordering puts the child last among its new equals.
    parent->reorderChild(parent->getChildByTag(11), 1);
    order.clear();
    for (auto& c : parent->getChildren()) order.push_back(c->getTag());
    EXPECT_EQ(order, (std::vector<int>{13, 14, 10, 12, 15, 11}));
}

TEST(NodeTree, RemoveWithCleanupStopsActionsAndTimersForGood) {
    TestRuntime rt;
    auto scene = Scene::create();
    rt.run(scene.get());
    auto child = Node::create();
    scene->addChild(child.get());
    int fired = 0;
    child->schedule([&](float) { ++fired; }, "t", 0);
    child->runAction(MoveBy::create(1, Vec2(10, 0)));
    rt.step();
    EXPECT_EQ(fired, 1);
    child->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("t"));
    // Back in a running scene, a timer that was merely paused would fire again; after cleanup the
    // count has to stay at 1.
    scene->addChild(child.get());
    rt.step(5);
    EXPECT_EQ(fired, 1);
}

TEST(NodeTree, RemoveWithoutCleanupPausesAndResumes) {
    TestRuntime rt;
    auto scene = Scene::create();
    rt.run(scene.get());
    auto child = Node::create();
    scene->addChild(child.get());
    int fired = 0;
    child->schedule([&](float) { ++fired; }, "t", 0);
    rt.step();
    child->removeFromParentAndCleanup(false);
    rt.step(3);
    EXPECT_EQ(fired, 1);
    scene->addChild(child.get());
    // One firing before the removal, none in the three frames outside the tree, two here: 3 in
    // total.
    rt.step(2);
    EXPECT_EQ(fired, 3);
}

// One placement and a point seen from both sides. The node has no parent, so world is position
// plus the scaled and rotated offset of local from the anchor point, with anchor given as a
// fraction of size. First case: x is 100 + (0 - 0.5 * 20) = 90 and y is 100 + (0 - 0.5 * 10) = 95.
struct TransformCase {
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    Vec2 local, world;
};

TEST(NodeTree, ConvertsBetweenNodeAndWorldSpace) {
    TestRuntime rt;
    const TransformCase cases[] = {
        {{100, 100}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, {0, 0}, {90, 95}},
        {{100, 100}, {0, 0}, {20, 10}, 2, 3, 0, {5, 5}, {110, 115}},
        // 90 degrees clockwise: local +x points down.
        {{100, 100}, {0, 0}, {20, 10}, 1, 1, 90, {10, 0}, {100, 90}},
        {{0, 0}, {1, 0}, {480, 10}, 1, 1, 0, {480, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        auto n = Node::create();
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        Vec2 w = n->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3);
        EXPECT_NEAR(w.y, c.world.y, 1e-3);
        // Starts from the expected world point rather than w, so an error in the forward
        // conversion cannot cancel out here.
        Vec2 back = n->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST(NodeTree, BoundingBoxIsInTheParentSpaceWithScale) {
    TestRuntime rt;
    auto n = Node::create();
    n->setContentSize(Size(1, 1));
    n->setAnchorPoint(Vec2(1, 0));
    n->setPosition(480, 0);
    n->setScale(30, 200);
    Rect r = n->getBoundingBox();
    // Anchor x 1 puts the right edge at 480; the width is 1 * 30, so the left edge is 480 - 30 =
    // 450.
    EXPECT_FLOAT_EQ(r.getMinX(), 450);
    EXPECT_FLOAT_EQ(r.getMaxX(), 480);
    EXPECT_FLOAT_EQ(r.getMinY(), 0);
    EXPECT_FLOAT_EQ(r.getMaxY(), 200);
}

}  // namespace
