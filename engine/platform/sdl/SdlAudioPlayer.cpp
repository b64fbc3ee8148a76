/*
 * Plays music and effects through SDL_mixer, whose device and channels are global to the process.
 * Both kinds of sound begin with a name that FileUtils resolves to a full path. Music keeps one
 * loaded track and replaces it when another path is asked for, while effects go through
 * chunkFor(), which decodes a file once and keeps the result until the player is destroyed.
 */
#include "engine/platform/sdl/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

std::unique_ptr<SdlAudioPlayer> SdlAudioPlayer::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s)", SDL_GetError());
        return nullptr;
    }
    int formats = Mix_Init(MIX_INIT_OGG);
    // Missing Ogg support is logged but does not stop the player from opening; other formats can
    // still play.
    if ((formats & MIX_INIT_OGG) == 0) log("audio: Ogg Vorbis support missing (%s)", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the audio device (%s)", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(initialChannels());
    log("audio: %s", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "device open");
    return std::unique_ptr<SdlAudioPlayer>(new SdlAudioPlayer());
}

SdlAudioPlayer::~SdlAudioPlayer() {
    // Playback stops before the music and chunks are freed, and they are freed before the mixer
    // closes. musicData_ outlives music_ because members are destroyed after this body.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (music_) Mix_FreeMusic(music_);
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // The current track stops even when the new one turns out to be missing or unloadable.
    Mix_HaltMusic();
    if (full.empty()) {
        log("audio: music not found: %s", path.c_str());
        return;
    }
    // Asking for the loaded track again skips the file read and starts it from the beginning.
    if (!music_ || full != musicPath_) {
        // The old track has to be freed before musicData_ is cleared, since it still reads from
        // that buffer.
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        // Read through FileUtils (a folder or the app's package); the mixer
        // streams from this buffer while the music is loaded.
        musicData_.clear();
        if (FileUtils::getInstance()->getDataFromFile(full, musicData_) && !musicData_.empty())
            music_ =
                Mix_LoadMUS_RW(SDL_RWFromConstMem(musicData_.data(), static_cast<int>(musicData_.size())), 1);
        musicPath_ = music_ ? full : std::string();
        if (!music_) {
            log("audio: cannot load music %s (%s)", path.c_str(), Mix_GetError());
            return;
        }
    }
    // SDL_mixer takes -1 as repeat without end and 1 as play once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        log("audio: cannot play music %s (%s)", path.c_str(), Mix_GetError());
}

void SdlAudioPlayer::stopBackgroundMusic() {
    Mix_HaltMusic();
}
void SdlAudioPlayer::pauseBackgroundMusic() {
    Mix_PauseMusic();
}
void SdlAudioPlayer::resumeBackgroundMusic() {
    Mix_ResumeMusic();
}
bool SdlAudioPlayer::isBackgroundMusicPlaying() const {
    // Mix_PlayingMusic() stays nonzero while music is paused, so the pause state is checked as
    // well.
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

int SdlAudioPlayer::channelCount() const {
    // An argument of -1 reports the count without changing it.
    return Mix_AllocateChannels(-1);
}

Mix_Chunk* SdlAudioPlayer::chunkFor(const std::string& fullPath) {
    auto it = chunks_.find(fullPath);
    if (it != chunks_.end()) return it->second;
    std::vector<uint8_t> data;
    Mix_Chunk* chunk = nullptr;
    // An effect is decoded completely into its chunk, so this local buffer may go when the
    // function returns, unlike the music's.
    if (FileUtils::getInstance()->getDataFromFile(fullPath, data) && !data.empty())
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
    if (!chunk) {
        log("audio: cannot load effect %s (%s)", fullPath.c_str(), Mix_GetError());
        return nullptr;  // not cached: a file that appears later can still be played
    }
    chunks_.emplace(fullPath, chunk);
    return chunk;
}

unsigned SdlAudioPlayer::playEffect(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("audio: effect not found: %s", path.c_str());
        return 0;
    }
    Mix_Chunk* chunk = chunkFor(full);
    if (!chunk) return 0;
    // Channel -1 picks the first free one, and the 0 means no repeats.
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        // Every channel busy: add channels so that effects keep overlapping.
        int count = channelCount();
        if (count < maxChannels()) {
            // Doubling takes the count from 16 to 32 to 64, where maxChannels() stops it. Playing
            // is then tried once more.
            Mix_AllocateChannels(std::min(count * 2, maxChannels()));
            channel = Mix_PlayChannel(-1, chunk, 0);
        }
    }
    if (channel < 0) {
        log("audio: no free channel for %s", path.c_str());
        return 0;
    }
    // The id is a running number, not a channel. Zero is the failure result, so the counter skips
    // it when it wraps.
    unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    return id;
}

void SdlAudioPlayer::stopAllEffects() {
    Mix_HaltChannel(-1);
}
void SdlAudioPlayer::pauseAllEffects() {
    Mix_Pause(-1);
}
void SdlAudioPlayer::resumeAllEffects() {
    Mix_Resume(-1);
}

}  // namespace engine
