#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/AudioPlayer.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// The desktop audio player on SDL2_mixer: one music track (looped or once) and
// one-shot effects that overlap on their own mixer channels (the channel count
// grows when every channel is busy, up to maxChannels()). Resource names are
// resolved through FileUtils; decoded effects are cached by full path, the
// music file is kept while it is the current one. Use from the engine thread.
class SdlAudioPlayer : public AudioPlayer {
public:
    // Opens the default audio device (SDL_AUDIODRIVER chooses the driver).
    // Null, with a log line, when there is no device.
    static std::unique_ptr<SdlAudioPlayer> open();
    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    unsigned playEffect(const std::string& path) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    size_t cachedEffectCount() const { return chunks_.size(); }
    int channelCount() const;
    static constexpr int initialChannels() { return 16; }
    static constexpr int maxChannels() { return 64; }

private:
    SdlAudioPlayer() = default;
    Mix_Chunk* chunkFor(const std::string& fullPath);

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::vector<uint8_t> musicData_;  // the file music_ plays from
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    unsigned nextEffectId_ = 1;
};

}  // namespace engine
