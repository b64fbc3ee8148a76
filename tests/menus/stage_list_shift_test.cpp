// Both lists dragged and flung over every window shift in both directions, on
// the exact shift positions and past both ends: in every frame each shown
// stage moves by that frame's scroll step and no more.
#include <cmath>
#include <map>
#include <string>

#include "StageListFixture.h"

namespace {

class StageListShiftTest : public StageListTest, public ::testing::WithParamInterface<bool> {
protected:
    struct Frame {
        float position;
        std::map<int, float> y;  // shown stage -> button y
        bool gliding;            // an animated reset runs
    };
    Frame capture() const {
        Frame f{list->getScrollPosition(), {}, false};
        for (int i = 0; i < StageListCore::kSlotCount; ++i) {
            StageListItem* item = list->slot(i);
            if (list->isGlidingBack()) f.gliding = true;
            if (item->button->isVisible()) f.y[item->stage()] = list->onScreen(item->button).y;
        }
        return f;
    }
    // Where the scroll position puts a stage's button.
    static float pathY(int stage, float position) {
        return 140.0f * float((stage + 15) / 4) - 490 + position;
    }
    // Checks the frame against the previous one; false (after a failure) stops.
    bool check(const Frame& before, const Frame& after, const std::string& where) {
        const float step = std::fabs(after.position - before.position);
        const bool gliding = before.gliding || after.gliding;
        for (const auto& [stage, y] : after.y) {
            if (y < -60 || y > 860) continue;  // off the screen
            auto was = before.y.find(stage);
            if (was != before.y.end()) {
                const float moved = std::fabs(y - was->second);
                // Past an end the path goes on by the frame's step, then glides
                // back to rest by itself for 0.5 s while the position already
                // rests: those frames may move it by a step more than that.
                const float allowed = gliding ? step + 150 : step;
                EXPECT_LE(moved, allowed + 0.01f)
                    << where << ": stage " << stage << " moved from y " << was->second << " to " << y
                    << " while the position went from " << before.position << " to " << after.position
                    << " (index " << list->getScrollIndex() << ")";
                if (moved > allowed + 0.01f) return false;
            }
            if (!gliding) {
                EXPECT_NEAR(y, pathY(stage, after.position), 0.01) << where << ": stage " << stage;
                if (std::fabs(y - pathY(stage, after.position)) > 0.01) return false;
            }
        }
        return true;
    }
    // One frame; false once a check failed.
    bool frame(Frame& last, const std::string& where) {
        const int index = list->getScrollIndex();
        rt.step();
        Frame now = capture();
        const bool ok = check(last, now, where);
        if (list->getScrollIndex() > index) shiftsUp += list->getScrollIndex() - index;
        if (list->getScrollIndex() < index) shiftsDown += index - list->getScrollIndex();
        if (list->getScrollIndex() != index && std::fmod(now.position, 280.0f) == 0) ++exactShifts;
        last = std::move(now);
        return ok;
    }
    // Drags: the finger moves `dy` per frame, `moves` times, then (fling) is
    // lifted and the glide runs out, or is put down again at once (no glide).
    bool drag(Frame& last, float dy, int moves, bool fling, const std::string& where) {
        const float startY = dy < 0 ? 760 : 40;
        rt.touchDown(240, startY);
        if (!frame(last, where)) return false;
        float y = startY;
        for (int m = 0; m < moves; ++m) {
            y += dy;
            rt.touchMove(240, y);
            if (!frame(last, where)) return false;
        }
        rt.touchUp(240, y);
        if (!fling) {
            // A touch on the tree (it never starts a stage) stops the path.
            rt.touchDown(240, 790);
            rt.touchUp(240, 790);
            return frame(last, where);
        }
        for (int i = 0; i < 600 && (list->getVelocity() != 0 || last.gliding); ++i)
            if (!frame(last, where)) return false;
        return frame(last, where);
    }
    // Drags toward higher stages until the top end holds the path, then back
    // until the bottom end does.
    void journey(float dy, int moves, bool fling) {
        const float limit = list->table().lowerLimit;
        Frame last = capture();
        const std::string name = std::string(fling ? "fling" : "drag") + " by " + std::to_string(dy);
        shiftsUp = shiftsDown = exactShifts = 0;
        for (int n = 0; n < 400 && list->getScrollPosition() > limit; ++n)
            if (!drag(last, -dy, moves, fling, name + " up")) return;
        ASSERT_LE(list->getScrollPosition(), limit + 0.01f);
        ASSERT_TRUE(drag(last, -dy, moves, fling, name + " past the top"));
        EXPECT_NEAR(list->getScrollPosition(), limit, 0.01) << "the top end holds";
        const int exactUp = exactShifts;
        for (int n = 0; n < 400 && list->getScrollPosition() < 0; ++n)
            if (!drag(last, dy, moves, fling, name + " down")) return;
        ASSERT_TRUE(drag(last, dy, moves, fling, name + " past the bottom"));
        EXPECT_EQ(list->getScrollIndex(), 0);
        EXPECT_FLOAT_EQ(list->getScrollPosition(), 0);
        EXPECT_EQ(shiftsUp, list->table().lastIndex) << "every shift toward higher stages";
        EXPECT_EQ(shiftsDown, list->table().lastIndex) << "every shift toward lower stages";
        if (!fling) {
            // Every shift lay exactly on its position.
            EXPECT_EQ(exactUp, list->table().lastIndex);
            EXPECT_EQ(exactShifts - exactUp, list->table().lastIndex);
        }
    }
    int shiftsUp = 0, shiftsDown = 0, exactShifts = 0;
};

// 35 points a frame moves the path 70 a frame (the drag step and the glide
// step of the same velocity), so every position is a multiple of 70 and the
// drags stop exactly on each shift position; 33 lands beside them.
TEST_P(StageListShiftTest, DragsStoppingOnTheExactShiftPositions) {
    open(GetParam());
    journey(35, 20, false);
}

TEST_P(StageListShiftTest, DragsAndFlingsBesideTheShiftPositions) {
    open(GetParam());
    journey(33, 20, true);
}

TEST_P(StageListShiftTest, FromTheRestAtTheTopBackDown) {
    // Opened near the top, flung past it: after the glide back a drag toward
    // lower stages moves the last stage by the finger only.
    openAtClearLevel(GetParam() ? 590 : 980, GetParam());
    Frame last = capture();
    ASSERT_TRUE(drag(last, -60, 10, true, "past the top"));
    EXPECT_FLOAT_EQ(list->getScrollPosition(), list->table().lowerLimit);
    for (int n = 0; n < 6; ++n) ASSERT_TRUE(drag(last, 20, 20, false, "back down"));
    EXPECT_LT(list->getScrollIndex(), list->table().lastIndex);
}

INSTANTIATE_TEST_SUITE_P(Lists, StageListShiftTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Dark" : "Numbered");
                         });

}  // namespace
