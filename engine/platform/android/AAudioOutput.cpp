// Sections, in order: AAudioOutput, load, open, ~AAudioOutput, sampleRate, framesPerBurst,
//  isStreaming, streamsOpened, openStream, closeStream, pause, resume, run, onData, onError,
//  AndroidAudio, startAndroidAudio, pauseAndroidAudio, resumeAndroidAudio.

#include "engine/platform/android/AAudioOutput.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>

#include "engine/platform/Log.h"
#include "engine/platform/Mixer.h"

namespace engine {
namespace {

// What this output uses of the platform's AAudio C API (aaudio/AAudio.h,
// API 26). Streams and builders are opaque pointers there too.
using aaudio_result_t = int32_t;
// These values cross the library's C boundary as plain integers, so they have to equal the
// platform header's; the compiler has no means of noticing a mismatch.
constexpr aaudio_result_t AAUDIO_OK = 0;
constexpr int32_t AAUDIO_DIRECTION_OUTPUT = 0;
constexpr int32_t AAUDIO_FORMAT_PCM_I16 = 1;
constexpr int32_t AAUDIO_SHARING_MODE_SHARED = 1;
constexpr int32_t AAUDIO_PERFORMANCE_MODE_LOW_LATENCY = 12;
constexpr int32_t AAUDIO_USAGE_GAME = 14;
constexpr int32_t AAUDIO_CALLBACK_RESULT_CONTINUE = 0;

using DataCallback = int32_t (*)(void* stream, void* user, void* audio, int32_t frames);
using ErrorCallback = void (*)(void* stream, void* user, aaudio_result_t error);

// The delays between attempts to open a stream after the old one was lost.
constexpr int kReopenDelaysMs[] = {20, 100, 300, 1000};

}  // namespace

// The library's entry points, resolved by open(). Each pointer leads into the loaded library, so
// none may be called once library has been closed.
struct AAudioOutput::Api {
    void* library = nullptr;
    aaudio_result_t (*createStreamBuilder)(void** builder) = nullptr;
    const char* (*convertResultToText)(aaudio_result_t) = nullptr;
    void (*setDirection)(void*, int32_t) = nullptr;
    void (*setFormat)(void*, int32_t) = nullptr;
    void (*setChannelCount)(void*, int32_t) = nullptr;
    void (*setSharingMode)(void*, int32_t) = nullptr;
    void (*setPerformanceMode)(void*, int32_t) = nullptr;
    void (*setUsage)(void*, int32_t) = nullptr;  // API 28; optional
    void (*setDataCallback)(void*, DataCallback, void*) = nullptr;
    void (*setErrorCallback)(void*, ErrorCallback, void*) = nullptr;
    aaudio_result_t (*openStream)(void* builder, void** stream) = nullptr;
    aaudio_result_t (*deleteBuilder)(void*) = nullptr;
    aaudio_result_t (*requestStart)(void*) = nullptr;
    aaudio_result_t (*requestPause)(void*) = nullptr;
    aaudio_result_t (*requestStop)(void*) = nullptr;
    aaudio_result_t (*close)(void*) = nullptr;
    int32_t (*getSampleRate)(void*) = nullptr;
    int32_t (*getChannelCount)(void*) = nullptr;
    int32_t (*getFormat)(void*) = nullptr;
    int32_t (*getFramesPerBurst)(void*) = nullptr;
    aaudio_result_t (*setBufferSizeInFrames)(void*, int32_t) = nullptr;

