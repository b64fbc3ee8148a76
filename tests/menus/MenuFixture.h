#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "menus/Mainmenu.h"
#include "online/CRecInfo.h"
#include "online/DownloadClient.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/StringUtil.h"
#include "tests/support/FreshGame.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestRuntime.h"

// The menus as the launch wires them: a fresh play state and record (today's
// attendance already taken, so the gift does not open unless a test asks),
// the recording host, the English texts, the real scene-flow hooks (main
// menu, new play, race start), no update published, no downloaded list, and
// a captured log.
class MenuTest : public ::testing::Test {
public:
    void SetUp() override {
        testing_support::FreshGame::reset();
        pi->attendance(engine::clock().today().yearDay);
        gm->setLanguage("en");
        StringUtil::instance()->loadTxt("en");
        installPlaySceneFlow();
        Mainmenu::installFlow();
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        host.clear();
    }
    void TearDown() override {
        rt.director().reset();
        testing_support::FreshGame::reset();
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }

    // The first layer of the running scene as a T (null when it is another kind).
    template <class T>
    T* screen() const {
        engine::Scene* s = rt.scene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren()[0].get());
    }
    // The first child of `parent` that is a T.
    template <class T>
    static T* childOf(engine::Node* parent) {
        for (const auto& c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    // Where a node's anchor lands on the screen.
    static engine::Vec2 onScreen(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    // Taps the middle of a node's box on the screen.
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        rt.tapNode(node);
    }
    // The menu item showing `image` (null when none).
    engine::MenuItem* button(const std::string& image, engine::Node* root = nullptr) const {
        engine::Node* picture = rt.findByImage(image, root);
        return picture ? dynamic_cast<engine::MenuItem*>(picture->getParent()) : nullptr;
    }
    int logCount(const std::string& line) const {
        return int(std::count(logLines.begin(), logLines.end(), line));
    }
    bool played(const std::string& stem) {
        for (const auto& c : rt.audio().calls)
            if (c.find("/" + stem + ".ogg") != std::string::npos) return true;
        return false;
    }
    // Seconds of a local date and time.
    static std::time_t localTime(int year, int yearDay, int hour = 12) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = 0;
        t.tm_mday = 1 + yearDay;
        t.tm_hour = hour;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    // Publishes an answer of the update service with this game document.
    void publishUpdate(const std::string& dataJson);

    testing_support::TestRuntime rt;
    testing_support::RecordingHost host;
    std::vector<std::string> logLines;
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
};

// The menus with the main menu on the screen.
class MainmenuScreenTest : public MenuTest {
protected:
    // Shows the main menu and runs its first frame.
    Mainmenu* open() {
        Mainmenu::show();
        rt.step();
        Mainmenu* m = screen<Mainmenu>();
        EXPECT_NE(m, nullptr);
        return m;
    }
    // The main menu's button with `tag` (null when none shows).
    engine::MenuItemSprite* item(int tag) {
        Mainmenu* m = screen<Mainmenu>();
        return m ? dynamic_cast<engine::MenuItemSprite*>(m->getMenu()->getChildByTag(tag)) : nullptr;
    }
};
