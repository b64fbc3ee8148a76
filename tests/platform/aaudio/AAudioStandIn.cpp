// A stand-in for Android's libaaudio.so: the calls the engine's AAudio output
// makes, with their platform behaviour (see AAudioStandIn.h). The types and
// values are those of the platform's public C API.
#include "AAudioStandIn.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using aaudio_result_t = int32_t;
enum : int32_t {
    AAUDIO_OK = 0,
    AAUDIO_ERROR_DISCONNECTED = -899,
    AAUDIO_ERROR_ILLEGAL_ARGUMENT = -898,
    AAUDIO_ERROR_INVALID_STATE = -895,
    AAUDIO_ERROR_UNIMPLEMENTED = -890,
    AAUDIO_ERROR_UNAVAILABLE = -889,
    AAUDIO_ERROR_NO_SERVICE = -881,
};
enum : int32_t { AAUDIO_FORMAT_UNSPECIFIED = 0, AAUDIO_FORMAT_PCM_I16 = 1 };
// These are settled states. A request here has finished its change of state when it returns, so
// in-between states such as the platform's STARTING do not occur.
enum : int32_t {
    AAUDIO_STREAM_STATE_OPEN = 2,
    AAUDIO_STREAM_STATE_STARTED = 4,
    AAUDIO_STREAM_STATE_PAUSED = 6,
    AAUDIO_STREAM_STATE_STOPPED = 10,
    AAUDIO_STREAM_STATE_CLOSED = 12,
    AAUDIO_STREAM_STATE_DISCONNECTED = 13,
};
enum : int32_t { AAUDIO_CALLBACK_RESULT_CONTINUE = 0 };

}  // namespace

extern "C" {
typedef struct AAudioStreamStruct AAudioStream;
typedef struct AAudioStreamBuilderStruct AAudioStreamBuilder;
// The arguments are the stream, the user pointer, the buffer to fill and its length in frames, not
// in samples.
typedef int32_t (*AAudioStream_dataCallback)(AAudioStream*, void*, void*, int32_t);
typedef void (*AAudioStream_errorCallback)(AAudioStream*, void*, aaudio_result_t);
}

// Collects settings until openStream copies them into a stream, so the builder can be deleted
// right afterwards. A rate or channel count of 0 leaves the choice to the device.
struct AAudioStreamBuilderStruct {
    int32_t format = AAUDIO_FORMAT_UNSPECIFIED;
    int32_t channels = 0;
    int32_t rate = 0;
    AAudioStream_dataCallback data = nullptr;
    void* dataUser = nullptr;
    AAudioStream_errorCallback error = nullptr;
    void* errorUser = nullptr;
};

// One stream with up to two threads: one that calls the data callback while the state is STARTED,
// and one that reports a lost device. The state is the signal between them and the callers:
// changing it from STARTED ends the callback loop, after which the thread can be joined. The
// object outlives its close and is freed by standin_reset().
struct AAudioStreamStruct {
    int32_t rate = 0, channels = 2, burst = 0, format = AAUDIO_FORMAT_PCM_I16, bufferSize = 0;
    AAudioStream_dataCallback data = nullptr;
    void* dataUser = nullptr;
    AAudioStream_errorCallback error = nullptr;
    void* errorUser = nullptr;
    std::atomic<int32_t> state{AAUDIO_STREAM_STATE_OPEN};
    std::thread callbacks;  // runs the data callback while started
    // Set by the callback thread itself. Until then it holds the default id, which equals that of
    // no running thread, so insideCallback() finds no match.
    std::atomic<std::thread::id> callbackThread{};
    std::mutex errorMutex;    // guards errorThread
    std::thread errorThread;  // tells of a lost device
    std::atomic<std::thread::id> errorThreadId{};
    std::mutex framesMutex;
    // Interleaved stereo, two values to a frame, added to for as long as the stream plays;
    // framesMutex guards it.
    std::vector<int16_t> frames;  // what the data callback wrote
};

