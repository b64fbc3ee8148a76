/*
 * Runs either stage list on the test runtime and gives tests ways to look at it and tap it. A test
 * first sets the player's record, then opens a list, which stores the scene and its first child;
 * the stage queries, taps and settling then work through that stored pointer without a null check,
 * so open has to come first. Log lines and scene changes are collected in the fixture itself
 * through lambdas that capture it.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "menus/StageListCore.h"
#include "menus/StageScene_dark.h"
#include "menus/StageScene_myscroll.h"
#include "records/GameManager.h"
#include "records/JNIType.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "tests/support/FreshGame.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestRuntime.h"

// A fresh play state and record, the recording host, a captured log and
// counters behind the scene-flow hooks; opens either stage list.
class StageListTest : public ::testing::Test {
public:
    void SetUp() override {
        testing_support::FreshGame::reset();
        gm->setLanguage("en");
        game_flow::setGoToMainMenu([this] { ++mainMenus; });
        game_flow::setOpenPlayScene([this] { ++playScenes; });
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        scene.reset();
        rt.director().reset();
        testing_support::FreshGame::reset();
        // The sink writes into this fixture's logLines, so it has to be gone before the fixture is
        // destroyed.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }

    // Opens the numbered list (dark = false) or the dark-mode list.
    StageListCore* open(bool dark = false) {
        gm->setGameMode(dark ? GameMode::DARK : GameMode::STAGE);
        scene = dark ? StageScene_dark::createScene() : StageScene_myscroll::createScene();
        EXPECT_TRUE(scene);
        if (!scene) return nullptr;
        rt.run(scene.get());
        // The cast is unchecked: it relies on the first child of both scenes being a
        // StageListCore.
        list = static_cast<StageListCore*>(scene->getChildren().front().get());
        return list;
    }
    // The two modes keep separate clear levels. The level is written before open so that it is in
    // place when the list is built.
    StageListCore* openAtClearLevel(int clearLevel, bool dark = false) {
        if (dark)
            pi->setClearLevelDarkMode(clearLevel);
        else
            pi->setClearLevel(clearLevel);
        return open(dark);
    }

    int logCount(const std::string& line) const {
        return int(std::count(logLines.begin(), logLines.end(), line));
    }
    // Matches the start of a line, where logCount needs the whole line to be equal.
    bool logged(const std::string& prefix) const {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // The slash and the extension pin the whole file name: "tap" matches "x/tap.ogg" but not
    // "x/doubletap.ogg".
    bool played(const std::string& stem) {
        for (const auto& c : rt.audio().calls)
            if (c.find("/" + stem + ".ogg") != std::string::npos) return true;
        return false;
    }

    // The shown button of `stage`, or null when the window does not show it.
    StageListItem* shown(int stage) const {
        StageListItem* item = list->slotOfStage(stage);
        return item && item->button->isVisible() && item->stage() == stage ? item : nullptr;
    }
    // A stage that is not shown yields -1e9, far below any place on the screen.
    float yOf(int stage) const {
        StageListItem* item = shown(stage);
        return item ? list->onScreen(item->button).y : -1e9f;
    }
    void tapStage(int stage) {
        // Asks only for a slot, not for a visible button as shown does. The assertion ends this
        // helper, not the calling test.
        StageListItem* item = list->slotOfStage(stage);
        ASSERT_NE(item, nullptr) << "stage " << stage << " is outside the window";
        rt.tapNode(item->button);
    }
    // Lets a glide and any reset come to rest.
    void settle() {
        // The 600 frame limit keeps a list that never rests from hanging the test; reaching it is
        // not reported as a failure.
        for (int i = 0; i < 600 && (list->getVelocity() != 0 || list->isGlidingBack()); ++i) rt.step();
        rt.step();
    }

    testing_support::TestRuntime rt;
    testing_support::RecordingHost host;
    engine::RefPtr<engine::Scene> scene;
    // Points into scene without owning it, and is null until open succeeds.
    StageListCore* list = nullptr;
    std::vector<std::string> logLines;
    int mainMenus = 0;
    int playScenes = 0;
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
};
