// The play scene's side of a two-player race, with the recording host standing
// in for the phone's: the panels, the opponent marker, positions out and in,
// the ping and every way a race ends.
#include <cmath>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "play/PlayLauncher.h"
#include "records/JNIType.h"
#include "shell/BridgeReceiver.h"
#include "shell/GameFlow.h"
#include "tests/play/PlayFixture.h"
#include "ui/ChoicePopup.h"

namespace {

constexpr int kRaceLevel = 51;

class PlayRaceTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        installPlaySceneFlow();
    }
    void TearDown() override {
        game_flow::resetHooks();
        PlayTest::TearDown();
    }

    // A race as the host starts it: the opponent announced, then code 9.
    GameScene* openRace(bool fromFinish = false, int level = kRaceLevel) {
        GameManager* gm = GameManager::Instance();
        gm->setGameMode(GameMode::STAGE);
        gm->setEnemyLeft(false);
        if (fromFinish) {
            bridge_receiver::java2cpp(19);
        } else {
            bridge_receiver::java2cpp(20);
        }
        bridge_receiver::java2cppString(29, "Rival");
        bridge_receiver::java2cppString(73, "de");
        bridge_receiver::java2cppInt(27, 7);
        bridge_receiver::java2cppInt(28, 3);
        bridge_receiver::java2cppInt(9, level);
        rt.step();  // the queued start replaces the (empty) running scene
        rt.step();
        engine::Scene* scene = rt.scene();
        play = scene && !scene->getChildren().empty()
                   ? dynamic_cast<GameScene*>(scene->getChildren().front().get())
                   : nullptr;
        EXPECT_NE(play, nullptr);
        if (play) waitForTouch();
        return play;
    }

    // Steps until the result overlay shows (at most `frames`).
    void stepUntilResult(int frames = 120) {
        for (int i = 0; i < frames && resultLayers() == 0; ++i) rt.step();
    }

    int positionsSent() const { return host.count(JNIType::MULTI_SEND_POSITION); }
};