    // Gives a readable reason for a log line. If the library returns no text, the number is shown
    // instead: -5 becomes "error -5".
    std::string text(aaudio_result_t r) const {
        const char* t = convertResultToText ? convertResultToText(r) : nullptr;
        return t ? t : "error " + std::to_string(r);
    }
};

namespace {

// Looks up one symbol and casts it to the type of the pointer it fills. missing keeps the first
// name that fails, so a run of calls can be checked once at the end.
template <class F>
bool load(void* library, const char* name, F& to, std::string& missing) {
    to = reinterpret_cast<F>(dlsym(library, name));
    if (!to && missing.empty()) missing = name;
    return to != nullptr;
}

}  // namespace

// Resolves the calls, opens a first stream, then starts the thread that replaces lost ones. A
// failure to open that stream still returns an object, since resume() can try again.
std::unique_ptr<AAudioOutput> AAudioOutput::open(Mixer& mixer, const char* library) {
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        log("audio: %s not found (AAudio needs Android 8.0 or later), sound is silent", library);
        return nullptr;
    }
    auto api = std::make_unique<Api>();
    api->library = lib;
    std::string missing;
    load(lib, "AAudio_createStreamBuilder", api->createStreamBuilder, missing);
    load(lib, "AAudio_convertResultToText", api->convertResultToText, missing);
    load(lib, "AAudioStreamBuilder_setDirection", api->setDirection, missing);
    load(lib, "AAudioStreamBuilder_setFormat", api->setFormat, missing);
    load(lib, "AAudioStreamBuilder_setChannelCount", api->setChannelCount, missing);
    load(lib, "AAudioStreamBuilder_setSharingMode", api->setSharingMode, missing);
    load(lib, "AAudioStreamBuilder_setPerformanceMode", api->setPerformanceMode, missing);
    load(lib, "AAudioStreamBuilder_setDataCallback", api->setDataCallback, missing);
    load(lib, "AAudioStreamBuilder_setErrorCallback", api->setErrorCallback, missing);
    load(lib, "AAudioStreamBuilder_openStream", api->openStream, missing);
    load(lib, "AAudioStreamBuilder_delete", api->deleteBuilder, missing);
    load(lib, "AAudioStream_requestStart", api->requestStart, missing);
    load(lib, "AAudioStream_requestPause", api->requestPause, missing);
    load(lib, "AAudioStream_requestStop", api->requestStop, missing);
    load(lib, "AAudioStream_close", api->close, missing);
    load(lib, "AAudioStream_getSampleRate", api->getSampleRate, missing);
    load(lib, "AAudioStream_getChannelCount", api->getChannelCount, missing);
    load(lib, "AAudioStream_getFormat", api->getFormat, missing);
    load(lib, "AAudioStream_getFramesPerBurst", api->getFramesPerBurst, missing);
    load(lib, "AAudioStream_setBufferSizeInFrames", api->setBufferSizeInFrames, missing);
    if (!missing.empty()) {
        log("audio: %s has no %s, sound is silent", library, missing.c_str());
        dlclose(lib);
        return nullptr;
    }
    // A separate string, so that a platform without this call doesn't count as lacking a required
    // one; openStream() tests the pointer before using it.
    std::string optional;
    load(lib, "AAudioStreamBuilder_setUsage", api->setUsage, optional);

    std::unique_ptr<AAudioOutput> out(new AAudioOutput(mixer, std::move(api)));
    {
        std::unique_lock<std::mutex> lifecycle(out->lifecycle_);
        out->openStream();
    }
    // A stream lost before the thread runs isn't missed: lost_ stays set, and run() tests it
    // before sleeping.
    out->thread_ = std::thread([o = out.get()] { o->run(); });
    return out;
}

AAudioOutput::AAudioOutput(Mixer& mixer, std::unique_ptr<Api> api)
    : AudioOutput(mixer), api_(std::move(api)) {}

// The order matters: the thread is stopped and joined first so that it can't open another stream,
// then the stream is closed, and the library goes last because closing calls into it.
AAudioOutput::~AAudioOutput() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    {
        std::unique_lock<std::mutex> lifecycle(lifecycle_);
        closeStream();
    }
    dlclose(api_->library);
}

// rate_ keeps its old value after a stream is closed, so stream_ decides whether there is a rate
// to report.
int AAudioOutput::sampleRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ ? rate_ : 0;
}
int AAudioOutput::framesPerBurst() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ ? burst_ : 0;
}
bool AAudioOutput::isStreaming() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ != nullptr && !lost_ && foreground_;
}
int AAudioOutput::streamsOpened() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

