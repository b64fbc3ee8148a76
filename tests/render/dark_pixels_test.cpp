// Dark plays drawn by the GL renderer into a headless pbuffer and read back:
// dark away from the lights, lit at the marker, the goal gate and a placed
// torch, white during the flash, lit after it and dark again later; in a dark
// race both ends of the maze are lit.
#include <memory>

#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/render/gl/GlRenderer.h"
#include "tests/play/PlayFixture.h"

using engine::Vec2;

namespace {

class DarkPixelsTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        surface_ = engine::HeadlessSurface::create(480, 800);
        ASSERT_NE(surface_, nullptr);
        ASSERT_TRUE(surface_->makeCurrent());
        gl_ = std::make_unique<engine::GlRenderer>();
        ASSERT_TRUE(gl_->isReady());
        gl_->setFramebufferSize(480, 800);
        rt.director().setFrameConsumer(gl_.get());
    }
    void TearDown() override {
        rt.director().setFrameConsumer(&rt.renderer());
        PlayTest::TearDown();
        gl_.reset();
    }

    GameScene* openDark(int stage) {
        GameManager::Instance()->setCurrentLevelDarkMode(stage);
        return open(DARK_MODE_LEVEL[stage - 1], GameMode::DARK);
    }

    // Mean brightness (0-255) of the 5 x 5 pixels around a design point.
    double brightness(Vec2 p) {
        engine::Image img;
        EXPECT_TRUE(engine::captureFrame(*surface_, img));
        double sum = 0;
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = int(p.x) + dx, y = img.height - 1 - (int(p.y) + dy);
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const uint8_t* px = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
                sum += (px[0] + px[1] + px[2]) / 3.0;
                ++n;
            }
        return n ? sum / n : -1;
    }

    // A point beside a light, inside its bright middle but off the marker
    // and gate pictures themselves (which are drawn over the darkness or lit
    // by their own light).
    static Vec2 beside(Vec2 p, float by) { return Vec2(p.x + by, p.y + by); }

    std::unique_ptr<engine::HeadlessSurface> surface_;
    std::unique_ptr<engine::GlRenderer> gl_;
};

constexpr double kDark = 12;  // at most this bright where no light falls
constexpr double kLit = 60;   // at least this bright in a light's middle (a lit wall is about 75)

TEST_F(DarkPixelsTest, DarkAwayFromTheLightsLitAtMarkerGateAndTorch) {
    openDark(5);
    const Vec2 marker = play->getMyMarker()->getPosition();
    const Vec2 gate = play->getGoalGate()->getPosition();
    const Vec2 far(240, 420);  // the middle of the maze, far from both ends
    ASSERT_GT(marker.distance(far), 150);
    ASSERT_GT(gate.distance(far), 150);

    // Lit at the start (the maze is shown while the opening runs).
    rt.step();
    EXPECT_GT(brightness(far), kLit);

    rt.advance(4.5f);  // 1.2 s + 4 s of fade-in
    ASSERT_EQ(play->getDarkAlpha(), 1.0f);
    EXPECT_LT(brightness(far), kDark);
    EXPECT_LT(brightness(Vec2(240, 80)), kDark);
    EXPECT_GT(brightness(beside(marker, 16)), kLit);
    EXPECT_GT(brightness(beside(gate, 6)), kLit);

    // A torch dropped in the middle lights it for good.
    rt.touchDown(378, 680);
    rt.step();
    rt.touchMove(300, 500);
    rt.step();
    rt.touchMove(far.x, far.y);
    rt.step();
    rt.touchUp(far.x, far.y);
    rt.step(2);
    ASSERT_EQ(play->getTorchesUsed(), 1);
    EXPECT_GT(brightness(far), kLit);
    EXPECT_GT(brightness(Vec2(far.x + 30, far.y)), kLit);
    EXPECT_LT(brightness(Vec2(far.x + 110, far.y)), kDark);  // beyond its rim
    rt.advance(2.0f);
    EXPECT_GT(brightness(far), kLit);
}

TEST_F(DarkPixelsTest, FlashWhiteThenLitThenDarkAgain) {
    openDark(5);
    rt.advance(4.5f);
    const Vec2 far(240, 420);
    ASSERT_LT(brightness(far), kDark);

    rt.touchDown(220, 680);
    rt.step();
    rt.touchUp(220, 680);
    rt.step();
    ASSERT_FALSE(play->isFlashAvailable());
    // White over everything, the top display too.
    EXPECT_GT(brightness(far), 250);
    EXPECT_GT(brightness(Vec2(240, 760)), 250);
    EXPECT_GT(brightness(Vec2(30, 30)), 250);

    // Then the maze, lit.
    rt.advance(0.2f);
    const double lit = brightness(far);
    EXPECT_GT(lit, kLit);
    EXPECT_LT(lit, 250);
    EXPECT_GT(brightness(Vec2(240, 80)), kLit);
    rt.advance(5.5f);
    EXPECT_GT(brightness(far), kLit);

    // The darkness comes back from 6 s after the flash, over 4 s.
    rt.advance(4.5f);
    EXPECT_LT(brightness(far), kDark);
}

TEST_F(DarkPixelsTest, TheFlashGoesFromWhiteToLitWithNoDarkFrame) {
    openDark(5);
    rt.advance(4.5f);
    const Vec2 far(240, 420);
    ASSERT_LT(brightness(far), kDark);
    rt.touchDown(220, 680);
    rt.step();
    rt.touchUp(220, 680);
    int white = 0, lit = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        rt.step();
        const double b = brightness(far);
        EXPECT_GT(b, kLit) << "frame " << frame << " after the flash is dark";
        if (b > 250) {
            ++white;
            EXPECT_EQ(lit, 0) << "frame " << frame << ": white again after the lit maze";
        } else {
            ++lit;
        }
    }
    EXPECT_GE(white, 5);
    EXPECT_GE(lit, 20);
}

TEST_F(DarkPixelsTest, DarkRaceLightsBothMarkersAndBothGates) {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::DARK);
    gm->setNetWork(true);
    gm->setCurrentLevel(60);
    gm->setStartStartPosition();
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    ASSERT_TRUE(scene);
    rt.run(scene.get());
    play = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    rt.advance(5.5f);
    ASSERT_EQ(play->getDarkAlpha(), 1.0f);
    const MazePoint start = play->maze().findStart(), finish = play->maze().findFinish();
    const Vec2 mine = play->cellCenter(int(start.column), int(start.row));
    const Vec2 theirs = play->cellCenter(int(finish.column), int(finish.row));
    EXPECT_GT(brightness(beside(mine, 16)), kLit);
    EXPECT_GT(brightness(beside(theirs, 16)), kLit);
    EXPECT_LT(brightness(Vec2(240, 420)), kDark);
    // No items in a race.
    EXPECT_EQ(rt.findByImage("ingame/item_light-bulb.png"), nullptr);
}

}  // namespace