TEST_F(PlayRaceTest, RaceShowsBothPanelsAndNoClock) {
    PlayerInfo::Instance()->loadCloud(4, 2);
    GameManager::Instance()->setMyCountry("kr");
    ASSERT_TRUE(openRace());
    const std::vector<int> start(host.codes());
    // The play messages of a race.
    EXPECT_NE(std::find(start.begin(), start.end(), JNIType::PLAY_MULTI_MODE), start.end());
    EXPECT_FALSE(host.sent(JNIType::PLAY_STAGE_MODE));
    EXPECT_TRUE(GameManager::Instance()->isNetWork());
    EXPECT_EQ(GameManager::Instance()->getCurrentLevel(), kRaceLevel);

    EXPECT_NE(rt.findByImage("ingame/1p.png"), nullptr);
    EXPECT_NE(rt.findByImage("ingame/2p.png"), nullptr);
    EXPECT_NE(rt.findByText("YOU"), nullptr);
    EXPECT_NE(rt.findByText("Rival"), nullptr);
    EXPECT_NE(rt.findByText("W 4"), nullptr);
    EXPECT_NE(rt.findByText("L 2"), nullptr);
    EXPECT_NE(rt.findByText("W 7"), nullptr);
    EXPECT_NE(rt.findByText("L 3"), nullptr);
    EXPECT_NE(rt.findByImage("flag/kr.png"), nullptr);
    EXPECT_NE(rt.findByImage("flag/de.png"), nullptr);
    // No clock, no hint button, no level number.
    EXPECT_EQ(play->getTimeBar(), nullptr);
    EXPECT_EQ(play->getSearchButton(), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/no.png"), nullptr);
    EXPECT_EQ(rt.findByImage("ingame/ui_time002.png"), nullptr);
    // The clock never starts.
    rt.advance(3.0f);
    EXPECT_EQ(play->getElapsedSeconds(), 0);
}

// WCAG contrast of two colours (1 to 21).
double contrast(engine::Color3B a, const uint8_t* b) {
    auto luminance = [](double r, double g, double bl) {
        auto lin = [](double c) {
            c /= 255;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(bl);
    };
    const double la = luminance(a.r, a.g, a.b), lb = luminance(b[0], b[1], b[2]);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PlayRaceTest, TheOpponentsNameFitsItsPanelAndReadsOnIt) {
    struct Case {
        const char* name;
        bool cut;
    } cases[] = {
        {"Rival", false},
        {"WWWWWWWWWWWWWWWWWWW", true},  // 19 wide letters, the most the record keeps
        {"\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80", false},  // six Hangul
        {"MMMMMMMMMMMMMMMMMMM", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openRace());
        bridge_receiver::java2cppString(29, c.name);
        bridge_receiver::java2cppInt(9, kRaceLevel);
        rt.step(2);
        engine::Node* panel = rt.findByImage("ingame/2p.png");
        ASSERT_NE(panel, nullptr);
        const engine::Rect box = testing_support::screenBox(panel);
        engine::Label* name = nullptr;
        for (const auto& child : rt.scene()->getChildren().front()->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child.get());
            if (label && label->getPositionX() == 270 && label->getPositionY() == 700) name = label;
        }
        ASSERT_NE(name, nullptr);
        const std::string shown = name->getString();
        const std::string full = c.name;
        const std::string ellipsis = "\xE2\x80\xA6";
        if (c.cut) {
            ASSERT_GT(shown.size(), ellipsis.size());
            ASSERT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
            const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
            EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "a start of the name";
            EXPECT_FALSE((static_cast<unsigned char>(full[kept.size()]) & 0xC0) == 0x80) << "at a character";
        } else {
            EXPECT_EQ(shown, full);
        }
        const engine::Rect text = testing_support::screenBox(name);
        EXPECT_GE(text.getMinX(), 269.5f);
        EXPECT_LE(text.getMaxX(), box.getMaxX() - 8 + 0.5f) << "inside the panel, clear of the pause button";

        // Readable on every pixel of the panel under it.
        engine::Image picture;
        ASSERT_TRUE(engine::loadPngFile(
            engine::FileUtils::getInstance()->fullPathForFilename("ingame/2p.png"), picture));
        double worst = 21;
        for (int y = int(text.getMinY()); y < int(text.getMaxY()); ++y)
            for (int x = int(text.getMinX()); x < int(text.getMaxX()); ++x) {
                const int px = x - int(box.getMinX()), py = picture.height - 1 - (y - int(box.getMinY()));
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint8_t* p = &picture.rgba[(size_t(py) * size_t(picture.width) + size_t(px)) * 4];
                if (p[3] < 200) continue;
                worst = std::min(worst, contrast(name->getColor(), p));
            }
        EXPECT_GE(worst, 4.5);
    }
}

TEST_F(PlayRaceTest, TheCountsReadOnTheirPanels) {
    PlayerInfo::Instance()->loadCloud(4, 2);
    ASSERT_TRUE(openRace());
    for (const char* text : {"W 4", "L 2", "W 7", "L 3", "YOU"}) {
        SCOPED_TRACE(text);
        auto* label = dynamic_cast<engine::Label*>(rt.findByText(text));
        ASSERT_NE(label, nullptr);
        const engine::Rect box = testing_support::screenBox(label);
        const char* panelImage = box.getMidX() < 240 ? "ingame/1p.png" : "ingame/2p.png";
        const engine::Rect panelBox = testing_support::screenBox(rt.findByImage(panelImage));
        engine::Image picture;
        ASSERT_TRUE(
            engine::loadPngFile(engine::FileUtils::getInstance()->fullPathForFilename(panelImage), picture));
        double worst = 21;
        for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
                const int px = x - int(panelBox.getMinX()),
                          py = picture.height - 1 - (y - int(panelBox.getMinY()));
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint8_t* p = &picture.rgba[(size_t(py) * size_t(picture.width) + size_t(px)) * 4];
                if (p[3] < 200) continue;
                worst = std::min(worst, contrast(label->getColor(), p));
            }
        EXPECT_GE(worst, 4.5);
    }
}

TEST_F(PlayRaceTest, UnknownCountryShowsTheNoneFlag) {
    ASSERT_TRUE(openRace());
    bridge_receiver::java2cppString(73, "zz");
    // The flag is chosen when the scene is built; a new race shows the fallback.
    bridge_receiver::java2cppInt(9, kRaceLevel);
    rt.step(2);
    EXPECT_NE(rt.findByImage("flag/none.png"), nullptr);
    EXPECT_EQ(rt.findByImage("flag/zz.png"), nullptr);
}

