// Both lists dragged and flung from the first stage to the last and back: on
// every frame each stage whose row reaches the screen is shown where the path
// puts it, with its number, its lock and its row line.
#include <algorithm>
#include <cmath>
#include <string>

#include "StageListFixture.h"

namespace {

constexpr float kButtonHalf = 48;  // half the height of a stage button

class StageListTourTest : public StageListTest, public ::testing::WithParamInterface<bool> {
protected:
    // Fails the test (once) at the first frame that misses a stage on the screen.
    void checkFrame(int frame) {
        if (HasFailure()) return;
        const int stageCount = list->table().stageCount;
        const int clearLevel = GetParam() ? pi->getClearLevelDarkMode() : pi->getClearLevel();
        // Where the path is: any shown button fixes it, the others must agree.
        int refStage = 0;
        float refY = 0;
        for (int i = 0; i < StageListCore::kSlotCount && !refStage; ++i) {
            StageListItem* item = list->slot(i);
            if (item->button->isVisible()) {
                refStage = item->stage();
                refY = list->onScreen(item->button).y;
            }
        }
        ASSERT_NE(refStage, 0) << "frame " << frame << ": no stage shown";
        auto rowY = [&](int stage) { return refY + 140.0f * float((stage - 1) / 4 - (refStage - 1) / 4); };
        int onScreen = 0;
        const int refRow = (refStage - 1) / 4;
        const int firstRow = refRow + int(std::floor((-kButtonHalf - refY) / 140)) - 1;
        const int lastRow = refRow + int(std::ceil((800 + kButtonHalf - refY) / 140)) + 1;
        const int first = std::max(1, 4 * firstRow + 1), last = std::min(stageCount, 4 * lastRow + 4);
        for (int stage = first; stage <= last; ++stage) {
            const float y = rowY(stage);
            if (y <= -kButtonHalf || y >= 800 + kButtonHalf) continue;
            ++onScreen;
            StageListItem* item = shown(stage);
            ASSERT_NE(item, nullptr) << "frame " << frame << ": stage " << stage << " missing at y " << y
                                     << " (index " << list->getScrollIndex() << ")";
            ASSERT_NEAR(list->onScreen(item->button).y, y, 0.01) << "frame " << frame << " stage " << stage;
            ASSERT_TRUE(item->label->isVisible());
            ASSERT_EQ(item->label->getString(), stage == 1 && !GetParam() ? "" : std::to_string(stage));
            ASSERT_NEAR(list->onScreen(item->label).y, y + 10, 0.01);
            ASSERT_EQ(item->lock->isVisible(), stage > clearLevel + 1) << "stage " << stage;
            if (item->hasPathLines()) {
                ASSERT_TRUE(item->lowerRowLine->isVisible() && item->upperRowLine->isVisible());
                ASSERT_NEAR(list->onScreen(item->lowerRowLine).y, y, 0.01);
            }
        }
        // Past either end the path may glide beyond it before it comes back
        // (at the top stage 1000 dips to 350 minus one step), but at least two
        // rows always stay on the screen.
        ASSERT_GE(onScreen, 2 * 4) << "frame " << frame;
    }

    // A drag of `frames` steps of `dy` points, then the glide it leaves.
    void dragAndGlide(float dy, int frames) {
        const float y0 = dy < 0 ? 650 : 150;
        rt.touchDown(240, y0);
        for (int f = 0; f < frames; ++f) {
            rt.touchMove(240, y0 + dy * float(f + 1));
            rt.step();
            checkFrame(++frame_);
        }
        rt.touchUp(240, y0 + dy * float(frames));
        for (int f = 0; f < 400 && (list->getVelocity() != 0 || list->isGlidingBack()); ++f) {
            rt.step();
            checkFrame(++frame_);
        }
    }

    // Drags with varied speeds until the list rests at the far end.
    void tour(bool up) {
        const float sign = up ? -1.0f : 1.0f;
        const float speeds[] = {25, 60, 12, 45, 90, 30};
        for (int n = 0; n < 200 && !HasFailure(); ++n) {
            const float speed = speeds[n % 6];
            dragAndGlide(sign * speed, int(400 / speed));
            const bool atEnd =
                up ? list->getScrollPosition() <= list->table().lowerLimit : list->getScrollPosition() >= 0;
            if (atEnd && list->getVelocity() == 0) return;
        }
        ADD_FAILURE() << "did not reach the " << (up ? "top" : "bottom");
    }

    int frame_ = 0;
};

TEST_P(StageListTourTest, NoFrameShowsAnEmptyRowFromTheFirstStageToTheLastAndBack) {
    const bool dark = GetParam();
    const int stageCount = dark ? kDarkStageCount : kStageCount;
    openAtClearLevel(dark ? 300 : 500, dark);
    // Down to stage 1 first, then all the way up and back down.
    tour(false);
    ASSERT_EQ(list->getScrollIndex(), 0);
    EXPECT_FLOAT_EQ(yOf(1), 70);
    tour(true);
    EXPECT_EQ(list->getScrollIndex(), list->table().lastIndex);
    // At rest where the lower limit puts it: 350 (numbered), 490 (dark).
    EXPECT_FLOAT_EQ(yOf(stageCount), 140.0f * float((stageCount + 15) / 4) - 490 + list->table().lowerLimit);
    tour(false);
    EXPECT_EQ(list->getScrollIndex(), 0);
    EXPECT_FLOAT_EQ(yOf(1), 70);
    EXPECT_EQ(playScenes, 0);
    EXPECT_GT(frame_, 500);
}

INSTANTIATE_TEST_SUITE_P(Lists, StageListTourTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Dark" : "Numbered");
                         });

}  // namespace
