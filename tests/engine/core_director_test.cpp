// Screen geometry and the frame step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/EngineThread.h"
#include "tests/support/TestRuntime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

// A frame size with the viewport and scale it should give. The scale is the smaller of frameW /
// 480 and frameH / 800, and the space left over is split evenly. For 720 x 1280 that is min(1.5,
// 1.6) = 1.5, a height of 800 * 1.5 = 1200 and bars of (1280 - 1200) / 2 = 40. For 800 x 800 the
// height decides, and the bars of 160 stand left and right.
struct FitCase {
    float frameW, frameH;
    Rect viewport;  // pixels, origin bottom left
    float scale;
};

TEST(ScreenGeometry, ShowAllFitsTheDesignAreaCentredAndLetterBoxed) {
    TestRuntime rt;
    const FitCase cases[] = {
        {480, 800, {0, 0, 480, 800}, 1},
        {720, 1280, {0, 40, 720, 1200}, 1.5f},  // 9:16 is taller than 3:5: bars top and bottom
        {1080, 1920, {0, 60, 1080, 1800}, 2.25f},
        {800, 800, {160, 0, 480, 800}, 1},
        {1440, 2560, {0, 80, 1440, 2400}, 3},
        {1080, 2400, {0, 300, 1080, 1800}, 2.25f},
        {1200, 2000, {0, 0, 1200, 2000}, 2.5f},  // exact 3:5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.frameW)) + "x" + std::to_string(int(c.frameH)));
        // One runtime serves all rows, so nothing worked out for the previous frame size may
        // survive these two calls.
        rt.director().setFrameSize(c.frameW, c.frameH);
        rt.director().setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
        EXPECT_EQ(rt.director().getViewportRect(), c.viewport);
        EXPECT_FLOAT_EQ(rt.director().getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(rt.director().getScaleY(), c.scale);
        EXPECT_EQ(rt.director().getVisibleSize(), Size(480, 800));
        EXPECT_EQ(rt.director().getVisibleOrigin(), Vec2(0, 0));
        // The viewport's corners map to the design area's corners.
        Rect v = c.viewport;
        // Window y runs down from the top while the viewport's runs up from the bottom, hence the
        // subtraction from frameH. With 720 x 1280 the lower edge is at window y 1280 - 40 = 1240
        // and must give design y 0; the upper one is at 1280 - 1240 = 40 and must give 800.
        Vec2 bottomLeft = rt.director().convertWindowToDesign(Vec2(v.getMinX(), c.frameH - v.getMinY()));
        Vec2 topRight = rt.director().convertWindowToDesign(Vec2(v.getMaxX(), c.frameH - v.getMaxY()));
        EXPECT_NEAR(bottomLeft.x, 0, 1e-3);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-3);
        EXPECT_NEAR(topRight.x, 480, 1e-3);
        EXPECT_NEAR(topRight.y, 800, 1e-3);
    }
}

TEST(ScreenGeometry, WindowTouchesArriveInDesignPoints) {
    TestRuntime rt;
    rt.director().setFrameSize(1080, 2400);
    struct Pad : Layer {
        Vec2 at;
        void onTouchesBegan(const std::vector<Touch*>& t) override { at = t[0]->getLocation(); }
    };
    auto scene = Scene::create();
    RefPtr<Pad> pad(new Pad());
    pad->setTouchEnabled(true);
    scene->addChild(pad.get());
    rt.run(scene.get());
    // Window pixel (540, 1200) is the middle of the screen.
    rt.director().handleWindowTouch(TouchDispatcher::Phase::Began, 0, Vec2(540, 1200));
    // The viewport here starts 300 pixels up with scale 2.25. So x is 540 / 2.25 = 240, and y is
    // (2400 - 1200 - 300) / 2.25 = 400.
    EXPECT_NEAR(pad->at.x, 240, 1e-3);
    EXPECT_NEAR(pad->at.y, 400, 1e-3);
}

TEST(FrameStep, PostedTasksRunAtTheStartOfTheFrameInOrder) {
    TestRuntime rt;
    auto scene = Scene::create();
    rt.run(scene.get());
    std::vector<std::string> log;
    // The timer is set up before the tasks are posted but must be logged after them, so the order
    // comes from the frame step and not from who registered first.
    scene->schedule([&](float) { log.push_back("timer"); }, "t", 0, 1);
    postToEngineThread([&] { log.push_back("task1"); });
    postToEngineThread([&] { log.push_back("task2"); });
    // Posting only queues, even from the thread that runs the frames.
    EXPECT_TRUE(log.empty());
    rt.step();
    EXPECT_EQ(log, (std::vector<std::string>{"task1", "task2", "timer"}));
}

TEST(FrameStep, DroppableTasksStopAtTheBoundPlainOnesAlwaysQueue) {
    TestRuntime rt;
    auto scene = Scene::create();
    rt.run(scene.get());
    // The queued lambdas refer to these locals, so the queue has to be drained by a step before
    // the test returns.
    size_t droppable = 0, plain = 0;
    // Takes kDroppableTaskBound - 1 places and leaves exactly one free.
    for (size_t i = 0; i + 1 < kDroppableTaskBound; ++i)
        ASSERT_TRUE(postDroppableToEngineThread([&] { ++droppable; }));
    // The last place, exactly at the bound.
    EXPECT_TRUE(postDroppableToEngineThread([&] { ++droppable; }));
    // A false result means the task was not queued and will not run, which the count after the
    // step confirms.
    EXPECT_FALSE(postDroppableToEngineThread([&] { ++droppable; }));
    postToEngineThread([&] { ++plain; });
    // The plain task went in past the bound and makes no room for droppable ones.
    EXPECT_FALSE(postDroppableToEngineThread([&] { ++droppable; }));
    rt.step();
    EXPECT_EQ(droppable, kDroppableTaskBound);
    EXPECT_EQ(plain, 1u);
    // Drained: there is room again.
    EXPECT_TRUE(postDroppableToEngineThread([&] { ++droppable; }));
    rt.step();
    // Exactly one more has run: the two refused tasks were dropped, not kept for a later frame.
    EXPECT_EQ(droppable, kDroppableTaskBound + 1);
}

TEST(FrameStep, StartUpSettingsAreKept) {
    TestRuntime rt;
    rt.director().setContentScaleFactor(800.0f / 800.0f);
    rt.director().setDisplayStats(false);
    rt.director().setAnimationInterval(1.0 / 60);
    EXPECT_FLOAT_EQ(rt.director().getContentScaleFactor(), 1);
    EXPECT_DOUBLE_EQ(rt.director().getAnimationInterval(), 1.0 / 60);
    // The window size is given in design points and is 480 x 800 without this test setting it.
    EXPECT_EQ(rt.director().getWinSize(), Size(480, 800));
}

}  // namespace