TEST_F(PlayRaceTest, OpponentWaitsAtItsStartGateBeforeItsFirstPosition) {
    for (bool fromFinish : {false, true}) {
        ASSERT_TRUE(openRace(fromFinish));
        const MazePoint start = play->maze().findStart();
        const MazePoint finish = play->maze().findFinish();
        const MazePoint mine = fromFinish ? finish : start;
        const MazePoint theirs = fromFinish ? start : finish;
        rt.step(5);
        ASSERT_NE(play->getEnemyMarker(), nullptr);
        EXPECT_EQ(play->getEnemyMarker()->getPosition(),
                  play->cellCenter(int(theirs.column), int(theirs.row)));
        EXPECT_EQ(play->getEnemy().column, int(theirs.column));
        EXPECT_EQ(play->getEnemy().row, int(theirs.row));
        EXPECT_EQ(play->getEnemyMarker()->getRotation(), 0.0f);
        // The blue gate marks my start, the red one my goal (the opponent's start);
        // a gate on a border cell stands moved in a little, to be seen whole.
        ASSERT_NE(play->getRaceStartGate(), nullptr);
        const float near = float(play->getCellSize()) / 2;
        const engine::Vec2 blue = play->getRaceStartGate()->getPosition();
        const engine::Vec2 red = play->getGoalGate()->getPosition();
        EXPECT_NEAR(blue.x, play->cellCenter(int(mine.column), int(mine.row)).x, near);
        EXPECT_NEAR(blue.y, play->cellCenter(int(mine.column), int(mine.row)).y, near);
        EXPECT_NEAR(red.x, play->cellCenter(int(theirs.column), int(theirs.row)).x, near);
        EXPECT_NEAR(red.y, play->cellCenter(int(theirs.column), int(theirs.row)).y, near);
    }
}

TEST_F(PlayRaceTest, PositionsAreDrawnWithTheirRotations) {
    ASSERT_TRUE(openRace());
    struct Case {
        int x, y, direction;
        float rotation;  // expected after the message
    };
    const Case cases[] = {
        {1, 2, 4, 90.0f},  {1, 3, 1, 0.0f},    {2, 3, 2, 270.0f},
        {2, 2, 3, 180.0f}, {3, 2, 0, 180.0f},  // a code outside 1-4 moves the marker, keeps the rotation
        {4, 2, 5, 180.0f}, {5, 2, -1, 180.0f}, {5, 3, 4, 90.0f},
    };
    for (const Case& c : cases) {
        bridge_receiver::java2cppReceivePosition(12, c.x, c.y, c.direction);
        rt.step();
        EXPECT_EQ(play->getEnemyMarker()->getPosition(), play->cellCenter(c.x, c.y)) << c.direction;
        EXPECT_EQ(play->getEnemy().column, c.x);
        EXPECT_EQ(play->getEnemy().row, c.y);
        EXPECT_EQ(play->getEnemyMarker()->getRotation(), c.rotation) << c.direction;
    }
    // Off the race maze: ignored, the marker stays.
    const int columns = play->maze().getColumns();
    bridge_receiver::java2cppReceivePosition(12, columns, 0, 1);
    rt.step();
    EXPECT_EQ(play->getEnemyMarker()->getPosition(), play->cellCenter(5, 3));
}

TEST_F(PlayRaceTest, EveryNewCellGoesOutWithTheMarkersFacing) {
    ASSERT_TRUE(openRace());
    host.clear();
    const int d = routeDirectionHere();
    ASSERT_NE(d, DIR_NONE);
    const int cells = runCellsHere(d);
    ASSERT_GT(cells, 0);
    dragTowards(d);
    waitIdle();
    ASSERT_EQ(positionsSent(), cells);
    int last = -1;
    for (size_t i = 0; i < host.messages.size(); ++i)
        if (host.messages[i].code == JNIType::MULTI_SEND_POSITION) last = int(i);
    const testing_support::RecordingHost::Message& m = host.messages[size_t(last)];
    EXPECT_EQ(m.ints[0], play->getMe().column);
    EXPECT_EQ(m.ints[1], play->getMe().row);
    EXPECT_EQ(m.ints[2], play_rules::directionForRotation(play->getMyMarker()->getRotation()));
    EXPECT_GE(m.ints[2], 1);
    EXPECT_LE(m.ints[2], 4);
}