// The caller holds lifecycle_ but not mutex_, which is taken inside. No stream may be current on
// entry, as stream_ is overwritten without closing what it held.
bool AAudioOutput::openStream() {
    const Api& a = *api_;
    void* builder = nullptr;
    aaudio_result_t rc = a.createStreamBuilder(&builder);
    if (rc != AAUDIO_OK || !builder) {
        log("audio: cannot make an AAudio stream (%s), sound is silent", a.text(rc).c_str());
        return false;
    }
    a.setDirection(builder, AAUDIO_DIRECTION_OUTPUT);
    a.setFormat(builder, AAUDIO_FORMAT_PCM_I16);
    a.setChannelCount(builder, 2);
    a.setSharingMode(builder, AAUDIO_SHARING_MODE_SHARED);
    a.setPerformanceMode(builder, AAUDIO_PERFORMANCE_MODE_LOW_LATENCY);
    if (a.setUsage) a.setUsage(builder, AAUDIO_USAGE_GAME);
    a.setDataCallback(builder, &AAudioOutput::onData, this);
    a.setErrorCallback(builder, &AAudioOutput::onError, this);
    void* stream = nullptr;
    rc = a.openStream(builder, &stream);
    // The builder is needed just for the opening, so it is released here whether or not that
    // worked.
    a.deleteBuilder(builder);
    if (rc != AAUDIO_OK || !stream) {
        log("audio: cannot open an AAudio stream (%s), sound is silent", a.text(rc).c_str());
        return false;
    }
    const int rate = a.getSampleRate(stream), burst = a.getFramesPerBurst(stream);
    // What was set on the builder is a request, so the stream itself is asked what it got.
    // onData() treats the buffer as 16-bit samples, and another format would be misread.
    if (a.getFormat(stream) != AAUDIO_FORMAT_PCM_I16 || a.getChannelCount(stream) != 2 || rate <= 0) {
        log("audio: the AAudio stream is not 16-bit stereo, sound is silent");
        // stream_ doesn't hold this stream yet, so closeStream() would not find it; it is closed
        // directly.
        a.close(stream);
        return false;
    }
    // Two bursts of buffer: low latency, and room for one late callback.
    if (burst > 0) a.setBufferSizeInFrames(stream, 2 * burst);
    // Stored before requestStart(), so the first data callback already finds this stream's rate.
    callbackRate_.store(rate, std::memory_order_release);
    {
        // Published before the start, so that an error reported from then on matches stream_ in
        // onError() and is not dismissed as an older stream's.
        std::lock_guard<std::mutex> lock(mutex_);
        stream_ = stream;
        rate_ = rate;
        burst_ = burst;
        lost_ = false;
        // Counted once opened, so a stream that then fails to start is included.
        ++opened_;
    }
    rc = a.requestStart(stream);
    if (rc != AAUDIO_OK) {
        log("audio: cannot start the AAudio stream (%s), sound is silent", a.text(rc).c_str());
        closeStream();
        return false;
    }
    log("audio: AAudio at %d Hz, %d frames a burst", rate, burst);
    return true;
}

// Needs lifecycle_ held and mutex_ free. stream_ is cleared first, so a late error from this
// stream no longer matches in onError() and can't mark its successor lost. With no stream it just
// clears lost_.
void AAudioOutput::closeStream() {
    void* stream;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stream = stream_;
        stream_ = nullptr;
        lost_ = false;
    }
    if (!stream) return;
    // Outside mutex_: closing waits for the stream's callbacks, which take it.
    api_->requestStop(stream);
    api_->close(stream);
}

void AAudioOutput::pause() {
    std::unique_lock<std::mutex> lifecycle(lifecycle_);
    void* stream;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set even when there is no stream to pause, because it also keeps run() from opening one
        // in the background.
        foreground_ = false;
        stream = lost_ ? nullptr : stream_;
    }
    if (stream) api_->requestPause(stream);
}

void AAudioOutput::resume() {
    std::unique_lock<std::mutex> lifecycle(lifecycle_);
    void* stream;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        foreground_ = true;
        stream = lost_ ? nullptr : stream_;
    }
    // A paused stream is simply restarted; a lost one was turned into null above and goes on to be
    // replaced.
    if (stream && api_->requestStart(stream) == AAUDIO_OK) return;
    // Lost while away, never opened, or it will not start: a new one.
    closeStream();
    openStream();
}

