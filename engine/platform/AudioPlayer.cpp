/*
 * Keeps the game's one current audio player behind a global pointer: audio() hands it out, and
 * setAudioPlayer() swaps it or falls back to the silent one. The silent player tracks playing and
 * paused as flags, while the recording one appends a text line per call. Neither makes a sound,
 * yet both answer isBackgroundMusicPlaying() from their state.
 */
#include "engine/platform/AudioPlayer.h"

#include "engine/platform/Log.h"

namespace engine {
namespace {
SilentAudioPlayer g_silent;
AudioPlayer* g_player = &g_silent;
}  // namespace

AudioPlayer& audio() {
    return *g_player;
}
void setAudioPlayer(AudioPlayer* player) {
    g_player = player ? player : &g_silent;
}

void SilentAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    playing_ = true;
    // A new track clears an earlier pause, else it would be reported as not playing.
    paused_ = false;
    if (verbose_) log("audio (silent): music %s%s", path.c_str(), loop ? " (loop)" : "");
}
void SilentAudioPlayer::stopBackgroundMusic() {
    playing_ = false;
}
void SilentAudioPlayer::pauseBackgroundMusic() {
    paused_ = true;
}
void SilentAudioPlayer::resumeBackgroundMusic() {
    paused_ = false;
}
unsigned SilentAudioPlayer::playEffect(const std::string& path) {
    if (verbose_) log("audio (silent): effect %s", path.c_str());
    return nextId_++;
}

void RecordingAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    music_ = path;
    paused_ = false;
    calls.push_back("playBgm " + path + (loop ? " loop" : ""));
}
void RecordingAudioPlayer::stopBackgroundMusic() {
    // An empty name is what marks "no music" for isBackgroundMusicPlaying().
    music_.clear();
    calls.push_back("stopBgm");
}
void RecordingAudioPlayer::pauseBackgroundMusic() {
    paused_ = true;
    calls.push_back("pauseBgm");
}
void RecordingAudioPlayer::resumeBackgroundMusic() {
    paused_ = false;
    calls.push_back("resumeBgm");
}
unsigned RecordingAudioPlayer::playEffect(const std::string& path) {
    calls.push_back("effect " + path);
    return nextId_++;
}

}  // namespace engine