TEST_F(PlayRaceTest, ThirtySilentChecksKeepTheRaceTheThirtyFirstWinsIt) {
    ASSERT_TRUE(openRace());
    GameManager* gm = GameManager::Instance();
    // The build sent one probe and marked it answered, so the first check (during
    // the opening animation) probed again; that one is unanswered.
    EXPECT_EQ(host.count(JNIType::MULTI_PING), 2);
    EXPECT_FALSE(gm->isReceivedPing());
    EXPECT_GE(gm->getLatencyTime(), 0);
    // An answer resets the count; the next check probes again.
    bridge_receiver::java2cpp(78);
    EXPECT_EQ(gm->getLatencyTime(), 0);
    const int probesAtStart = host.count(JNIType::MULTI_PING) - 1;
    for (int i = 0; i < 120 && host.count(JNIType::MULTI_PING) == probesAtStart + 1; ++i) rt.step();
    ASSERT_EQ(host.count(JNIType::MULTI_PING), probesAtStart + 2);
    EXPECT_EQ(gm->getLatencyTime(), 0);

    // Now silence: each check counts a second.
    for (int i = 0; i < 40 * 60 && gm->getLatencyTime() < 30; ++i) rt.step();
    ASSERT_EQ(gm->getLatencyTime(), 30);
    EXPECT_TRUE(gm->isPlaying());
    EXPECT_FALSE(gm->isFinishGame());
    rt.advance(0.5f);
    EXPECT_FALSE(gm->isFinishGame());
    for (int i = 0; i < 120 && gm->getLatencyTime() == 30; ++i) rt.step();
    EXPECT_EQ(gm->getLatencyTime(), 31);
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_TRUE(gm->isWin());
    EXPECT_TRUE(gm->isEnemyLeft());
    EXPECT_EQ(host.count(JNIType::MULTI_PING), probesAtStart + 2);  // no probe while silent
    stepUntilResult();
    EXPECT_EQ(resultLayers(), 1);
    EXPECT_NE(rt.findByImage("ingame/win.png"), nullptr);
    EXPECT_EQ(PlayerInfo::Instance()->getWinCount(), 1);
    // The check stays scheduled but does nothing once the play has stopped.
    const int latency = gm->getLatencyTime();
    rt.advance(3.0f);
    EXPECT_EQ(gm->getLatencyTime(), latency);
}

TEST_F(PlayRaceTest, ReachingTheGoalClaimsTheFinishAndTheServicesVerdictEndsTheRace) {
    // Two players can reach their goals in the same moment; the service's
    // order decides, and the side that lost the tie hears the race lost (14).
    struct Case {
        int verdict;
        bool won;
        bool enemyLeft;
    };
    const Case cases[] = {
        {24, true, false},   // first there
        {14, false, false},  // the opponent got there first
        {13, true, true},    // the opponent left while the finish was on its way
        {77, false, true},   // the connection was lost
    };
    int wins = 0, losses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verdict);
        ASSERT_TRUE(openRace(true));
        GameManager* gm = GameManager::Instance();
        followRoute();
        ASSERT_TRUE(onGoalHere());
        EXPECT_EQ(host.count(JNIType::MULTI_SEND_FINISH), 1);
        // No result of its own: the play runs on (the ping too) until the verdict.
        rt.step(30);
        EXPECT_FALSE(gm->isFinishGame());
        EXPECT_TRUE(gm->isPlaying());
        EXPECT_EQ(resultLayers(), 0);
        EXPECT_EQ(host.count(JNIType::MULTI_SEND_FINISH), 1);
        bridge_receiver::java2cpp(c.verdict);
        bridge_receiver::java2cpp(14);  // a late race-over changes nothing
        stepUntilResult();
        rt.step(30);
        ASSERT_EQ(resultLayers(), 1);
        EXPECT_EQ(gm->isWin(), c.won);
        EXPECT_EQ(gm->isEnemyLeft(), c.enemyLeft);
        (c.won ? wins : losses)++;
        EXPECT_NE(rt.findByImage(c.won ? "ingame/win.png" : "ingame/lose.png"), nullptr);
        EXPECT_EQ(rt.findByImage(c.won ? "ingame/lose.png" : "ingame/win.png"), nullptr);
        EXPECT_EQ(PlayerInfo::Instance()->getWinCount(), wins);
        EXPECT_EQ(PlayerInfo::Instance()->getLoseCount(), losses);
        EXPECT_EQ(host.count(JNIType::MULTI_SEND_FINISH), 1);
        host.clear();
        rt.tap(160, 125);  // menu: leave the room
        rt.step();
    }
}