void AAudioOutput::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // A loss in the background doesn't wake the thread to work; lost_ stays set and resume()
        // replaces the stream.
        wake_.wait(lock, [this] { return stop_ || (lost_ && foreground_); });
        if (stop_) break;
        const aaudio_result_t why = lostError_;
        // Released because openStream() and closeStream() lock mutex_ themselves, and because
        // lifecycle_ is taken before mutex_ throughout; the reverse order could deadlock with
        // pause() or resume().
        lock.unlock();
        log("audio: the AAudio stream was lost (%s), opening a new one", api_->text(why).c_str());
        bool reopened = false;
        // Each try is followed by its delay, so apart from the time opening takes, tries fall at
        // about 0, 20, 120 and 420 ms.
        for (int delayMs : kReopenDelaysMs) {
            {
                // Held for one try and released before the delay, so pause() and resume() need not
                // wait out the whole series.
                std::unique_lock<std::mutex> lifecycle(lifecycle_);
                bool stillLost;
                {
                    std::lock_guard<std::mutex> l(mutex_);
                    // After a failed try closeStream() has cleared lost_, so the missing stream is
                    // what keeps the retries going. Going to the background ends them too.
                    stillLost = stop_ ? false : (lost_ || !stream_) && foreground_;
                }
                if (!stillLost) {
                    reopened = true;  // resume() or the destructor took over
                    break;
                }
                closeStream();
                if (openStream()) {
                    reopened = true;
                    break;
                }
            }
            // Waiting on wake_ rather than sleeping lets the destructor cut the delay short.
            std::unique_lock<std::mutex> l(mutex_);
            if (wake_.wait_for(l, std::chrono::milliseconds(delayMs), [this] { return stop_; })) break;
        }
        if (!reopened)
            log("audio: no AAudio stream, sound is silent until the game returns to the foreground");
        lock.lock();
    }
}

// Runs on the audio thread and reads the rate from an atomic, so it doesn't wait here for a mutex
// another thread holds.
int32_t AAudioOutput::onData(void*, void* self, void* audio, int32_t frames) {
    auto* out = static_cast<AAudioOutput*>(self);
    out->pull(static_cast<int16_t*>(audio), frames, out->callbackRate_.load(std::memory_order_acquire));
    return AAUDIO_CALLBACK_RESULT_CONTINUE;
}

void AAudioOutput::onError(void* stream, void* self, int32_t error) {
    // AAudio's own thread: the stream must not be closed here.
    auto* out = static_cast<AAudioOutput*>(self);
    {
        std::lock_guard<std::mutex> lock(out->mutex_);
        // Compared under mutex_, the lock under which openStream() and closeStream() change
        // stream_.
        if (stream != out->stream_) return;  // an older stream, already let go
        out->lost_ = true;
        out->lostError_ = error;
    }
    out->wake_.notify_all();
}

namespace {

struct AndroidAudio {
    Mixer mixer;
    std::unique_ptr<AAudioOutput> output;
    SilentAudioPlayer silent;
};

// Null until startAndroidAudio() runs; pausing or resuming before that does nothing.
AndroidAudio* g_android = nullptr;

}  // namespace

void startAndroidAudio() {
    if (g_android) return;
    g_android = new AndroidAudio();  // lives as long as the process
    g_android->output = AAudioOutput::open(g_android->mixer);
    // A null output means the library or a required call is absent. If just the stream failed, the
    // mixer is still installed, and a later resume can bring the sound.
    if (g_android->output) {
        setAudioPlayer(&g_android->mixer);
    } else {
        g_android->silent.setVerbose(false);
        setAudioPlayer(&g_android->silent);
    }
}

void pauseAndroidAudio() {
    if (g_android && g_android->output) g_android->output->pause();
}

void resumeAndroidAudio() {
    if (g_android && g_android->output) g_android->output->resume();
}

}  // namespace engine
