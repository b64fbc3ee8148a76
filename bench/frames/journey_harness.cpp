// Walks one journey of the game frame by frame on the null renderer, for
// callgrind (see journeys.sh): every frame is counted on its own and dumped
// with a label, so the script can print the largest frame of each journey.
// Outside callgrind the client requests do nothing and it simply runs.
//
//   journey_harness JOURNEY [LANGUAGE]
//
// JOURNEY: clear, lost, taclear, raceend (result overlays over a play),
// pause (the pause overlay), hint (the hint pressed), stages, darkstages (a
// stage list opening and gliding to both ends), popups (the settings, quit and
// daily-gift popups over the main menu), build-stage, build-timeattack,
// build-dark, build-race (the first build of a play scene of each mode).
//
// LANGUAGE: en (the default), kr or jp, the game's language and texts for the
// whole journey. The font look-up is loaded before the journey, as the launch
// loads it.
//
// Dump labels: "build" the scene's creation, "first" the first frame of a new
// screen, "frame" every other frame, "loader" what the picture loader did
// off the engine thread (counted once at the end when it runs its own thread).
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/Director.h"
#include "engine/platform/Font.h"
#include "engine/platform/Log.h"
#include "engine/platform/Picture.h"
#include "maze/Direction.h"
#include "menus/AttendancePopup.h"
#include "menus/Mainmenu.h"
#include "menus/SettingPopup.h"
#include "menus/StageListCore.h"
#include "menus/StageScene_dark.h"
#include "menus/StageScene_myscroll.h"
#include "play/GameScene.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/BridgeReceiver.h"
#include "shell/GameFlow.h"
#include "shell/StringUtil.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TestRuntime.h"

namespace {

constexpr int kLevel = 1000;
int g_frames = 0;
std::string g_language = "en";

// A fresh record and game state in the journey's language.
void resetGame() {
    testing_support::FreshGame::reset();
    GameManager::Instance()->setLanguage(g_language.c_str());
    StringUtil::instance()->loadTxt(g_language.c_str());
}

// One counted stretch, dumped under `label`.
void counted(const char* label, const std::function<void()>& work) {
    CALLGRIND_TOGGLE_COLLECT;
    work();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label);
}

// The harness runs frames back to back, a phone one each 1/60 s: over the
// seconds a play or a screen lasts before the moment a journey measures, the
// picture loader has long finished what it was given ahead of time.
void secondsPass() {
    engine::PictureLoader::instance().waitUntilIdle();
}

void frames(testing_support::TestRuntime& rt, int n) {
    for (int i = 0; i < n; ++i) {
        counted("frame", [&] { rt.step(); });
        ++g_frames;
    }
}

void fresh(GameMode::Type mode) {
    resetGame();
    GameManager* gm = GameManager::Instance();
    gm->setGameMode(mode);
    gm->setNetWork(false);
    gm->setCurrentLevel(kLevel);
    gm->setStartStartPosition();
}

GameScene* playOf(engine::Scene* scene) {
    return scene && !scene->getChildren().empty()
               ? dynamic_cast<GameScene*>(scene->getChildren().front().get())
               : nullptr;
}

// Builds and shows a play of level 1000 in `mode`; the opening animation runs uncounted.
GameScene* openPlay(testing_support::TestRuntime& rt, GameMode::Type mode, bool countOpening) {
    fresh(mode);
    if (mode == GameMode::DARK) GameManager::Instance()->setCurrentLevel(600);
    engine::RefPtr<engine::Scene> scene;
    counted("build", [&] { scene = GameScene::createScene(); });
    if (!scene) return nullptr;
    counted("first", [&] { rt.run(scene.get()); });
    if (countOpening)
        frames(rt, 78);
    else
        rt.advance(1.3f);
    return playOf(scene.get());
}

// A race of level 51 as the host starts it: the opponent announced, then code 9.
GameScene* openRace(testing_support::TestRuntime& rt) {
    fresh(GameMode::STAGE);
    installPlaySceneFlow();
    GameManager::Instance()->setEnemyLeft(false);
    bridge_receiver::java2cpp(20);
    bridge_receiver::java2cppString(29, "Rival");
    bridge_receiver::java2cppString(73, "de");
    bridge_receiver::java2cppInt(27, 7);
    bridge_receiver::java2cppInt(28, 3);
    bridge_receiver::java2cppInt(9, 51);
    counted("build", [&] { rt.step(); });  // the queued start builds the play
    counted("first", [&] { rt.step(); });
    GameScene* play = playOf(rt.scene());
    if (play)
        for (int i = 0; i < 600 && !GameManager::Instance()->isPlaying(); ++i) rt.step();
    return play;
}

