#pragma once

#include <cstdint>
#include <memory>

#include "engine/platform/AudioOutput.h"

namespace engine {

// The desktop output on SDL's audio device: 16-bit stereo at the device's
// rate (44100 Hz asked for), pulled from the mixer on SDL's audio thread.
class SdlAudioOutput : public AudioOutput {
public:
    // Opens the default device (SDL_AUDIODRIVER chooses the driver) and starts
    // it. Null, with a log line, when there is none.
    static std::unique_ptr<SdlAudioOutput> open(Mixer& mixer);
    ~SdlAudioOutput() override;

    int sampleRate() const override { return rate_; }
    int bufferFrames() const { return bufferFrames_; }

private:
    explicit SdlAudioOutput(Mixer& mixer) : AudioOutput(mixer) {}
    static void callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    int rate_ = 0;
    int bufferFrames_ = 0;
};

}  // namespace engine
