/*
 * Connects SDL's audio device to the mixer. open() starts the audio subsystem, opens the device
 * with the new object as its user data, stores the settings SDL granted and only then unpauses.
 * From there SDL's audio thread calls callback(), which passes each buffer to pull() with the
 * stored rate.
 */
#include "engine/platform/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include "engine/platform/Log.h"

namespace engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s)", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(mixer));
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int bytes) { callback(self, stream, bytes); };
    // SDL keeps this raw pointer, so the object has to outlive the open device.
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // The mixer follows the device's rate; format and layout stay ours.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        log("audio: cannot open the audio device (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->device_ = device;
    out->rate_ = have.freq;
    out->bufferFrames_ = have.samples;
    log("audio: %s at %d Hz, %d frames a buffer",
        SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "device", have.freq, int(have.samples));
    // SDL opens devices paused. Starting last ensures that rate_ is set before the first callback
    // reads it.
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    SDL_CloseAudioDevice(device_);  // waits for a callback that is running
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    // A frame is two 16-bit samples, 4 bytes, so a buffer of 4096 bytes asks for 1024 frames.
    out->pull(reinterpret_cast<int16_t*>(stream), bytes / 4, out->rate_);
}

}  // namespace engine
