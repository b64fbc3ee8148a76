/*
 * Resolves numeric music and effect values to stems through two tables, builds file paths from
 * them and hands the paths to the engine's audio player. Starting a sound asks the sound switch
 * first and looks up the path second; an empty path ends the request silently. The single shared
 * instance carries the last requested music and the optional switch.
 */
#include "shell/SoundManager.h"

#include <cstdio>

#include "engine/platform/AudioPlayer.h"
#include "records/PlayerInfo.h"

namespace {

// The audio format folder and extension of this build.
constexpr const char* kAudioFolder = "ogg";
constexpr const char* kAudioExtension = ".ogg";

// Indexed by BGM_LIST::data, so the order must match that enum: 3 gives "dark_bgm" and thus
// "sound/ogg/dark_bgm.ogg".
constexpr const char* kBgmStems[] = {
    "title", "bgm", "single_stage", "dark_bgm", "dark_stage_bgm",
};

constexpr const char* kSoundStems[] = {
    "cursor_move", "ingame_time_alarm", "stage_star", "used_item",  "hint_item_out",   "warning_popup",
    "intro_multi", "win_and_clear",     "button",     "hint_check", "dark_light_item", "dark_fresh_item",
};

template <size_t N>
const char* stemOf(const char* const (&table)[N], int value) {
    if (value < 0 || static_cast<size_t>(value) >= N) return "";
    return table[value];
}

std::string pathOf(const char* stem) {
    // Without this an unknown value would become "sound/ogg/.ogg" and pass the callers' empty-path
    // test.
    if (stem[0] == '\0') return std::string();
    char path[128];
    std::snprintf(path, sizeof path, "sound/%s/%s%s", kAudioFolder, stem, kAudioExtension);
    return path;
}

}  // namespace

SoundManager* SoundManager::Instance() {
    // Never deleted, so it stays usable until the process ends.
    static SoundManager* instance = new SoundManager();
    return instance;
}

const char* SoundManager::bgmStem(int music) {
    return stemOf(kBgmStems, music);
}
const char* SoundManager::soundStem(int effect) {
    return stemOf(kSoundStems, effect);
}
std::string SoundManager::bgmPath(int music) {
    return pathOf(bgmStem(music));
}
std::string SoundManager::soundPath(int effect) {
    return pathOf(soundStem(effect));
}

void SoundManager::setSoundSwitch(SoundSwitch soundSwitch) {
    soundSwitch_ = std::move(soundSwitch);
}

bool SoundManager::isSoundOn() const {
    return soundSwitch_ ? soundSwitch_() : PlayerInfo::Instance()->isSound();
}

void SoundManager::playBgm(int music) {
    engine::AudioPlayer& player = engine::audio();
    player.stopBackgroundMusic();
    // Stored before the switch is asked, so getBgmType() also reports music requested while sound
    // is off.
    bgmType_ = music;
    if (!isSoundOn()) return;
    const std::string path = bgmPath(music);
    // A value outside the table has no file: the music just stays stopped.
    if (!path.empty()) player.playBackgroundMusic(path, true);
}

void SoundManager::playSound(int effect) {
    if (!isSoundOn()) return;
    const std::string path = soundPath(effect);
    if (!path.empty()) engine::audio().playEffect(path);
}

void SoundManager::stopAllSound() {
    engine::AudioPlayer& player = engine::audio();
    player.stopBackgroundMusic();
    player.stopAllEffects();
}
