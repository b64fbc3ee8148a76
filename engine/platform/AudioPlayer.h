#pragma once

#include <string>
#include <vector>

namespace engine {

// The audio player: one looped (or not) music track and overlapping one-shot
// effects. Paths are resource names ("sound/ogg/bgm_main.ogg").
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    // Returns an effect id (> 0), or 0 when nothing could be played.
    virtual unsigned playEffect(const std::string& path) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // Volumes from 0 (silent) to 1 (as the file is); players without volume ignore them.
    virtual void setBackgroundMusicVolume(float /*volume*/) {}
    virtual void setEffectsVolume(float /*volume*/) {}
};

// The player in use. Until one is set, a SilentAudioPlayer.
AudioPlayer& audio();
// Replaces the player; nullptr restores the silent one. Not owned.
void setAudioPlayer(AudioPlayer* player);

// Plays nothing; logs what it would play (used when there is no audio device).
class SilentAudioPlayer : public AudioPlayer {
public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return playing_ && !paused_; }
    unsigned playEffect(const std::string& path) override;
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setVerbose(bool v) { verbose_ = v; }

private:
    bool playing_ = false;
    bool paused_ = false;
    bool verbose_ = true;
    unsigned nextId_ = 1;
};

// Records every call as a line ("playBgm sound/ogg/x.ogg loop", "stopBgm",
// "effect sound/ogg/y.ogg", "pauseBgm", "resumeBgm", "stopEffects",
// "pauseEffects", "resumeEffects"). Used by tests.
class RecordingAudioPlayer : public AudioPlayer {
public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return !music_.empty() && !paused_; }
    unsigned playEffect(const std::string& path) override;
    void stopAllEffects() override { calls.push_back("stopEffects"); }
    void pauseAllEffects() override { calls.push_back("pauseEffects"); }
    void resumeAllEffects() override { calls.push_back("resumeEffects"); }

    const std::string& currentMusic() const { return music_; }
    std::vector<std::string> calls;

private:
    std::string music_;
    bool paused_ = false;
    unsigned nextId_ = 1;
};

}  // namespace engine
