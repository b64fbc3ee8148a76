// The Ogg Vorbis decoder on damaged files, decoded whole (effects) and as a
// looped stream (music), and the mixer playing them: whatever the bytes, the
// decoder gives well-formed frames or refuses, and the mixer mixes on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/OggVorbis.h"

namespace {

void checkFrames(const float* f, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!(f[i] >= -1.0f && f[i] <= 1.0f)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SoundClip clip;
    std::string error;
    if (engine::decodeOggVorbis(data, size, clip, error)) {
        if (clip.channels < 1 || clip.channels > 2 || clip.rate < 8000 || clip.rate > 192000 ||
            clip.samples.size() % size_t(clip.channels) != 0 ||
            clip.frames() > size_t(engine::kMaxClipSeconds * clip.rate))
            __builtin_trap();
        checkFrames(clip.samples.data(), clip.samples.size());
    } else if (!clip.samples.empty() || error.empty()) {
        __builtin_trap();
    }

    auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
    if (auto stream = engine::OggVorbisStream::open(bytes, error)) {
        if (stream->channels() < 1 || stream->channels() > 2) __builtin_trap();
        std::vector<float> buf(2048);
        long total = 0;
        // Three rounds, as a loop plays it; at most a few seconds of sound.
        for (int round = 0; round < 3 && total < 1 << 18; ++round) {
            long n;
            while ((n = stream->read(buf.data(), 1024)) > 0 && total < 1 << 18) {
                checkFrames(buf.data(), size_t(n) * size_t(stream->channels()));
                total += n;
            }
            if (n < 0 || !stream->rewind()) break;
        }
    }

    // The mixer with the file as music and as an effect.
    fuzz_support::writeFile("fuzz.ogg", data, size);
    const std::string path = fuzz_support::writableDir() + "fuzz.ogg";
    engine::Mixer mixer;
    mixer.playBackgroundMusic(path, true);
    mixer.playEffect(path);
    std::vector<int16_t> out(2 * 4096);
    mixer.render(out.data(), 4096, 44100);
    mixer.stopBackgroundMusic();
    mixer.render(out.data(), 512, 44100);
    return 0;
}
