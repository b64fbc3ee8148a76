#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/StringUtil.h"
#include "tests/support/FreshGame.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestRuntime.h"

// A plain scene with a fresh play state and record, the recording host, the
// English text table, a captured log, and counters behind the scene-flow
// hooks (main menu, new play scene).
class OverlayTest : public ::testing::Test {
public:
    void SetUp() override {
        testing_support::FreshGame::reset();
        gm->setLanguage("en");
        StringUtil::instance()->loadTxt("en");
        game_flow::setGoToMainMenu([this] { ++mainMenus; });
        game_flow::setOpenPlayScene([this] { ++playScenes; });
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        scene = engine::Scene::create();
        rt.run(scene.get());
    }
    void TearDown() override {
        scene.reset();
        rt.director().reset();
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        testing_support::FreshGame::reset();
    }

    // Adds `layer` to the test scene as the play scene would.
    template <class L>
    L* show(engine::RefPtr<L> layer, int zOrder, int tag) {
        EXPECT_TRUE(layer);
        if (!layer) return nullptr;
        scene->addChild(layer.get(), zOrder, tag);
        return layer.get();
    }

    int logCount(const std::string& line) const {
        return int(std::count(logLines.begin(), logLines.end(), line));
    }
    // Where a node's anchor lands on the screen.
    static engine::Vec2 onScreen(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    // The menu item showing `image` (null when none).
    engine::MenuItem* button(const std::string& image, engine::Node* root = nullptr) const {
        engine::Node* picture = rt.findByImage(image, root);
        return picture ? dynamic_cast<engine::MenuItem*>(picture->getParent()) : nullptr;
    }
    void tapAt(engine::Vec2 p) { rt.tap(p.x, p.y); }
    // Effects and music calls of the audio player with this file stem.
    bool played(const std::string& stem) {
        for (const auto& c : rt.audio().calls)
            if (c.find("/" + stem + ".ogg") != std::string::npos) return true;
        return false;
    }

    testing_support::TestRuntime rt;
    testing_support::RecordingHost host;
    engine::RefPtr<engine::Scene> scene;
    std::vector<std::string> logLines;
    int mainMenus = 0;
    int playScenes = 0;
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
};
