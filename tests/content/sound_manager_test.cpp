/*
 * Checks what the sound manager asks of the audio player, by giving it a player that records its
 * calls as strings. The fixture installs that player and a sound switch; a test then plays music
 * or effects by number and compares the recorded calls in order. The manager is one shared
 * instance that remembers the last music number from test to test, so a test plays music before it
 * reads that number. The last test removes the switch and lets the player record decide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/AudioPlayer.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "records/PlayerInfo.h"
#include "shell/SoundManager.h"
#include "tests/support/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setAudioPlayer(&player);
        // The switch reads soundOn each time it is asked, so a test can flip the flag halfway
        // without installing it again.
        SoundManager::Instance()->setSoundSwitch([this] { return soundOn; });
    }
    // The player and the switch belong to the fixture, which gtest destroys after each test, while
    // the manager lives on; both must be unhooked here or they would dangle.
    void TearDown() override {
        SoundManager::Instance()->setSoundSwitch(nullptr);
        engine::setAudioPlayer(nullptr);
    }
    engine::RecordingAudioPlayer player;
    bool soundOn = true;
};

struct StemCase {
    int value;
    const char* path;
};

TEST_F(SoundManagerTest, EveryMusicHasItsFile) {
    const StemCase cases[] = {
        {BGM_LIST::TITLE, "sound/ogg/title.ogg"},
        {BGM_LIST::BGM, "sound/ogg/bgm.ogg"},
        {BGM_LIST::SINGLE_STAGE, "sound/ogg/single_stage.ogg"},
        {BGM_LIST::DARK_BGM, "sound/ogg/dark_bgm.ogg"},
        {BGM_LIST::DARK_STAGE_BGM, "sound/ogg/dark_stage_bgm.ogg"},
    };
    for (const StemCase& c : cases) {
        // Emptied for each case, so the exact comparison below covers the calls of one playBgm
        // alone.
        player.calls.clear();
        SoundManager::Instance()->playBgm(c.value);
        EXPECT_EQ(player.calls, (Calls{"stopBgm", std::string("playBgm ") + c.path + " loop"})) << c.value;
        EXPECT_EQ(SoundManager::Instance()->getBgmType(), c.value);
    }
}

TEST_F(SoundManagerTest, EveryEffectHasItsFile) {
    const StemCase cases[] = {
        {SOUND_LIST::CURSOR_MOVE, "sound/ogg/cursor_move.ogg"},
        {SOUND_LIST::INGAME_TIME_ALARM, "sound/ogg/ingame_time_alarm.ogg"},
        {SOUND_LIST::STAGE_STAR, "sound/ogg/stage_star.ogg"},
        {SOUND_LIST::USED_ITEM, "sound/ogg/used_item.ogg"},
        {SOUND_LIST::HINT_ITEM_OUT, "sound/ogg/hint_item_out.ogg"},
        {SOUND_LIST::WARNING_POPUP, "sound/ogg/warning_popup.ogg"},
        {SOUND_LIST::INTRO_MULTI, "sound/ogg/intro_multi.ogg"},
        {SOUND_LIST::WIN_AND_CLEAR, "sound/ogg/win_and_clear.ogg"},
        {SOUND_LIST::BUTTON, "sound/ogg/button.ogg"},
        {SOUND_LIST::HINT_CHECK, "sound/ogg/hint_check.ogg"},
        {SOUND_LIST::DARK_LIGHT_ITEM, "sound/ogg/dark_light_item.ogg"},
        {SOUND_LIST::DARK_FRESH_ITEM, "sound/ogg/dark_fresh_item.ogg"},
    };
    for (const StemCase& c : cases) {
        player.calls.clear();
        SoundManager::Instance()->playSound(c.value);
        EXPECT_EQ(player.calls, (Calls{std::string("effect ") + c.path})) << c.value;
    }
}

TEST_F(SoundManagerTest, PlayBgmStopsFirstEvenForTheSameMusic) {
    SoundManager::Instance()->playBgm(BGM_LIST::BGM);
    SoundManager::Instance()->playBgm(BGM_LIST::BGM);
    EXPECT_EQ(player.calls, (Calls{"stopBgm", "playBgm sound/ogg/bgm.ogg loop", "stopBgm",
                                   "playBgm sound/ogg/bgm.ogg loop"}));
}

TEST_F(SoundManagerTest, SoundOffPlaysNothingButRemembersTheMusic) {
    soundOn = false;
    SoundManager::Instance()->playBgm(BGM_LIST::DARK_BGM);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    // The stop goes out even with the sound off, so music already running falls silent; the button
    // effect leaves no entry at all.
    EXPECT_EQ(player.calls, (Calls{"stopBgm"}));
    EXPECT_EQ(SoundManager::Instance()->getBgmType(), BGM_LIST::DARK_BGM);

    // Switching back on: the caller restarts the remembered music.
    soundOn = true;
    player.calls.clear();
    SoundManager::Instance()->playBgm(SoundManager::Instance()->getBgmType());
    EXPECT_EQ(player.currentMusic(), "sound/ogg/dark_bgm.ogg");
}

TEST_F(SoundManagerTest, StopAllSoundStopsMusicAndEffects) {
    SoundManager::Instance()->playBgm(BGM_LIST::TITLE);
    // Drops the two calls that started the title music, leaving only those of stopAllSound.
    player.calls.clear();
    SoundManager::Instance()->stopAllSound();
    EXPECT_EQ(player.calls, (Calls{"stopBgm", "stopEffects"}));
    EXPECT_EQ(player.currentMusic(), "");
}

// An unknown music number still stops the running music, hence two stops, and is remembered like a
// valid one: getBgmType gives -1 afterwards. An unknown effect makes no call.
TEST_F(SoundManagerTest, ValuesOutsideTheTablesPlayNothing) {
    SoundManager::Instance()->playBgm(7);
    SoundManager::Instance()->playBgm(-1);
    SoundManager::Instance()->playSound(12);
    EXPECT_EQ(player.calls, (Calls{"stopBgm", "stopBgm"}));
    EXPECT_EQ(SoundManager::Instance()->getBgmType(), -1);
    EXPECT_EQ(SoundManager::bgmPath(5), "");
}

TEST_F(SoundManagerTest, WithoutASwitchThePlayerRecordDecides) {
    testing_support::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // Dropped after the path has changed, so that settings used from here on belong to the
    // temporary folder.
    engine::UserDefault::destroyInstance();
    PlayerInfo::Instance()->resetToInitialValues();
    SoundManager::Instance()->setSoundSwitch(nullptr);

    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);  // fresh record: sound on
    PlayerInfo::Instance()->setSound(false);
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    SoundManager::Instance()->playBgm(BGM_LIST::TITLE);
    EXPECT_EQ(player.calls, (Calls{"effect sound/ogg/button.ogg", "stopBgm"}));

    // The record outlives this test, so the sound it turned off must be reset for the tests that
    // follow.
    PlayerInfo::Instance()->resetToInitialValues();
    engine::UserDefault::destroyInstance();
}

}  // namespace
