/*
 * Runs the showcase scene in the test runtime and checks that it holds the expected node kinds and
 * texts, keeps animating, and ends on the back key. The scene is inspected through its node tree
 * and the renderer's counters, not its pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ShowcaseScene.h"
#include "engine/core/Label.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

// Visits the parent before its children, depth first.
void walk(Node* n, const std::function<void(Node*)>& f) {
    f(n);
    for (auto& c : n->getChildren()) walk(c.get(), f);
}

TEST(ShowcaseTest, ShowsEveryNodeKindAndKeepsThemMoving) {
    testing_support::TestRuntime rt;
    rt.run(desktop::createShowcaseScene().get());
    std::map<std::string, int> kinds;
    ProgressTimer* bar = nullptr;
    RenderTexture* dark = nullptr;
    walk(rt.scene(), [&](Node* n) {
        ++kinds[n->kind()];
        // With several nodes of one type, the last one visited is kept.
        if (auto* p = dynamic_cast<ProgressTimer*>(n)) bar = p;
        if (auto* r = dynamic_cast<RenderTexture*>(n)) dark = r;
    });
    for (const char* kind : {"Sprite", "SpriteBatchNode", "Label", "Scale9Sprite", "ProgressTimer",
                             "MotionStreak", "RenderTexture"})
        EXPECT_GT(kinds[kind], 0) << kind << " missing";
    for (const char* text : {"Find the way out!", u8"미로를 빠져나가세요!", u8"迷路をぬけよう！"})
        EXPECT_NE(rt.findByText(text), nullptr) << text;
    // Fatal, unlike the checks above, since both pointers are dereferenced below.
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(dark, nullptr);

    // Both values are read before time advances, so the checks measure growth over one second and
    // do not depend on the starting values.
    const float before = bar->getPercentage();
    const unsigned passes = dark->getPassCount();
    rt.advance(1.0f);
    EXPECT_GT(bar->getPercentage(), before + 20) << "the bar timer does not run";
    EXPECT_GE(dark->getPassCount(), passes + 59) << "the darkness is not redrawn every frame";
    EXPECT_EQ(rt.renderer().malformedCommands(), 0u);
    EXPECT_GE(rt.renderer().stats().uploadsSkipped, 1u) << "the wall batch is rebuilt every frame";
}

TEST(ShowcaseTest, BackKeyEndsTheProgram) {
    testing_support::TestRuntime rt;
    rt.run(desktop::createShowcaseScene().get());
    rt.pressBack();
    // The key press is given a frame to take effect before the check.
    rt.step();
    EXPECT_TRUE(rt.director().isEnded());
}

}  // namespace
