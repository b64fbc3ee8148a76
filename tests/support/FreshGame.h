#pragma once

// Header only: the suites that include it link the game, test_support does not.

#include "GameSettings.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/UserDefault.h"
#include "online/CRecInfo.h"
#include "online/DownloadClient.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/SoundManager.h"
#include "shell/StringUtil.h"

namespace testing_support {

// Every game singleton and module global as a new start finds it, in one
// place, so that no test sees what an earlier one left:
// - the engine thread queue is empty and the key-value store is read again;
// - the play state (GameManager) and the player record (PlayerInfo) hold their
//   initial values (nothing is loaded);
// - the sound switch is the record's own (SoundManager), the text table is
//   empty (StringUtil), every scene-flow hook is its placeholder (GameFlow);
// - the update client (CRecInfo) is closed and points at the build settings;
// - the cross-promotion download client is closed, its records freed, its
//   server and time-out the build settings'.
// JNIManager keeps no state; the host it talks to belongs to the test (a
// RecordingHost installs itself for its lifetime).
//
// Call FreshGame::reset() in a fixture's SetUp and TearDown, or keep a
// FreshGame for the length of a test: it resets when made and when destroyed.
class FreshGame {
public:
    FreshGame() { reset(); }
    ~FreshGame() { reset(); }
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;

    static void reset() {
        More_CloseDLSvr();
        More_SetDLServer(nullptr, settings::kDownloadPort);
        More_SetDLTimeout(0);  // back to the default
        CRecInfo::CloseInstance();
        CRecInfo::resetServiceAddress();
        engine::clearPostedTasks();
        engine::UserDefault::destroyInstance();
        GameManager::Instance()->resetToInitialValues();
        PlayerInfo::Instance()->resetToInitialValues();
        SoundManager::Instance()->setSoundSwitch(nullptr);
        StringUtil::instance()->clear();
        game_flow::resetHooks();
    }
};

}  // namespace testing_support
