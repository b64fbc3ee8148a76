#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class Mixer;

// 16-bit stereo PCM into a WAV file as it comes. The header's sizes are
// brought up to date about every second of sound and when the writer goes,
// so a run that is killed still leaves a readable file.
class WavWriter {
public:
    // Null, with a log line, when the file cannot be created.
    static std::unique_ptr<WavWriter> create(const std::string& path, int rate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const int16_t* frames, int count);
    uint64_t framesWritten() const { return frames_; }

private:
    WavWriter() = default;
    void updateHeader();
    std::FILE* file_ = nullptr;
    std::string path_;
    int rate_ = 0;
    uint64_t frames_ = 0, sinceHeader_ = 0;
    bool failed_ = false;
};

// Where the mixed sound goes. Every output pulls from a Mixer on a thread of
// its own; what it pulls can also go to a WAV file (setCapture) and to an
// observer (both called on the output's thread, after each buffer).
class AudioOutput {
public:
    using Observer = std::function<void(const int16_t* frames, int count, int rate)>;

    explicit AudioOutput(Mixer& mixer) : mixer_(mixer) {}
    virtual ~AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    virtual int sampleRate() const = 0;

    void setCapture(std::unique_ptr<WavWriter> capture);
    void setObserver(Observer observer);
    // Frames pulled from the mixer so far (any thread).
    uint64_t framesPulled() const { return pulled_.load(std::memory_order_acquire); }

protected:
    // The output's thread: mixes `frames` into `out` and hands them on.
    void pull(int16_t* out, int frames, int rate);
    Mixer& mixer_;

private:
    std::mutex sinkMutex_;
    std::unique_ptr<WavWriter> capture_;
    Observer observer_;
    std::atomic<uint64_t> pulled_{0};
};

// An output without a device, for headless runs. With the frame clock it
// mixes exactly the sound of each frame's dt when advance() is called (on its
// own thread, returning once the frames are mixed), so that a fixed-step run
// mixes the same samples every time; with the real-time clock it pulls a
// buffer every buffer period by the wall clock, like a device.
class NullAudioOutput : public AudioOutput {
public:
    enum class Clock { Frames, RealTime };
    NullAudioOutput(Mixer& mixer, int rate = 44100, Clock clock = Clock::Frames, int bufferFrames = 512);
    ~NullAudioOutput() override;

    int sampleRate() const override { return rate_; }
    // Frame clock: mixes `seconds` of sound (what is left below one frame is
    // carried to the next call). Ignored with the real-time clock.
    void advance(double seconds);

private:
    void run();
    const int rate_;
    const Clock clock_;
    const int bufferFrames_;
    double carry_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    int64_t owed_ = 0;  // frames advance() asked for and not yet mixed
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