void glide(testing_support::TestRuntime& rt, bool dark) {
    resetGame();
    PlayerInfo* pi = PlayerInfo::Instance();
    pi->setClearLevel(500);
    pi->setClearLevelDarkMode(300);
    engine::RefPtr<engine::Scene> scene;
    counted("build",
            [&] { scene = dark ? StageScene_dark::createScene() : StageScene_myscroll::createScene(); });
    counted("first", [&] { rt.run(scene.get()); });
    auto* list = static_cast<StageListCore*>(scene->getChildren().front().get());
    frames(rt, 60);  // the opening
    secondsPass();
    auto resting = [&] { return list->getVelocity() == 0 && !list->isGlidingBack(); };
    // Flings toward stage 1 until the path rests at that end, then toward the last stage.
    for (float speed : {300.0f, -300.0f}) {
        for (int f = 0; f < 20000; ++f) {
            if (resting()) {
                const float before = list->getScrollPosition();
                list->setVelocity(speed);
                frames(rt, 1);
                while (!resting()) frames(rt, 1);
                if (list->getScrollPosition() == before) break;
            } else {
                frames(rt, 1);
            }
        }
    }
}

void popups(testing_support::TestRuntime& rt) {
    resetGame();
    PlayerInfo* pi = PlayerInfo::Instance();
    installPlaySceneFlow();
    Mainmenu::installFlow();
    pi->attendance(engine::clock().today().yearDay);  // no gift at the opening
    engine::RefPtr<engine::Scene> scene;
    counted("build", [&] { scene = Mainmenu::scene(); });
    counted("first", [&] { rt.run(scene.get()); });
    frames(rt, 120);
    secondsPass();
    engine::Node* menu = scene->getChildren().front().get();
    // The settings popup, as its button adds it.
    counted("frame", [&] {
        menu->addChild(SettingPopup::create().get(), 5, Mainmenu::SETTING_POPUP);
        rt.step();
    });
    frames(rt, 60);
    rt.pressBack();  // closes it
    frames(rt, 30);
    // The quit question (the back key).
    counted("frame", [&] {
        rt.pressBack();
        rt.step();
    });
    frames(rt, 60);
    rt.pressBack();
    frames(rt, 30);
    // The daily gift.
    counted("frame", [&] {
        menu->addChild(AttendancePopup::create().get(), 5, Mainmenu::ATTENDANCE_POPUP);
        rt.step();
    });
    frames(rt, 60);
}

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s clear|lost|taclear|raceend|pause|hint|stages|darkstages|popups|"
                 "build-stage|build-timeattack|build-dark|build-race [en|kr|jp]\n",
                 self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return usage(argv[0]);
    const std::string journey = argv[1];
    if (argc == 3) g_language = argv[2];
    if (g_language != "en" && g_language != "kr" && g_language != "jp") return usage(argv[0]);
    engine::setLogToStderr(false);
    testing_support::TestRuntime rt;
    // What the launch did before any of these screens: the font look-up is
    // loaded (fontconfig's set-up, some 25 M instructions on the desktop, is
    // paid by the first label of a process).
    engine::Font::get("Arial");
    GameScene* play = nullptr;
    if (journey == "clear" || journey == "lost" || journey == "pause" || journey == "hint") {
        play = openPlay(rt, GameMode::STAGE, false);
        if (!play) return 1;
        frames(rt, 60);  // playing
        secondsPass();
        if (journey == "pause") {
            rt.tap(452, 800 - 75 - 8 - 28 - 10);  // the pause button
        } else if (journey == "hint") {
            PlayerInfo::Instance()->setSearchItem(1);
            counted("frame", [&] {
                play->drawRoad();
                rt.step();
            });
        } else {
            play->finishGame(journey == "clear");
        }
        frames(rt, 240);
    } else if (journey == "taclear") {
        play = openPlay(rt, GameMode::TIME_ATTACK, false);
        if (!play) return 1;
        frames(rt, 60);
        secondsPass();
        play->finishGame(true);
        frames(rt, 240);
    } else if (journey == "raceend") {
        play = openRace(rt);
        if (!play) return 1;
        frames(rt, 60);
        secondsPass();
        bridge_receiver::java2cpp(24);  // the host says won
        frames(rt, 240);
        game_flow::resetHooks();
    } else if (journey == "stages" || journey == "darkstages") {
        glide(rt, journey == "darkstages");
    } else if (journey == "popups") {
        popups(rt);
        game_flow::resetHooks();
    } else if (journey == "build-stage") {
        if (!openPlay(rt, GameMode::STAGE, true)) return 1;
    } else if (journey == "build-timeattack") {
        if (!openPlay(rt, GameMode::TIME_ATTACK, true)) return 1;
    } else if (journey == "build-dark") {
        if (!openPlay(rt, GameMode::DARK, true)) return 1;
    } else if (journey == "build-race") {
        if (!openRace(rt)) return 1;
        frames(rt, 78);
        game_flow::resetHooks();
    } else {
        return usage(argv[0]);
    }
    std::printf("%s frames=%d\n", journey.c_str(), g_frames);
    return 0;
}
