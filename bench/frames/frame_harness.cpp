// Runs one play situation of level 1000 for a number of frames with the null
// renderer, for callgrind (see frames.sh). Only measuredFrames() is meant to
// be counted (callgrind --toggle-collect); the set-up before it is not.
//
//   frame_harness SITUATION FRAMES
//
// SITUATION: still, running, hint, hintfade, timeattack, clear (a stage won),
// lost (a stage lost), taclear (a time attack finished), pause (the pause overlay),
// hintpress (the frame the hint is pressed in: the route and its actions made).
// Prints one line: the situation, the frames and the most draw calls of one
// of them; with LIST=1 in the environment also the last frame's draw commands.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "maze/Direction.h"
#include "play/GameScene.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "tests/support/TestRuntime.h"

namespace {

constexpr int kLevel = 1000;

int routeDirectionAt(GameScene* play) {
    MazeModel& m = play->maze();
    for (int i = 0; i < m.route.count(); ++i) {
        const MazeCell c = m.route.get(i);
        if (c.column == play->getMe().column && c.row == play->getMe().row) return c.direction;
    }
    return DIR_NONE;
}

struct Steering {
    bool held = false;
    void frame(testing_support::TestRuntime& rt, GameScene* play) {
        if (!held && play->getMe().ready && play->getMoveDirection() == DIR_NONE) {
            const int d = routeDirectionAt(play);
            rt.touchDown(240, 400);
            rt.touchMove(240 + 40.0f * float(maze::columnStep(d)), 400 + 40.0f * float(maze::rowStep(d)));
            held = true;
        } else if (held && !play->getMe().ready) {
            rt.touchUp(240, 400);
            held = false;
        }
    }
};

// The frames callgrind counts; returns the most draw calls of one frame.
__attribute__((noinline)) uint64_t measuredFrames(testing_support::TestRuntime& rt, GameScene* play,
                                                  int frames, bool steer, bool pressHint) {
    Steering steering;
    uint64_t most = 0;
    for (int f = 0; f < frames; ++f) {
        if (steer) steering.frame(rt, play);
        if (pressHint && f == 0) play->drawRoad();
        rt.step();
        most = std::max<uint64_t>(most, rt.renderer().stats().drawCalls);
    }
    return most;
}

// The last frame's draw commands, one line each (LIST=1).
void listCommands() {
    const engine::DrawList& list = engine::Director::getInstance()->getLastFrame();
    for (const engine::DrawCommand& c : list.commands) {
        const engine::Texture2D* t = list.textureById(c.texture);
        std::printf("  type %d vertices %u texture %s\n", int(c.type), c.vertexCount,
                    t ? t->getName().c_str() : "-");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: %s still|running|hint|hintfade|hintpress|timeattack|clear|lost|taclear|pause FRAMES\n",
            argv[0]);
        return 2;
    }
    const std::string situation = argv[1];
    const int frames = std::atoi(argv[2]);
    engine::setLogToStderr(false);
    testing_support::TestRuntime rt;
    GameManager* gm = GameManager::Instance();
    gm->resetToInitialValues();
    PlayerInfo::Instance()->resetToInitialValues();
    const bool timeAttack = situation == "timeattack" || situation == "taclear";
    gm->setGameMode(timeAttack ? GameMode::TIME_ATTACK : GameMode::STAGE);
    gm->setNetWork(false);
    gm->setCurrentLevel(kLevel);
    gm->setStartStartPosition();
    engine::RefPtr<engine::Scene> scene = GameScene::createScene();
    if (!scene) {
        std::fprintf(stderr, "the play scene of level %d could not be built\n", kLevel);
        return 1;
    }
    rt.run(scene.get());
    auto* play = static_cast<GameScene*>(scene->getChildren().front().get());
    rt.advance(1.3f);  // the opening animation
    bool steer = situation == "running";
    if (situation == "hint" || situation == "hintfade") {
        PlayerInfo::Instance()->setSearchItem(1);
        play->drawRoad();
        // "hint": the marks are shown (0.5 s in); "hintfade": they blink out
        // (5.4 s in). HINT_AT=SECONDS measures from another moment instead.
        const char* at = std::getenv("HINT_AT");
        rt.advance(at ? float(std::atof(at)) : situation == "hint" ? 0.5f : 5.4f);
    } else if (situation == "hintpress") {
        PlayerInfo::Instance()->setSearchItem(1);  // the route is drawn in the first measured frame
    } else if (situation == "timeattack") {
        rt.advance(0.5f);
    } else if (situation == "clear" || situation == "taclear" || situation == "lost") {
        // The result overlay comes up during the measured frames.
        play->finishGame(situation != "lost");
    } else if (situation == "pause") {
        rt.tap(452, 800 - 75 - 8 - 28 - 10);  // the pause button
    } else if (situation != "still" && situation != "running") {
        std::fprintf(stderr, "unknown situation %s\n", situation.c_str());
        return 2;
    }
    const uint64_t most = measuredFrames(rt, play, frames, steer, situation == "hintpress");
    std::printf("%s frames=%d max_draw_calls=%llu pid=%d\n", situation.c_str(), frames,
                (unsigned long long)most, int(getpid()));
    if (std::getenv("LIST")) listCommands();
    return 0;
}
