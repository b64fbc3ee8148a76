#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/AudioOutput.h"

namespace engine {

// The phone's output on AAudio (Android 8.0, API 26, and later). libaaudio.so
// is loaded at run time, so the library links no audio library and starts on
// older phones too, silent there. One output stream, 16-bit stereo at the
// device's own rate, low latency; AAudio calls the data callback on its
// thread and the mixer fills the burst it asks for.
//
// When the stream is lost (headphones in or out, the audio server restarts),
// AAudio reports it through the error callback on a thread of its own, where
// the stream must not be closed: the output's own thread then closes it and
// opens a new one on whatever device is there now, trying again a few times.
// A stream that cannot be opened leaves the output silent, with a log line,
// and resume() tries again.
class AAudioOutput : public AudioOutput {
public:
    // Null, with a log line, when the library or one of its calls is missing.
    static std::unique_ptr<AAudioOutput> open(Mixer& mixer, const char* library = "libaaudio.so");
    ~AAudioOutput() override;

    // The stream's rate; 0 while there is none.
    int sampleRate() const override;
    int framesPerBurst() const;
    bool isStreaming() const;
    // Streams opened so far (the first one and every reopening).
    int streamsOpened() const;

    // Going to the background: the stream stops and the device is let go.
    void pause();
    // Back in the foreground: the stream starts again (or is opened anew).
    void resume();

    struct Api;

private:
    AAudioOutput(Mixer& mixer, std::unique_ptr<Api> api);
    // Both under lifecycle_. Opens and starts a stream; false (logged) when it cannot.
    bool openStream();
    void closeStream();
    // The output's own thread: opens a new stream when the old one was lost.
    void run();
    static int32_t onData(void* stream, void* self, void* audio, int32_t frames);
    static void onError(void* stream, void* self, int32_t error);

    std::unique_ptr<Api> api_;
    // Held while a stream is opened, started, paused or closed; never taken
    // by AAudio's callbacks, so closing (which waits for them) is safe under it.
    std::mutex lifecycle_;
    // The state below; the error callback takes it too, briefly.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    void* stream_ = nullptr;  // AAudioStream*
    int rate_ = 0, burst_ = 0;
    bool foreground_ = true;
    bool lost_ = false;  // the error callback reported the stream lost
    int32_t lostError_ = 0;
    bool stop_ = false;
    int opened_ = 0;
    std::atomic<int> callbackRate_{0};  // the rate of the stream the callbacks come from
    std::thread thread_;
};

// The phone's sound, as the library's entry points use it: a mixer on an
// AAudio output, installed as the audio player on the first call (where
// AAudio is missing, a silent player that logs nothing further). Going to the
// background and back pauses and resumes the stream as well.
void startAndroidAudio();
void pauseAndroidAudio();
void resumeAndroidAudio();

}  // namespace engine
