/*
 * Moves mixed sound from a Mixer to a WAV file and an observer, and provides an output that needs
 * no sound device. The output's thread calls pull(), which renders a buffer, hands it to both
 * sinks under one mutex and then raises the frame counter. Without a device, the pace comes either
 * from advance(), which blocks until its frames are mixed, or from the steady clock. A second
 * mutex guards the stop flag and the frames owed, and is released while mixing.
 */
#include "engine/platform/AudioOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/Mixer.h"

namespace engine {
namespace {

// Writes the low byte first whatever the machine's byte order: 0x1234 becomes 34 12.
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, int rate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        log("audio: cannot write the sound to %s", path.c_str());
        return nullptr;
    }
    std::unique_ptr<WavWriter> w(new WavWriter());
    w->file_ = f;
    w->path_ = path;
    w->rate_ = rate;
    w->updateHeader();
    return w;
}

WavWriter::~WavWriter() {
    if (!file_) return;
    updateHeader();
    if (std::fclose(file_) != 0 || failed_) log("audio: the sound file %s is incomplete", path_.c_str());
}

void WavWriter::updateHeader() {
    // 44-byte PCM header; a WAV file holds at most 4 GiB of data.
    const uint64_t bytes64 = frames_ * 4;
    // The cap is 36 below the largest 32-bit value, so that the size 36 + bytes written below
    // cannot wrap around.
    const uint32_t bytes = bytes64 > 0xFFFFFFDBu ? 0xFFFFFFDBu : uint32_t(bytes64);
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 2);  // stereo
    put32(h + 24, uint32_t(rate_));
    put32(h + 28, uint32_t(rate_) * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, bytes);
    // Remembers where the samples end, since writing the header moves the file position. On the
    // first call the file is empty and the position simply stays behind the new header.
    const long end = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    if (end > long(sizeof h)) std::fseek(file_, end, SEEK_SET);
    std::fflush(file_);
    sinceHeader_ = 0;
}

void WavWriter::write(const int16_t* frames, int count) {
    // After one failed write nothing more is appended; the destructor reports the file as
    // incomplete.
    if (count <= 0 || failed_) return;
    // Little-endian samples, as the format has them.
    uint8_t buf[4096];
    int done = 0;
    while (done < count) {
        // The buffer holds 1024 stereo frames, so 2500 frames go out as 1024, 1024 and 452.
        const int n = std::min(count - done, int(sizeof buf / 4));
        for (int i = 0; i < 2 * n; ++i) put16(buf + 2 * i, uint16_t(frames[2 * done + i]));
        if (std::fwrite(buf, 4, size_t(n), file_) != size_t(n)) {
            failed_ = true;
            return;
        }
        done += n;
    }
    frames_ += uint64_t(count);
    sinceHeader_ += uint64_t(count);
    // At 44100 Hz and 441 frames a call, the header is rewritten on every hundredth call.
    if (sinceHeader_ >= uint64_t(rate_)) updateHeader();
}

void AudioOutput::setCapture(std::unique_ptr<WavWriter> capture) {
    std::lock_guard<std::mutex> lock(sinkMutex_);
    // Replacing a writer destroys the old one and closes its file; the lock keeps pull() from
    // writing to it meanwhile.
    capture_ = std::move(capture);
}

void AudioOutput::setObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(sinkMutex_);
    observer_ = std::move(observer);
}

void AudioOutput::pull(int16_t* out, int frames, int rate) {
    mixer_.render(out, frames, rate);
    {
        std::lock_guard<std::mutex> lock(sinkMutex_);
        if (capture_) capture_->write(out, frames);
        // Runs with sinkMutex_ held, so an observer must not call setCapture() or setObserver().
        if (observer_) observer_(out, frames, rate);
    }
    // Raised last: a thread that reads the new count through framesPulled() knows the sinks have
    // had those frames.
    pulled_.fetch_add(uint64_t(frames), std::memory_order_release);
}

NullAudioOutput::NullAudioOutput(Mixer& mixer, int rate, Clock clock, int bufferFrames)
    : AudioOutput(mixer), rate_(rate), clock_(clock), bufferFrames_(std::max(1, bufferFrames)) {
    // Started in the body, when all the members run() uses are initialised.
    thread_ = std::thread([this] { run(); });
}

NullAudioOutput::~NullAudioOutput() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void NullAudioOutput::advance(double seconds) {
    // The negated comparison also turns away NaN.
    if (clock_ != Clock::Frames || !(seconds > 0)) return;
    // At 22050 Hz, 0.25 seconds is 5512.5 frames: the first call mixes 5512 and carries 0.5, the
    // second mixes 5513. The carry is not under the mutex, so calls must not overlap.
    const double exact = seconds * rate_ + carry_;
    const double whole = std::floor(exact);
    carry_ = exact - whole;
    std::unique_lock<std::mutex> lock(mutex_);
    owed_ += int64_t(whole);
    wake_.notify_all();
    done_.wait(lock, [this] { return owed_ == 0 || stop_; });
}

void NullAudioOutput::run() {
    std::vector<int16_t> buffer;
    if (clock_ == Clock::RealTime) {
        buffer.resize(size_t(bufferFrames_) * 2);
        using C = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<C::duration>(
            std::chrono::duration<double>(double(bufferFrames_) / rate_));
        auto next = C::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            lock.unlock();
            pull(buffer.data(), bufferFrames_, rate_);
            // Adding to the planned time, not the current one, keeps delays from piling up; after
            // a late buffer the next follows at once.
            next += period;
            lock.lock();
            wake_.wait_until(lock, next, [this] { return stop_; });
        }
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || owed_ > 0; });
        if (stop_) break;
        // Limits the buffer for long requests: 1500000 owed frames are mixed as 1048576 and then
        // 451424.
        const int frames = int(std::min<int64_t>(owed_, 1 << 20));
        lock.unlock();
        if (buffer.size() < size_t(frames) * 2) buffer.resize(size_t(frames) * 2);
        pull(buffer.data(), frames, rate_);
        lock.lock();
        // Subtracted only after mixing, because advance() takes zero owed as the sign that its
        // sound is done.
        owed_ -= frames;
        if (owed_ == 0) done_.notify_all();
    }
    // Releases an advance() still waiting for frames that will no longer be mixed.
    done_.notify_all();
}

}  // namespace engine
