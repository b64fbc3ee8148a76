/*
 * Puts a text log in front of an audio player: a logged call first hands its line to note(), then
 * goes on to player_ with the same arguments. That order stamps the line with the frame and sample
 * count from before the call. The lines gather in memory in lines_ and reach the disk only through
 * close().
 */
#include "AudioCallLog.h"

#include <cstdio>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace desktop {

void AudioCallLog::note(const std::string& call) {
    lines_ +=
        "frame " + std::to_string(frame_) + " sample " + std::to_string(samplesMixed_()) + " " + call + "\n";
}

bool AudioCallLog::close(const std::string& path) {
    // lines_ is not emptied, so a second close() writes the whole log again.
    if (engine::writeFileAtomic(path, lines_)) return true;
    engine::log("runner: cannot write the audio log %s", path.c_str());
    return false;
}

void AudioCallLog::playBackgroundMusic(const std::string& path, bool loop) {
    note("playBgm " + path + (loop ? " loop" : ""));
    player_.playBackgroundMusic(path, loop);
}
void AudioCallLog::stopBackgroundMusic() {
    note("stopBgm");
    player_.stopBackgroundMusic();
}
void AudioCallLog::pauseBackgroundMusic() {
    note("pauseBgm");
    player_.pauseBackgroundMusic();
}
void AudioCallLog::resumeBackgroundMusic() {
    note("resumeBgm");
    player_.resumeBackgroundMusic();
}
unsigned AudioCallLog::playEffect(const std::string& path) {
    note("effect " + path);
    return player_.playEffect(path);
}
void AudioCallLog::stopAllEffects() {
    note("stopEffects");
    player_.stopAllEffects();
}
void AudioCallLog::pauseAllEffects() {
    note("pauseEffects");
    player_.pauseAllEffects();
}
void AudioCallLog::resumeAllEffects() {
    note("resumeEffects");
    player_.resumeAllEffects();
}
void AudioCallLog::setBackgroundMusicVolume(float volume) {
    char v[32];
    // Three fixed decimals, so 0.5 is noted as 0.500; the player gets the unrounded value.
    std::snprintf(v, sizeof v, "%.3f", double(volume));
    note(std::string("musicVolume ") + v);
    player_.setBackgroundMusicVolume(volume);
}
void AudioCallLog::setEffectsVolume(float volume) {
    char v[32];
    std::snprintf(v, sizeof v, "%.3f", double(volume));
    note(std::string("effectsVolume ") + v);
    player_.setEffectsVolume(volume);
}

}  // namespace desktop