TEST_F(PlayRaceTest, AnOpponentWhoLeftBeforeTheFirstFrameEndsTheRaceAtOnce) {
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(GameMode::STAGE);
    gm->setEnemyLeft(false);
    gm->setNetWork(true);
    bridge_receiver::java2cpp(20);
    bridge_receiver::java2cppString(29, "Rival");
    bridge_receiver::java2cppInt(9, kRaceLevel);
    bridge_receiver::java2cpp(13);  // before the race scene is built
    rt.step();
    rt.step();
    engine::Scene* scene = rt.scene();
    play = scene && !scene->getChildren().empty()
               ? dynamic_cast<GameScene*>(scene->getChildren().front().get())
               : nullptr;
    ASSERT_NE(play, nullptr);
    stepUntilResult(5);
    EXPECT_EQ(resultLayers(), 1);
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_TRUE(gm->isWin());
    EXPECT_TRUE(gm->isEnemyLeft());
    EXPECT_NE(rt.findByImage("ingame/win.png"), nullptr);
    EXPECT_EQ(PlayerInfo::Instance()->getWinCount(), 1);
}

TEST_F(PlayRaceTest, EachEndCodeEndsThePlayOnceWithItsResult) {
    struct Case {
        int code;
        bool won;
        bool enemyLeft;
        bool rematch;  // retry asks for one
    };
    const Case cases[] = {
        {13, true, true, false},   // the opponent left
        {14, false, false, true},  // the opponent got there first
        {24, true, false, true},   // the host says won
        {77, false, true, false},  // connection lost
        {16, false, false, true},  // the app went to the background
    };
    int wins = 0, losses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(openRace());
        GameManager* gm = GameManager::Instance();
        rt.step(10);
        host.clear();
        bridge_receiver::java2cpp(c.code);
        EXPECT_TRUE(gm->isFinishGame());
        EXPECT_FALSE(gm->isPlaying());
        stepUntilResult(2);  // at once: the next frame shows it
        ASSERT_EQ(resultLayers(), 1);
        EXPECT_EQ(gm->isWin(), c.won);
        EXPECT_EQ(gm->isEnemyLeft(), c.enemyLeft);
        (c.won ? wins : losses)++;
        EXPECT_EQ(PlayerInfo::Instance()->getWinCount(), wins);
        EXPECT_EQ(PlayerInfo::Instance()->getLoseCount(), losses);
        EXPECT_NE(rt.findByImage(c.won ? "ingame/win.png" : "ingame/lose.png"), nullptr);
        EXPECT_EQ(gm->getEnemyWinCount(), 7 + (c.won ? 0 : 1));
        EXPECT_EQ(gm->getEnemyLoseCount(), 3 + (c.won ? 1 : 0));
        EXPECT_FALSE(host.sent(JNIType::FULL_AD_SHOW));
        EXPECT_FALSE(host.sent(JNIType::MULTI_SEND_FINISH));
        // A second end code and more frames count nothing more.
        bridge_receiver::java2cpp(14);
        rt.step(30);
        EXPECT_EQ(resultLayers(), 1);
        EXPECT_EQ(PlayerInfo::Instance()->getWinCount() + PlayerInfo::Instance()->getLoseCount(),
                  wins + losses);
        // Retry asks for a rematch after a new race level, unless the opponent left.
        host.clear();
        rt.tap(300, 125);
        rt.step();
        EXPECT_EQ(host.sent(JNIType::MULTI_REMATCH), c.rematch);
        if (c.rematch) {
            EXPECT_GE(gm->getCurrentLevel(), 51);
            EXPECT_LE(gm->getCurrentLevel(), 250);
        }
        // Menu leaves the room.
        rt.tap(160, 125);
        rt.step();
        EXPECT_TRUE(host.sent(JNIType::MULTI_LEAVE_ROOM));
    }
}

TEST_F(PlayRaceTest, PausingARaceKeepsMarkersAndPingRunning) {
    ASSERT_TRUE(openRace());
    GameManager* gm = GameManager::Instance();
    const int d = routeDirectionHere();
    ASSERT_NE(d, DIR_NONE);
    dragTowards(d);
    const engine::Vec2 before = play->getMyMarker()->getPosition();
    rt.pressBack();
    rt.step();
    ASSERT_EQ(pauseLayers(), 1);
    EXPECT_FALSE(rt.director().isPaused());
    rt.step(3);
    EXPECT_NE(play->getMyMarker()->getPosition(), before);  // the run goes on
    bridge_receiver::java2cppReceivePosition(12, 2, 2, 3);
    rt.step();
    EXPECT_EQ(play->getEnemyMarker()->getPosition(), play->cellCenter(2, 2));
    const int probes = host.count(JNIType::MULTI_PING);
    bridge_receiver::java2cpp(78);
    rt.advance(1.05f);
    EXPECT_EQ(host.count(JNIType::MULTI_PING), probes + 1);
    EXPECT_TRUE(gm->isPlaying());
    // The race ends behind the overlay: it goes and the result comes.
    bridge_receiver::java2cpp(14);
    stepUntilResult(2);
    EXPECT_EQ(pauseLayers(), 0);
    EXPECT_EQ(resultLayers(), 1);
}