namespace {

// The state all calls share. The mutex guards the settings, the stream list and last; the counters
// are atomic because closed(), insideCallback() and close change them without that lock. Where a
// stream's errorMutex is needed as well, the device mutex is taken first.
struct Device {
    std::mutex mutex;
    int32_t rate = 48000, burst = 192;
    int32_t failCount = 0, failResult = AAUDIO_ERROR_UNAVAILABLE;
    std::vector<AAudioStream*> streams;  // every stream opened since the reset (closed ones kept)
    AAudioStream* last = nullptr;
    std::atomic<int32_t> opens{0}, openStreams{0}, misuse{0};
};

// The device is created on first use and never destroyed, so it is still there for threads that
// run late in the process's exit.
Device& device() {
    static Device* d = new Device();
    return *d;
}

// True for a null pointer too, and counted as misuse either way. Callers can use the stream once
// this has returned false.
bool closed(AAudioStream* s) {
    if (s && s->state.load() != AAUDIO_STREAM_STATE_CLOSED) return false;
    ++device().misuse;
    return true;
}

// Inside one of the stream's own callbacks the platform forbids stopping or closing it.
bool insideCallback(AAudioStream* s) {
    const auto me = std::this_thread::get_id();
    if (me != s->callbackThread && me != s->errorThreadId) return false;
    ++device().misuse;
    return true;
}

// Body of the callback thread: asks for one burst, records it, then sleeps until the next is due.
// A change of state is noticed between bursts, so a callback already running is finished and its
// frames are recorded.
void runCallbacks(AAudioStream* s) {
    s->callbackThread = std::this_thread::get_id();
    std::vector<int16_t> buf(size_t(s->burst) * size_t(s->channels));
    // The playing time of one burst: 192 frames at 48000 Hz make 4 ms, 96 frames at 44100 Hz about
    // 2.2 ms.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(s->burst) / s->rate));
    auto next = std::chrono::steady_clock::now();
    while (s->state.load() == AAUDIO_STREAM_STATE_STARTED) {
        const int32_t rc = s->data(s, s->dataUser, buf.data(), s->burst);
        {
            std::lock_guard<std::mutex> lock(s->framesMutex);
            s->frames.insert(s->frames.end(), buf.begin(), buf.end());
        }
        if (rc != AAUDIO_CALLBACK_RESULT_CONTINUE) {
            s->state.store(AAUDIO_STREAM_STATE_STOPPED);
            break;
        }
        // The deadline moves on by whole periods from the previous one, not from the present time.
        // Time spent in the callback therefore does not add up to a drift, and a late wake-up is
        // made good by shorter sleeps.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// Stops the callback thread (not from inside it).
void joinCallbacks(AAudioStream* s) {
    // Returns once the loop has ended, so the state must have left STARTED before the call. The
    // check for the own thread matters because a thread cannot join itself.
    if (s->callbacks.joinable() && std::this_thread::get_id() != s->callbackThread) s->callbacks.join();
}

// Covers the result codes declared above; a new one needs a case here, or it is reported as
// unrecognized.
const char* resultText(aaudio_result_t r) {
    switch (r) {
        case AAUDIO_OK:
            return "AAUDIO_OK";
        case AAUDIO_ERROR_DISCONNECTED:
            return "AAUDIO_ERROR_DISCONNECTED";
        case AAUDIO_ERROR_ILLEGAL_ARGUMENT:
            return "AAUDIO_ERROR_ILLEGAL_ARGUMENT";
        case AAUDIO_ERROR_INVALID_STATE:
            return "AAUDIO_ERROR_INVALID_STATE";
        case AAUDIO_ERROR_UNIMPLEMENTED:
            return "AAUDIO_ERROR_UNIMPLEMENTED";
        case AAUDIO_ERROR_UNAVAILABLE:
            return "AAUDIO_ERROR_UNAVAILABLE";
        case AAUDIO_ERROR_NO_SERVICE:
            return "AAUDIO_ERROR_NO_SERVICE";
        default:
            return "Unrecognized AAudio error.";
    }
}

}  // namespace

// Unmangled names with default visibility, so that a lookup by name in the loaded library finds
// the functions.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

// ---- the platform's calls ----

STANDIN_EXPORT aaudio_result_t AAudio_createStreamBuilder(AAudioStreamBuilder** builder) {
    if (!builder) return AAUDIO_ERROR_ILLEGAL_ARGUMENT;
    *builder = new AAudioStreamBuilderStruct();
    return AAUDIO_OK;
}
STANDIN_EXPORT const char* AAudio_convertResultToText(aaudio_result_t r) {
    return resultText(r);
}
STANDIN_EXPORT void AAudioStreamBuilder_setDirection(AAudioStreamBuilder*, int32_t) {}
STANDIN_EXPORT void AAudioStreamBuilder_setSharingMode(AAudioStreamBuilder*, int32_t) {}
STANDIN_EXPORT void AAudioStreamBuilder_setPerformanceMode(AAudioStreamBuilder*, int32_t) {}
STANDIN_EXPORT void AAudioStreamBuilder_setUsage(AAudioStreamBuilder*, int32_t) {}
STANDIN_EXPORT void AAudioStreamBuilder_setFormat(AAudioStreamBuilder* b, int32_t format) {
    b->format = format;
}
STANDIN_EXPORT void AAudioStreamBuilder_setChannelCount(AAudioStreamBuilder* b, int32_t channels) {
    b->channels = channels;
}
STANDIN_EXPORT void AAudioStreamBuilder_setSampleRate(AAudioStreamBuilder* b, int32_t rate) {
    b->rate = rate;
}
STANDIN_EXPORT void AAudioStreamBuilder_setDataCallback(AAudioStreamBuilder* b, AAudioStream_dataCallback cb,
                                                        void* user) {
    b->data = cb;
    b->dataUser = user;
}
STANDIN_EXPORT void AAudioStreamBuilder_setErrorCallback(AAudioStreamBuilder* b,
                                                         AAudioStream_errorCallback cb, void* user) {
    b->error = cb;
    b->errorUser = user;
}
STANDIN_EXPORT aaudio_result_t AAudioStreamBuilder_delete(AAudioStreamBuilder* b) {
    delete b;
    return AAUDIO_OK;
}

STANDIN_EXPORT aaudio_result_t AAudioStreamBuilder_openStream(AAudioStreamBuilder* b, AAudioStream** out) {
    Device& d = device();
    if (!b || !out) return AAUDIO_ERROR_ILLEGAL_ARGUMENT;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(d.mutex);
    // Ordered failures come before the settings are looked at and are not counted in opens. With a
    // count of 2, two calls return failResult and the third goes on to the checks below.
    if (d.failCount > 0) {
        --d.failCount;
        return d.failResult;
    }
    if (b->format != AAUDIO_FORMAT_UNSPECIFIED && b->format != AAUDIO_FORMAT_PCM_I16)
        return AAUDIO_ERROR_UNIMPLEMENTED;  // only what this stand-in plays
    if (b->channels != 0 && b->channels != 2) return AAUDIO_ERROR_UNIMPLEMENTED;
    auto* s = new AAudioStreamStruct();
    // A stream keeps the rate and burst it was opened with; a later standin_setDevice() affects
    // the streams opened after it.
    s->rate = b->rate ? b->rate : d.rate;
    s->burst = d.burst;
    s->bufferSize = d.burst * 8;
    s->data = b->data;
    s->dataUser = b->dataUser;
    s->error = b->error;
    s->errorUser = b->errorUser;
    d.streams.push_back(s);
    d.last = s;
    ++d.opens;
    ++d.openStreams;
    *out = s;
    return AAUDIO_OK;
}

STANDIN_EXPORT aaudio_result_t AAudioStream_requestStart(AAudioStream* s) {
    if (closed(s)) return AAUDIO_ERROR_INVALID_STATE;
    const int32_t st = s->state.load();
    if (st == AAUDIO_STREAM_STATE_DISCONNECTED) return AAUDIO_ERROR_DISCONNECTED;
    if (st == AAUDIO_STREAM_STATE_STARTED) return AAUDIO_OK;
    if (!s->data) return AAUDIO_ERROR_INVALID_STATE;  // this stand-in plays by callback only
    // If the data callback ended the stream by its return value, its finished thread is still
    // waiting to be joined. Assigning a new thread over a joinable one would terminate the
    // program.
    joinCallbacks(s);
    // Must come before the thread starts, since the loop in runCallbacks() leaves at once if it
    // does not find STARTED.
    s->state.store(AAUDIO_STREAM_STATE_STARTED);
    s->callbacks = std::thread(runCallbacks, s);
    return AAUDIO_OK;
}

// Common to pause and stop, which differ in the state they leave behind. When it returns
// AAUDIO_OK, the callback thread has been joined and no more frames arrive.
static aaudio_result_t halt(AAudioStream* s, int32_t to) {
    if (closed(s)) return AAUDIO_ERROR_INVALID_STATE;
    if (insideCallback(s)) return AAUDIO_ERROR_INVALID_STATE;
    int32_t st = s->state.load();
    if (st == AAUDIO_STREAM_STATE_DISCONNECTED) return AAUDIO_ERROR_DISCONNECTED;
    // Changes the state only if it is still the one read above, so a disconnect that came in
    // between is not overwritten.
    s->state.compare_exchange_strong(st, to);
    joinCallbacks(s);
    return AAUDIO_OK;
}

STANDIN_EXPORT aaudio_result_t AAudioStream_requestPause(AAudioStream* s) {
    return halt(s, AAUDIO_STREAM_STATE_PAUSED);
}
STANDIN_EXPORT aaudio_result_t AAudioStream_requestStop(AAudioStream* s) {
    return halt(s, AAUDIO_STREAM_STATE_STOPPED);
}

STANDIN_EXPORT aaudio_result_t AAudioStream_close(AAudioStream* s) {
    if (closed(s)) return AAUDIO_ERROR_INVALID_STATE;
    if (insideCallback(s)) return AAUDIO_ERROR_INVALID_STATE;
    int32_t st = s->state.load();
    if (st == AAUDIO_STREAM_STATE_STARTED) s->state.store(AAUDIO_STREAM_STATE_STOPPED);
    joinCallbacks(s);
    // Closing waits for the error callback too.
    std::thread error;
    {
        // The thread is moved out under the lock and joined after its release. It takes errorMutex
        // itself before calling back, so joining it with the lock held could wait forever.
        std::lock_guard<std::mutex> lock(s->errorMutex);
        error = std::move(s->errorThread);
    }
    if (error.joinable()) error.join();
    // Set after both threads are done, because an error callback still running may query the
    // stream, and on a closed one that would count as misuse.
    s->state.store(AAUDIO_STREAM_STATE_CLOSED);
    --device().openStreams;
    return AAUDIO_OK;  // the memory is kept until the reset, so late calls are caught
}

// The getters answer 0 for a closed or null stream, and the call is counted as misuse.
STANDIN_EXPORT int32_t AAudioStream_getSampleRate(AAudioStream* s) {
    return closed(s) ? 0 : s->rate;
}
STANDIN_EXPORT int32_t AAudioStream_getChannelCount(AAudioStream* s) {
    return closed(s) ? 0 : s->channels;
}
STANDIN_EXPORT int32_t AAudioStream_getFormat(AAudioStream* s) {
    return closed(s) ? 0 : s->format;
}
STANDIN_EXPORT int32_t AAudioStream_getFramesPerBurst(AAudioStream* s) {
    return closed(s) ? 0 : s->burst;
}
// Returns the size in effect, not a plain success code: the request is held between one and eight
// bursts. With a burst of 192, asking for 100 gives 192 and asking for 2000 gives 1536.
STANDIN_EXPORT aaudio_result_t AAudioStream_setBufferSizeInFrames(AAudioStream* s, int32_t frames) {
    if (closed(s)) return AAUDIO_ERROR_INVALID_STATE;
    if (frames < s->burst) frames = s->burst;
    if (frames > s->burst * 8) frames = s->burst * 8;
    s->bufferSize = frames;
    return frames;
}

// ---- the tests' controls ----

STANDIN_EXPORT void standin_reset() {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The streams have to be closed by now: the join of one still STARTED would not return, as
    // nothing here changes its state.
    for (AAudioStream* s : d.streams) {
        joinCallbacks(s);
        std::thread error;
        {
            std::lock_guard<std::mutex> l(s->errorMutex);
            error = std::move(s->errorThread);
        }
        if (error.joinable()) error.join();
        delete s;
    }
    d.streams.clear();
    d.last = nullptr;
    d.rate = 48000;
    d.burst = 192;
    // failResult can stay as it is, because it is read only while failCount is above 0, and both
    // are set together.
    d.failCount = 0;
    d.opens = d.openStreams = d.misuse = 0;
}

STANDIN_EXPORT void standin_setDevice(int32_t rate, int32_t framesPerBurst) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().rate = rate;
    device().burst = framesPerBurst;
}

STANDIN_EXPORT void standin_failNextOpens(int32_t count, int32_t result) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().failCount = count;
    device().failResult = result;
}

