// What the play screen shows: walls, margins, markers and gates, HUD.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Font.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "maze/LevelTable.h"
#include "tests/play/PlayFixture.h"

namespace {

// Walls of the batch: its children at z-order 0 without a tag.
std::vector<engine::Sprite*> walls(GameScene* play) {
    std::vector<engine::Sprite*> out;
    for (auto& child : play->getMazeBatch()->getChildren())
        if (child->getZOrder() == 0 && child->getTag() == engine::Node::kInvalidTag)
            out.push_back(static_cast<engine::Sprite*>(child.get()));
    return out;
}

bool hasWallAt(GameScene* play, engine::Vec2 centre, float w, float h) {
    for (engine::Sprite* s : walls(play))
        if (s->getPosition() == centre && s->getScaleX() == w && s->getScaleY() == h) return true;
    return false;
}

}  // namespace

struct SizeCase {
    int level;
    int cellSize;
    float wall;
    float markerScale;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class MazeSizeTest : public PlayTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MazeSizeTest, WallBarsAndMarkersFitTheCells) {
    const SizeCase c = GetParam();
    open(c.level);
    ASSERT_EQ(play->getCellSize(), c.cellSize);
    const std::vector<engine::Sprite*> bars = walls(play);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(int(bars.size()), play->getWallCount());
    for (engine::Sprite* s : bars) {
        const float longSide = std::max(s->getScaleX(), s->getScaleY());
        const float shortSide = std::min(s->getScaleX(), s->getScaleY());
        ASSERT_EQ(longSide, float(c.cellSize) + c.wall);
        ASSERT_EQ(shortSide, c.wall);
        ASSERT_EQ(s->getColor(), engine::Color3B(120, 80, 25));
    }
    // Markers and gates: scaled down only for cells under 30 points (the
    // marker pulses, so compare at the start of its pulse).
    EXPECT_NEAR(play->getGoalGate()->getScale(), c.markerScale, 1e-6);
    engine::RefPtr<engine::Scene> again = GameScene::createScene();
    auto* fresh = dynamic_cast<GameScene*>(again->getChildren().front().get());
    EXPECT_NEAR(fresh->getMyMarker()->getScale(), c.markerScale, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Classes, MazeSizeTest,
                         ::testing::Values(SizeCase{1, 47, 8, 1.0f},            // smallest maze: 55 x 8 bars
                                           SizeCase{60, 32, 6, 1.0f},           // 32 points: full size
                                           SizeCase{80, 26, 4, 26.0f / 30.0f},  // 26 points: scaled
                                           SizeCase{1000, 13, 2, 13.0f / 30.0f}),  // largest: 15 x 2
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(PlayTest, MarginsFrameTheMaze) {
    for (int level : {2, 101}) {
        open(level);
        const LevelInfo& info = level_table::forLevel(level);
        std::vector<engine::Sprite*> margins;
        for (auto& child : play->getMazeBatch()->getChildren())
            if (child->getZOrder() == 5) margins.push_back(static_cast<engine::Sprite*>(child.get()));
        ASSERT_EQ(margins.size(), 4u);
        const float mazeHeight = float(info.rows * info.cellSize);
        EXPECT_EQ(margins[0]->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(margins[0]->getScaleX(), 480.0f);
        EXPECT_EQ(margins[0]->getScaleY(), float(info.offset));
        EXPECT_EQ(margins[1]->getPosition(), engine::Vec2(0, float(info.offset) + mazeHeight));
        EXPECT_EQ(margins[2]->getScaleX(), float(info.offset));
        EXPECT_EQ(margins[2]->getScaleY(), 2.0f * float(info.offset) + mazeHeight);
        EXPECT_EQ(margins[3]->getAnchorPoint(), engine::Vec2(1, 0));
        EXPECT_EQ(margins[3]->getPosition(), engine::Vec2(480, 0));
    }
}

TEST_F(PlayTest, WallsAreBuiltOnceAndNotRebuiltPerFrame) {
    open(1000);
    engine::SpriteBatchNode* batch = play->getMazeBatch();
    const uint64_t version = batch->getVersion();
    const size_t quads = batch->getQuadCount();
    rt.step(30);
    EXPECT_EQ(batch->getVersion(), version);
    EXPECT_EQ(batch->getQuadCount(), quads);
    EXPECT_EQ(rt.renderer().malformedCommands(), 0u);
    // The maze with its margins is one draw call however many walls it has.
    EXPECT_GT(quads, 1000u);
    EXPECT_LT(rt.renderer().stats().drawCalls, 60u);
}

TEST_F(PlayTest, EveryHintMarkFadesInStepWithTheOthers) {
    setItems(1);
    open(1000);
    rt.tap(380, 680);
    const auto marks = rt.findAllByTag(GameScene::kRouteSegmentTag, play->getRouteBatch());
    ASSERT_GT(marks.size(), 100u);
    // Seconds after the press and the opacity every mark has then (within a
    // frame's worth of fading).
    struct Moment {
        float at;
        int opacity;
    } const moments[] = {
        {0.15f, 128},  // fading in
        {2.0f, 255},   // held
        {5.55f, 128},  // first blink, going out
        {5.8f, 0},     // out
        {6.05f, 128},  // coming back
        {8.45f, 128},  // the last fade out
    };
    float now = 0;
    for (const Moment& m : moments) {
        rt.advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        const int first = marks.front()->getOpacity();
        EXPECT_NEAR(first, m.opacity, 10);
        for (engine::Node* mark : marks) ASSERT_EQ(mark->getOpacity(), first);
    }
    rt.advance(0.3f);
    EXPECT_EQ(play->getRouteBatch()->getChildrenCount(), 0u);
}

TEST_F(PlayTest, WallsStayCachedWhileTheHintRouteFades) {
    setItems(1);
    open(1000);
    engine::SpriteBatchNode* walls = play->getMazeBatch();
    rt.tap(380, 680);
    const size_t marks = rt.findAllByTag(GameScene::kRouteSegmentTag, play->getRouteBatch()).size();
    ASSERT_GT(marks, 100u);
    rt.step();
    const uint64_t version = walls->getVersion();
    rt.advance(0.4f);  // faded in
    const uint64_t routeVersion = play->getRouteBatch()->getVersion();
    rt.advance(1.0f);  // held: the marks' batch is cached too
    EXPECT_EQ(play->getRouteBatch()->getVersion(), routeVersion);
    rt.advance(4.3f);  // into the blinking
    EXPECT_GT(play->getRouteBatch()->getVersion(), routeVersion);
    EXPECT_EQ(walls->getVersion(), version);
    rt.advance(3.5f);  // gone
    EXPECT_EQ(play->getRouteBatch()->getChildrenCount(), 0u);
    EXPECT_EQ(walls->getVersion(), version);
}

TEST_F(PlayTest, HintSparklesAreDrawnOncePerRouteEntryInOneRun) {
    setItems(1);
    open(1000);
    rt.tap(380, 680);
    const size_t marks = rt.findAllByTag(GameScene::kRouteSegmentTag, play->getRouteBatch()).size();
    rt.advance(0.45f);  // half a wobble: the top of its circle
    // The button wobbles once per route entry: the wobbles add up.
    EXPECT_NEAR(play->getSearchButton()->getPosition().x, 380.0f, 0.01f);
    EXPECT_NEAR(play->getSearchButton()->getPosition().y, 680.0f + 0.2f * float(marks), 0.01f);
    // Three sparkle nodes, however long the route ...
    EXPECT_EQ(rt.findAllByImage("ingame/win_twinkle.png", play->getSearchButton()).size(), 3u);
    // ... that still draw one sparkle per route entry at each of the three points.
    const engine::DrawList& frame = rt.director().getLastFrame();
    uint32_t sparkleVertices = 0, sparkleCommands = 0;
    for (const engine::DrawCommand& c : frame.commands) {
        const engine::Texture2D* t = frame.textureById(c.texture);
        if (t && t->getName() == "ingame/win_twinkle.png") {
            sparkleVertices += c.vertexCount;
            ++sparkleCommands;
        }
    }
    EXPECT_EQ(sparkleVertices, uint32_t(3 * marks * 4));
    EXPECT_EQ(sparkleCommands, 1u);
}

TEST_F(PlayTest, ResultOverlaysOverTheLargestMazeTakeAtMostThirtyDrawCalls) {
    struct Case {
        GameMode::Type mode;
        bool won;
    };
    for (const Case c :
         {Case{GameMode::STAGE, true}, Case{GameMode::STAGE, false}, Case{GameMode::TIME_ATTACK, true}}) {
        SCOPED_TRACE(int(c.mode) * 10 + int(c.won));
        GameManager::Instance()->resetToInitialValues();
        open(1000, c.mode);
        play->finishGame(c.won);
        uint32_t most = 0;
        // The overlay's opening: the stars, the flashes and the labels come one by one.
        for (int i = 0; i < 240; ++i) {
            rt.step();
            most = std::max(most, uint32_t(rt.renderer().stats().drawCalls));
        }
        ASSERT_EQ(resultLayers(), 1);
        EXPECT_LE(most, 30u);
        EXPECT_EQ(rt.renderer().malformedCommands(), 0u);
    }
}

TEST_F(PlayTest, FinishCellAlwaysShowsARightWall) {
    // A 10 x 13 fixture: one open corridor along row 0 from the start gate at
    // (0, 0) to the finish gate at (9, 0), whose right wall flag is clear.
    const LevelInfo& info = level_table::forLevel(2);
    std::vector<uint8_t> bytes(size_t(info.columns * info.rows), 0x0F);  // closed boxes
    for (int c = 0; c < info.columns; ++c) {
        uint8_t& cell = bytes[size_t(c * info.rows)];
        if (c > 0) cell &= uint8_t(~(1 << MazeCube::kBitWallLeft));
        if (c < info.columns - 1) cell &= uint8_t(~(1 << MazeCube::kBitWallRight));
    }
    bytes[0] |= uint8_t(1 << MazeCube::kBitStart);
    uint8_t& finish = bytes[size_t((info.columns - 1) * info.rows)];
    finish &= uint8_t(~(1 << MazeCube::kBitWallRight));
    finish |= uint8_t(1 << MazeCube::kBitFinish);
    rt.makePicture("leveldata/keep.png", 1, 1);  // makes the folder
    {
        std::ofstream out(rt.picturesDir() + "/leveldata/level002.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    open(2);
    const engine::Vec2 centre = play->cellCenter(info.columns - 1, 0);
    const float half = float(info.cellSize) / 2;
    const float bar = float(info.cellSize + info.wallWidth);
    EXPECT_TRUE(hasWallAt(play, engine::Vec2(centre.x + half, centre.y), float(info.wallWidth), bar));
    // Its neighbour, with the same clear flag but no finish, has none there.
    const engine::Vec2 left = play->cellCenter(info.columns - 2, 0);
    EXPECT_FALSE(hasWallAt(play, engine::Vec2(left.x + half, left.y), float(info.wallWidth), bar));

    // The whole corridor is one run that ends on the goal.
    dragTowards(DIR_RIGHT);
    rt.advance(float(info.columns) * play->getCellMoveTime() + 0.2f);
    EXPECT_TRUE(GameManager::Instance()->isWin());
    EXPECT_EQ(soundCount("cursor_move"), info.columns - 1);
}

TEST_F(PlayTest, StageDisplayShowsTheLevelNumberClockAndHint) {
    setItems(0);
    open(507);
    const std::vector<engine::Node*> digits = {rt.findByImage("ingame/num5.png"),
                                               rt.findByImage("ingame/num0.png"),
                                               rt.findByImage("ingame/num7.png")};
    for (size_t i = 0; i < digits.size(); ++i) {
        ASSERT_NE(digits[i], nullptr);
        EXPECT_EQ(digits[i]->getPosition(), engine::Vec2(60.0f + 15.0f * float(i), 659));
        EXPECT_EQ(digits[i]->getScale(), 0.7f);
    }
    engine::Node* star1 = rt.findByImage("ingame/ui_timestar100.png");
    engine::Node* star2 = rt.findByImage("ingame/ui_timestar200.png");
    ASSERT_NE(star1, nullptr);
    ASSERT_NE(star2, nullptr);
    EXPECT_EQ(star1->getPosition(), engine::Vec2(190 + 135 - float(int(0.88f * 270)), 687));
    EXPECT_EQ(star2->getPosition(), engine::Vec2(190 + 135 - float(int(0.78f * 270)), 688));
    EXPECT_NE(rt.findByImage("ingame/ui_lens.png"), nullptr);
    EXPECT_NE(rt.findByTag(GameScene::kSearchCountBaseTag, play), nullptr);
    EXPECT_NE(rt.findByImage("ingame/ea00.png"), nullptr);
    // The bar starts full and empties over the time limit.
    EXPECT_GT(play->getTimeBar()->getPercentage(), 99.0f);
    rt.advance(90.0f);
    EXPECT_NEAR(play->getTimeBar()->getPercentage(), 50.0f, 2.0f);
}

TEST_F(PlayTest, OnlyStageOneRunsTheTutorial) {
    for (int level : {1, 2, 11}) {
        open(level);
        EXPECT_EQ(play->isTutorial(), level == 1) << level;
        EXPECT_EQ(play->isScheduled("updateTime_stage"), level != 1) << level;
    }
}

TEST_F(PlayTest, TimeAttackDisplayShowsTheBestTimeAndRunsTheClock) {
    PlayerInfo::Instance()->setBestTimeAttackTime(83.456f);
    open(700, GameMode::TIME_ATTACK);
    engine::Node* best = rt.findByText("01:23");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getPosition(), engine::Vec2(330, 672));
    EXPECT_NE(rt.findByText(".45", best), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/ui_time001.png"), nullptr);  // no stage clock
    rt.advance(61.25f);
    // The clock started when touch came on; about 61 s have passed since.
    const float t = play->getTimeAttackTime();
    EXPECT_NEAR(t, 61.25f, 0.05f);
    char text[16];
    std::snprintf(text, sizeof text, ".%02d", int(std::fmod(t, 1.0f) * 100));
    engine::Node* running = rt.findByText("01:01");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getPosition(), engine::Vec2(135, 680));
    EXPECT_NE(rt.findByText(text, running), nullptr);
}

TEST_F(PlayTest, TheTimeAttackClockLaysOutNoGlyphTwice) {
    open(700, GameMode::TIME_ATTACK);
    rt.advance(10.5f);  // every digit has been shown in both labels ("00:10")
    const uint64_t loaded = engine::Font::glyphsLoaded();
    rt.advance(2.0f);
    EXPECT_EQ(engine::Font::glyphsLoaded(), loaded);
    EXPECT_NE(rt.findByText("00:12"), nullptr);  // and the clock still runs
}

// A damaged stored best time never reaches the digits unchecked: out of range
// it shows the largest clock, not finite or not above 0 it is no best at all.
TEST_F(PlayTest, StoredBestTimesOutOfRangeShowWithinTheClock) {
    struct Case {
        float stored;
        const char* shown;
        const char* fraction;
    };
    const Case cases[] = {
        {1e30f, "99:59", ".99"},
        {6000.0f, "99:59", ".99"},
        {5999.5f, "99:59", ".50"},
        {-5.0f, "00:00", ".00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00", ".00"},
        {std::numeric_limits<float>::infinity(), "00:00", ".00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::UserDefault::getInstance()->setFloatForKey("bestTimeAttackTime", c.stored);
        PlayerInfo::Instance()->load();
        open(700, GameMode::TIME_ATTACK);
        engine::Node* best = rt.findByText(c.shown);
        ASSERT_NE(best, nullptr);
        EXPECT_NE(rt.findByText(c.fraction, best), nullptr);
    }
}

namespace {
// Relative luminance and contrast ratio of two colours (1 to 21).
double luminance(int r, int g, int b) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(engine::Color3B a, engine::Color3B b) {
    const double la = luminance(a.r, a.g, a.b), lb = luminance(b.r, b.g, b.b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

// One level of every size class, with the star ratios that place its markers.
constexpr int kLevelOfEveryClass[] = {5, 20, 40, 60, 90, 150, 300, 680};

TEST_F(PlayTest, StarMarkersStandApartOnTheTimeBarAtEveryLevelClass) {
    for (int level : kLevelOfEveryClass) {
        SCOPED_TRACE(level);
        open(level);
        const char* images[3] = {"ingame/ui_timestar000.png", "ingame/ui_timestar100.png",
                                 "ingame/ui_timestar200.png"};
        engine::Rect boxes[3];
        for (int i = 0; i < 3; ++i) {
            engine::Node* marker = rt.findByImage(images[i]);
            ASSERT_NE(marker, nullptr) << images[i];
            boxes[i] = testing_support::screenBox(marker);
        }
        // Left to right: one star, two stars, three stars; none touches the next.
        EXPECT_LT(boxes[0].getMaxX(), boxes[1].getMinX());
        EXPECT_LT(boxes[1].getMaxX(), boxes[2].getMinX());
        EXPECT_LE(boxes[2].getMaxX(), 480.0f);
    }
}

namespace {
constexpr float kScreenWidth = 480, kScreenHeight = 800;
bool onScreen(const engine::Rect& box) {
    const float e = 0.001f;  // boxes come through float transforms
    return box.getMinX() >= -e && box.getMaxX() <= kScreenWidth + e && box.getMinY() >= -e &&
           box.getMaxY() <= kScreenHeight + e;
}
std::string describe(const engine::Rect& box) {
    char text[96];
    std::snprintf(text, sizeof text, "[%g, %g] x [%g, %g]", box.getMinX(), box.getMaxX(), box.getMinY(),
                  box.getMaxY());
    return text;
}
}  // namespace

// Every wall and margin of the maze and the gates lie on the screen: the goal
// gate from either side (on the finish, then on the start cell) and the start
// gate of a race.
TEST_F(PlayTest, WholeMazeAndBothGatesAreOnScreenAtEveryLevelClass) {
    struct Side {
        bool fromFinish;
        bool race;
    };
    for (int level : kLevelOfEveryClass) {
        for (Side side : {Side{false, false}, Side{true, false}, Side{false, true}}) {
            SCOPED_TRACE(std::to_string(level) + (side.fromFinish ? " from the finish" : "") +
                         (side.race ? " race" : ""));
            if (side.race) {
                GameManager* gm = GameManager::Instance();
                gm->setGameMode(GameMode::STAGE);
                gm->setCurrentLevel(level);
                gm->setStartStartPosition();
                gm->setNetWork(true);
                engine::RefPtr<engine::Scene> scene = GameScene::createScene();
                ASSERT_TRUE(scene);
                rt.run(scene.get());
                play = dynamic_cast<GameScene*>(scene->getChildren().front().get());
                waitForTouch();
            } else {
                open(level, GameMode::STAGE, side.fromFinish);
            }
            ASSERT_NE(play, nullptr);
            int walls = 0;
            for (auto& piece : play->getMazeBatch()->getChildren()) {
                const engine::Rect box = testing_support::screenBox(piece.get());
                EXPECT_TRUE(onScreen(box)) << "maze piece " << describe(box);
                ++walls;
            }
            EXPECT_GT(walls, play->maze().columns + play->maze().rows);
            ASSERT_NE(play->getGoalGate(), nullptr);
            const engine::Rect goal = testing_support::screenBox(play->getGoalGate());
            EXPECT_TRUE(onScreen(goal)) << "goal gate " << describe(goal);
            if (side.race) {
                engine::Node* startGate = nullptr;
                for (int frame = 0; frame < 8 && !startGate; ++frame) {
                    char name[32];
                    std::snprintf(name, sizeof name, "ingame/gate_b%03d.png", frame);
                    startGate = rt.findByImage(name);
                }
                ASSERT_NE(startGate, nullptr);
                const engine::Rect start = testing_support::screenBox(startGate);
                EXPECT_TRUE(onScreen(start)) << "start gate " << describe(start);
            }
            if (HasFailure()) return;  // one class is enough to read
        }
    }
}

TEST_F(PlayTest, TimeAttackBestTimeReadsOnItsPlate) {
    PlayerInfo::Instance()->setBestTimeAttackTime(83.456f);
    open(700, GameMode::TIME_ATTACK);
    engine::Node* plate = rt.findByImage("ingame/timemode_best.png");
    ASSERT_NE(plate, nullptr);
    engine::Image picture;
    ASSERT_TRUE(engine::loadPngFile(
        engine::FileUtils::getInstance()->fullPathForFilename("ingame/timemode_best.png"), picture));
    // The plate's colour where a label stands (rows of the picture run top down).
    auto plateAt = [&](engine::Vec2 onScreen) {
        const engine::Vec2 p = plate->convertToNodeSpace(onScreen);
        const int x = std::clamp(int(p.x), 0, picture.width - 1);
        const int y = std::clamp(picture.height - 1 - int(p.y), 0, picture.height - 1);
        const uint8_t* px = &picture.rgba[size_t(y * picture.width + x) * 4];
        return engine::Color3B(px[0], px[1], px[2]);
    };
    for (const char* text : {"01:23", ".45"}) {
        SCOPED_TRACE(text);
        auto* label = dynamic_cast<engine::Label*>(rt.findByText(text));
        ASSERT_NE(label, nullptr);
        const engine::Rect box = testing_support::screenBox(label);
        const engine::Color3B under = plateAt(engine::Vec2(box.getMidX(), box.getMidY()));
        EXPECT_GE(contrast(label->getColor(), under), 4.5);
        // An outline: copies of the text in another colour drawn behind it.
        int outline = 0;
        for (auto& child : label->getChildren()) {
            auto* copy = dynamic_cast<engine::Label*>(child.get());
            if (copy && copy->getString() == text && child->getZOrder() < 0 &&
                !(copy->getColor() == label->getColor()))
                ++outline;
        }
        EXPECT_GE(outline, 4);
    }
}

TEST_F(PlayTest, HintRouteSegmentsJoinTheCellCentres) {
    setItems(1);
    open(2);
    rt.tapNode(play->getSearchButton());
    MazeModel& m = play->maze();
    const int size = play->getCellSize();
    std::vector<engine::Node*> segments = rt.findAllByTag(GameScene::kRouteSegmentTag, play->getRouteBatch());
    ASSERT_EQ(int(segments.size()), m.routeLength - 1);
    for (int i = 0; i + 1 < m.routeLength; ++i) {
        const MazeCell a = m.route.get(i), b = m.route.get(i + 1);
        // Route marks use the exact cell middle (47-point cells: 23.5, not 23).
        auto middle = [&](const MazeCell& c) {
            return engine::Vec2(float(play->getOffsetX() + c.column * size) + float(size) / 2,
                                float(play->getOffsetY() + c.row * size) + float(size) / 2);
        };
        const engine::Vec2 ca = middle(a), cb = middle(b);
        auto* s = static_cast<engine::Sprite*>(segments[size_t(i)]);
        // Half-way between the two centres, 6 thick and one cell + 6 long.
        EXPECT_EQ(s->getPosition(), engine::Vec2((ca.x + cb.x) / 2, (ca.y + cb.y) / 2)) << i;
        const bool vertical = a.column == b.column;
        EXPECT_EQ(s->getScaleX(), vertical ? 6.0f : float(size + 6)) << i;
        EXPECT_EQ(s->getScaleY(), vertical ? float(size + 6) : 6.0f) << i;
        EXPECT_EQ(s->getColor(), engine::Color3B(255, 122, 33));
    }
    EXPECT_EQ(segments.front()->getUserData(), 1);
    EXPECT_EQ(segments.front()->getOpacity(), 0);  // fades in
    rt.advance(0.4f);
    EXPECT_EQ(segments.front()->getOpacity(), 255);
}

TEST_F(PlayTest, EverySizeClassBuildsAPlayableMaze) {
    for (int sizeClass = 0; sizeClass < level_table::kClassCount; ++sizeClass) {
        const int level = level_table::lastLevelOfClass(sizeClass);
        GameManager::Instance()->setCurrentLevel(level);
        GameManager::Instance()->setGameMode(GameMode::STAGE);
        engine::RefPtr<engine::Scene> scene = GameScene::createScene();
        ASSERT_TRUE(scene) << level;
        auto* built = dynamic_cast<GameScene*>(scene->getChildren().front().get());
        MazeModel& m = built->maze();
        EXPECT_TRUE(m.routeFound) << level;
        const MazePoint start = m.findStart(), finish = m.findFinish();
        EXPECT_EQ(built->getMyMarker()->getPosition(), built->cellCenter(int(start.column), int(start.row)))
            << level;
        EXPECT_EQ(built->getGoalGate()->getPosition(), gateSpot(built, int(finish.column), int(finish.row)))
            << level;
        const LevelInfo& info = level_table::forLevel(level);
        EXPECT_GT(built->getWallCount(), info.columns * info.rows) << level;
    }
}