TEST_F(PlayRaceTest, AnInvitationOpensThePopupOnTheNextFrameInEveryMode) {
    for (bool race : {false, true}) {
        SCOPED_TRACE(race);
        if (race) {
            ASSERT_TRUE(openRace());
        } else {
            open(12);
        }
        bridge_receiver::java2cppString(75, "Friend");
        EXPECT_TRUE(GameManager::Instance()->isInvited());
        rt.step();
        EXPECT_FALSE(GameManager::Instance()->isInvited());
        int popups = 0;
        for (auto& child : play->getChildren()) {
            auto* popup = dynamic_cast<ChoicePopup*>(child.get());
            if (!popup) continue;
            ++popups;
            EXPECT_EQ(popup->getPopupType(), ChoicePopupType::INVITED);
            EXPECT_EQ(popup->getZOrder(), 200);
        }
        EXPECT_EQ(popups, 1);
        rt.step(5);
        popups = 0;
        for (auto& child : play->getChildren())
            if (dynamic_cast<ChoicePopup*>(child.get())) ++popups;
        EXPECT_EQ(popups, 1);  // once
    }
}

// Yes to an invitation during a stage, dark or time-attack play sets the play
// state up for the race at once; the play that was running is left for the
// main menu without a result, so it neither counts as a race nor writes its
// points into the record of the race's level.
TEST_F(PlayRaceTest, AcceptingAnInvitationDuringAPlayLeavesItWithoutAResult) {
    struct Case {
        GameMode::Type mode;
        int level;
    };
    for (const Case c :
         {Case{GameMode::STAGE, 12}, Case{GameMode::DARK, 12}, Case{GameMode::TIME_ATTACK, 501}}) {
        SCOPED_TRACE(c.mode);
        int mainMenus = 0;
        game_flow::setGoToMainMenu([&mainMenus] { ++mainMenus; });
        ASSERT_TRUE(open(c.level, c.mode));
        bridge_receiver::java2cppString(75, "Friend");
        rt.step();
        ChoicePopup* popup = nullptr;
        for (auto& child : play->getChildren())
            if (auto* p = dynamic_cast<ChoicePopup*>(child.get())) popup = p;
        ASSERT_NE(popup, nullptr);
        engine::RefPtr<GameScene> keep(play);
        rt.tap(320, 80);  // yes
        EXPECT_TRUE(host.sent(JNIType::MULTI_ACCEPT_INVITATION));
        EXPECT_TRUE(GameManager::Instance()->isNetWork());
        rt.step();
        EXPECT_EQ(mainMenus, 1);
        // Steering on until the scene is replaced ends nothing.
        dragTowards(routeDirectionHere());
        rt.step(40);
        EXPECT_EQ(mainMenus, 1);
        EXPECT_EQ(resultLayers(), 0);
        EXPECT_EQ(PlayerInfo::Instance()->getWinCount(), 0);
        EXPECT_EQ(PlayerInfo::Instance()->getLoseCount(), 0);
        EXPECT_FALSE(host.sent(JNIType::MULTI_SEND_FINISH));
        host.clear();
    }
}

// The host's race-end codes can come while no race runs (the player plays a
// stage while the host's room waits or breaks up): they end no stage play.
TEST_F(PlayRaceTest, RaceEndCodesEndNoPlayThatIsNoRace) {
    for (int code : {13, 14, 24, 77}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(open(12));
        bridge_receiver::java2cpp(code);
        rt.step(3);
        EXPECT_TRUE(GameManager::Instance()->isPlaying());
        EXPECT_FALSE(GameManager::Instance()->isFinishGame());
        EXPECT_FALSE(GameManager::Instance()->isWin());
        EXPECT_EQ(resultLayers(), 0);
        // The partner of a race to come is gone all the same.
        if (code == 13 || code == 77) {
            EXPECT_TRUE(GameManager::Instance()->isEnemyLeft());
        }
        GameManager::Instance()->setEnemyLeft(false);
    }
}

}  // namespace