STANDIN_EXPORT void standin_disconnect() {
    Device& d = device();
    // Held for the whole walk. An error callback that opens a new stream at once waits in
    // openStream, so the list does not change while it is being walked.
    std::lock_guard<std::mutex> lock(d.mutex);
    for (AAudioStream* s : d.streams) {
        int32_t st = s->state.load();
        if (st == AAUDIO_STREAM_STATE_CLOSED || st == AAUDIO_STREAM_STATE_DISCONNECTED) continue;
        // The state goes first to end the callback loop; the join then makes sure that the data
        // callback is over before the error callback starts.
        s->state.store(AAUDIO_STREAM_STATE_DISCONNECTED);
        if (s->callbacks.joinable()) s->callbacks.join();
        std::lock_guard<std::mutex> l(s->errorMutex);
        if (s->error && !s->errorThread.joinable()) {
            // The platform tells of the loss on a thread of its own. The
            // thread calls back once it is stored (and known as the error
            // thread), so that a close the callback sets off waits for it.
            s->errorThread = std::thread([s] {
                { std::lock_guard<std::mutex> stored(s->errorMutex); }
                s->error(s, s->errorUser, AAUDIO_ERROR_DISCONNECTED);
            });
            s->errorThreadId = s->errorThread.get_id();
        }
    }
}

