#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/AudioPlayer.h"

namespace desktop {

// The runner's --audio-log: passes every call on to the real player and notes
// it as a line "frame F sample S CALL", F the frames drawn before the call and
// S the output frames mixed before it (where the call takes effect). CALL is
// as RecordingAudioPlayer writes it ("playBgm sound/ogg/bgm.ogg loop",
// "effect sound/ogg/button.ogg", "stopBgm", "pauseEffects", ...). The lines
// are written to the file at close().
class AudioCallLog : public engine::AudioPlayer {
public:
    AudioCallLog(engine::AudioPlayer& player, std::function<uint64_t()> samplesMixed)
        : player_(player), samplesMixed_(std::move(samplesMixed)) {}

    void setFrame(uint64_t frame) { frame_ = frame; }
    // Writes the lines to `path`; false when it cannot.
    bool close(const std::string& path);

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return player_.isBackgroundMusicPlaying(); }
    unsigned playEffect(const std::string& path) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setBackgroundMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

private:
    void note(const std::string& call);
    engine::AudioPlayer& player_;
    std::function<uint64_t()> samplesMixed_;
    uint64_t frame_ = 0;
    std::string lines_;
};

}  // namespace desktop
