#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/platform/AudioPlayer.h"
#include "engine/platform/OggVorbis.h"

namespace engine {

// The audio player of every platform: one music track (Ogg Vorbis decoded as
// it plays, looped or once) and up to maxEffects() one-shot effects (decoded
// once on first use and kept), mixed into 16-bit stereo at whatever rate the
// output asks for.
//
// Threads: the AudioPlayer calls come from one thread (the engine thread);
// render() comes from the output's own thread. The two meet only in a short
// queue of commands under a mutex that neither side holds while it reads a
// file, decodes or frees a decoder: the engine thread reads and decodes files
// and opens music streams, the output thread decodes music as it plays it, and
// what the output thread is done with goes back to the engine thread to free.
// The commands of one engine frame take effect together at the start of the
// next buffer the output pulls.
//
// Pause: pauseBackgroundMusic() holds the music where it is (music asked for
// while paused waits at its start); pauseAllEffects() holds the effects that
// sound and refuses new ones until resumeAllEffects(). Starts, stops, pauses
// and volume changes fade over kRampSeconds so that nothing clicks; the mix
// goes through a soft limiter that never reaches full scale.
//
// A file that is missing or not Ogg Vorbis logs one line (once per file) and
// plays nothing; music that turns out damaged while playing stops, and the
// engine thread logs it on its next call.
class Mixer : public AudioPlayer {
public:
    Mixer();
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    unsigned playEffect(const std::string& path) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setBackgroundMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    // Output thread: mixes `frames` stereo frames (interleaved left, right) at `rate`.
    void render(int16_t* out, int frames, int rate);

    // Effects decoded and kept (engine thread).
    size_t cachedEffectCount() const { return clips_.size(); }
    // Effects sounding at the end of the last render (any thread).
    int playingEffectCount() const { return playingEffects_.load(std::memory_order_relaxed); }
    // Frames rendered so far (any thread).
    uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }

    static constexpr int maxEffects() { return 32; }
    static constexpr double kRampSeconds = 0.005;
    // The mix passes unchanged below this level (full scale 1) and is bent
    // smoothly towards full scale above it.
    static constexpr float kLimiterKnee = 0.75f;

    struct MusicTrack;
    struct EffectVoice;
    struct Command;

private:
    void send(Command&& command);
    void freeRetired();
    std::shared_ptr<const SoundClip> clipFor(const std::string& path);
    bool reportOnce(const std::string& path, const char* what, const std::string& why);
    void noticeMusicEnd();

    // Output-thread side.
    void applyCommands();
    void mixMusic(MusicTrack& track, float* mix, const float* volume, int frames, int rate);
    void mixEffect(EffectVoice& voice, float* mix, const float* volume, int frames, int rate);

    // Engine-thread side.
    std::unordered_map<std::string, std::shared_ptr<const SoundClip>> clips_;
    std::unordered_set<std::string> reported_;
    unsigned nextEffectId_ = 1;
    uint32_t musicId_ = 0;  // 0: no music asked for
    std::string musicPath_;
    bool musicPaused_ = false;
    bool effectsPaused_ = false;

    // Shared, under mutex_.
    std::mutex mutex_;
    std::vector<Command> pending_;
    std::vector<std::unique_ptr<MusicTrack>> toFree_;

    // Output-thread side.
    std::vector<Command> taken_;
    std::vector<std::unique_ptr<MusicTrack>> tracks_;  // the current one last; the others fade out
    std::vector<std::unique_ptr<MusicTrack>> retired_;
    std::vector<EffectVoice> voices_;
    std::vector<float> mix_;
    std::vector<float> gains_;  // per frame of a chunk: music, then effects
    bool renderMusicPaused_ = false;
    bool renderEffectsPaused_ = false;
    float musicVolume_ = 1, musicVolumeTarget_ = 1;
    float effectsVolume_ = 1, effectsVolumeTarget_ = 1;

    // Published by the output thread.
    std::atomic<uint32_t> musicEnded_{0};   // id of the music that ended or broke
    std::atomic<uint32_t> musicBroken_{0};  // id of the music whose data was damaged
    std::atomic<int> playingEffects_{0};
    std::atomic<uint64_t> framesRendered_{0};
    uint32_t brokenReported_ = 0;
};

}  // namespace engine