STANDIN_EXPORT int32_t standin_opens() {
    return device().opens;
}
STANDIN_EXPORT int32_t standin_openStreams() {
    return device().openStreams;
}
STANDIN_EXPORT int32_t standin_misuse() {
    return device().misuse;
}
// Answers -1 when no stream has been opened since the reset, a value that none of the states has.
STANDIN_EXPORT int32_t standin_lastState() {
    std::lock_guard<std::mutex> lock(device().mutex);
    return device().last ? device().last->state.load() : -1;
}
STANDIN_EXPORT int32_t standin_lastRate() {
    std::lock_guard<std::mutex> lock(device().mutex);
    return device().last ? device().last->rate : 0;
}
// The return value is the total written so far, whatever was copied, so a call without a buffer
// serves to ask for the size.
STANDIN_EXPORT int64_t standin_lastFrames(int16_t* out, int64_t from, int64_t max) {
    AAudioStream* s;
    {
        std::lock_guard<std::mutex> lock(device().mutex);
        // Only the pointer is fetched under the device mutex; the copying below needs just the
        // stream's own lock. The pointer holds until standin_reset().
        s = device().last;
    }
    if (!s) return 0;
    std::lock_guard<std::mutex> lock(s->framesMutex);
    const int64_t total = int64_t(s->frames.size() / 2);
    if (out) {
        // With 5000 frames written, from 200 and max 1000, frames 200 to 1199 are copied to the
        // start of the buffer.
        for (int64_t i = from; i < total && i - from < max; ++i) {
            out[2 * (i - from)] = s->frames[size_t(2 * i)];
            out[2 * (i - from) + 1] = s->frames[size_t(2 * i + 1)];
        }
    }
    return total;
}
