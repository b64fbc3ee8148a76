// The hint button's stacked wobble: one action that moves a node exactly as
// the same number of separate wobble actions would.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "play/WobbleStack.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

TEST(WobbleStackTest, MovesANodeBitForBitAsSeparateWobblesDo) {
    const float k = std::sqrt(0.1f * 0.1f / 2.0f);
    const std::vector<Vec2> circle = {Vec2(0, 0),        Vec2(k, 0.1f - k),  Vec2(0.1f, 0.1f),
                                      Vec2(k, 0.1f + k), Vec2(0, 0.2f),      Vec2(-k, 0.1f + k),
                                      Vec2(-0.1f, 0.1f), Vec2(-k, 0.1f - k), Vec2(0, 0)};
    for (int copies : {1, 2, 7, 192}) {
        SCOPED_TRACE(copies);
        testing_support::TestRuntime rt;
        RefPtr<Scene> scene = Scene::create();
        RefPtr<Node> separate = Node::create(), stacked = Node::create();
        separate->setPosition(380, 680);
        stacked->setPosition(380, 680);
        scene->addChild(separate.get());
        scene->addChild(stacked.get());
        rt.run(scene.get());
        for (int i = 0; i < copies; ++i)
            separate->runAction(Repeat::create(CardinalSplineBy::create(0.9f, circle, 0.0f), 11));
        stacked->runAction(WobbleStack::create(0.9f, circle, 0.0f, 11, copies));
        // Past the end of all eleven rounds (9.9 s), with a move from outside
        // half-way that both keep.
        for (int frame = 0; frame < 620; ++frame) {
            if (frame == 300) {
                separate->setPosition(separate->getPosition() + Vec2(3, -2));
                stacked->setPosition(stacked->getPosition() + Vec2(3, -2));
            }
            rt.step();
            ASSERT_EQ(stacked->getPosition().x, separate->getPosition().x) << frame;
            ASSERT_EQ(stacked->getPosition().y, separate->getPosition().y) << frame;
        }
        EXPECT_EQ(stacked->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(separate->getNumberOfRunningActions(), 0u);
    }
}
