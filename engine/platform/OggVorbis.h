#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved float frames (one or two channels) at `rate`.
struct SoundClip {
    int rate = 0;
    int channels = 0;  // 1 or 2; files with more channels keep their first two
    std::vector<float> samples;
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Longest clip decodeOggVorbis accepts (effects are short; a longer file is
// refused rather than decoded into memory whole).
constexpr double kMaxClipSeconds = 30.0;

// Decodes a whole Ogg Vorbis file from memory. False, with a short reason in
// `error`, for anything that is not a well-formed Ogg Vorbis stream from start
// to end (bad headers, a hole or broken packet in the middle, an odd rate,
// longer than kMaxClipSeconds); `out` is then empty.
[[nodiscard]] bool decodeOggVorbis(const uint8_t* data, size_t size, SoundClip& out, std::string& error);

// An Ogg Vorbis file decoded as it is played, over its compressed bytes in
// memory. Open it on any thread; read() from one thread at a time.
class OggVorbisStream {
public:
    // Null, with a reason in `error`, when the headers are not Ogg Vorbis.
    static std::unique_ptr<OggVorbisStream> open(std::shared_ptr<const std::vector<uint8_t>> data,
                                                 std::string& error);
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }  // 1 or 2, as SoundClip

    // Decodes up to `maxFrames` interleaved frames into `out`. Returns the
    // number of frames, 0 at the end of the file, -1 when the data is damaged
    // (the stream is then unusable).
    long read(float* out, long maxFrames);
    // Back to the first sample; false when the stream cannot seek.
    bool rewind();

private:
    OggVorbisStream() = default;
    struct State;
    std::unique_ptr<State> state_;
    int rate_ = 0;
    int channels_ = 0;
    int fileChannels_ = 0;
};

}  // namespace engine
