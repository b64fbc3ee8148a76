// Sections, in order: stepFor, rampStep, approach, limit, Mixer, Mixer, Mixer, fold, send,
//  freeRetired, reportOnce, noticeMusicEnd, playBackgroundMusic, stopBackgroundMusic,
//  pauseBackgroundMusic, resumeBackgroundMusic, isBackgroundMusicPlaying, clipFor, playEffect,
//  stopAllEffects, pauseAllEffects, resumeAllEffects, setBackgroundMusicVolume, setEffectsVolume,
//  applyCommands, mixMusic, mixEffect, render.

#include "engine/platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

// Also the size of mix_ and gains_, so render() cuts a longer output buffer into pieces of this
// length.
constexpr int kChunkFrames = 1024;    // frames mixed at a time
constexpr long kDecodeFrames = 1024;  // music frames decoded at a time
constexpr size_t kQueueReserve = 64;  // commands between two buffers before the queue grows
constexpr size_t kRetiredReserve = 8;

// Source frames per output frame, as 32.32 fixed point.
uint64_t stepFor(int sourceRate, int outputRate) {
    // The upper 32 bits count whole source frames, the lower 32 the fraction: 22050 Hz played at
    // 44100 Hz gives 0x80000000, half a frame. The max avoids a division by zero.
    return (uint64_t(uint32_t(sourceRate)) << 32) / uint64_t(uint32_t(std::max(outputRate, 1)));
}

float rampStep(int rate) {
    // Gain change per output frame that takes a full fade from 0 to 1 through kRampSeconds. The
    // inner max keeps the step at 1 or less for very low rates.
    return float(1.0 / std::max(1.0, Mixer::kRampSeconds * rate));
}

// Moves `value` towards `target` by at most `step`.
inline float approach(float value, float target, float step) {
    // The min and max land exactly on the target, which the tests for a gain of 0 in mixMusic()
    // and mixEffect() rely on.
    if (value < target) return std::min(target, value + step);
    if (value > target) return std::max(target, value - step);
    return value;
}

// Soft limiter: up to the knee a sample passes unchanged. Above it the excess u is bent to u / (1
// + u), which leaves the knee at the same slope, so there is no corner. An input of 1 gives u = 1
// and lands halfway between the knee and full scale.
inline int16_t limit(float x) {
    constexpr float kKnee = Mixer::kLimiterKnee;
    const float a = std::fabs(x);
    if (a > kKnee) {
        const float u = (a - kKnee) / (1 - kKnee);
        const float bent = kKnee + (1 - kKnee) * u / (1 + u);
        x = x < 0 ? -bent : bent;
    }
    // Truncated towards zero: the bent curve stays below 1, so the result
    // stays below full scale.
    return int16_t(x * 32767.0f);
}

}  // namespace

// One music file being played or faded out. The engine thread builds it and hands it over in a
// PlayMusic command; from then on the output thread alone uses it, until it comes back through
// retired_ and toFree_ to be freed. The play position lies between the source frames prev and cur,
// with frac as the distance from prev in units of 1/2^32.
struct Mixer::MusicTrack {
    uint32_t id = 0;
    bool loop = true;
    std::unique_ptr<OggVorbisStream> stream;
    std::vector<float> buffer;  // decoded frames, interleaved
    long bufferFrames = 0, bufferAt = 0;
    bool primed = false;
    bool eof = false;
    int tailFrames = 0;  // frames fed past the end (not looped)
    bool ended = false;
    bool broken = false;
    bool stopping = false;
    float prev[2] = {0, 0}, cur[2] = {0, 0};
    uint32_t frac = 0;
    // gain follows target by one ramp step per output frame. Both at 0 means silent: the track
    // then ends if it is stopping, or holds its place if it is paused.
    float gain = 1, target = 1;

    // The next source frame into `f`; at the end of a loop the file starts again.
    void next(float* f) {
        if (bufferAt >= bufferFrames && !eof && !broken) refill();
        if (bufferAt < bufferFrames) {
            const int ch = stream->channels();
            const float* s = buffer.data() + bufferAt * ch;
            f[0] = s[0];
            f[1] = ch > 1 ? s[1] : s[0];
            ++bufferAt;
            return;
        }
        // Past the end the source is silence, so the last real frame is interpolated down to 0.
        // The count tells mixMusic() when only silence is left.
        f[0] = f[1] = 0;
        ++tailFrames;
    }
    void refill() {
        // Cleared first, so that a failed read or rewind leaves an empty buffer and next() gives
        // silence.
        bufferAt = bufferFrames = 0;
        long n = stream->read(buffer.data(), kDecodeFrames);
        if (n == 0 && loop) {
            // The file's last frame is followed by its first: no gap.
            if (!stream->rewind()) {
                broken = true;
                return;
            }
            n = stream->read(buffer.data(), kDecodeFrames);
            if (n == 0) eof = true;  // an empty file does not loop for ever
        }
        if (n < 0) {
            broken = true;
            return;
        }
        if (n == 0) eof = true;
        bufferFrames = n;
    }
};

// One sounding effect, used by the output thread only. It is finished once pos reaches the clip's
// frame count; a stopped voice is moved there as soon as it has faded out.
struct Mixer::EffectVoice {
    unsigned id = 0;
    std::shared_ptr<const SoundClip> clip;
    uint64_t pos = 0;
    uint32_t frac = 0;
    float gain = 1, target = 1;
    bool stopping = false;
};

// One request from the engine thread, applied in queue order at the start of a render(). Only the
// fields its kind needs are set: track for PlayMusic, clip and id for PlayEffect, value for the
// two volumes. The unique_ptr makes commands move-only.
struct Mixer::Command {
    enum class Kind {
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        PlayEffect,
        StopEffects,
        PauseEffects,
        ResumeEffects,
        MusicVolume,
        EffectsVolume
    };
    explicit Command(Kind k) : kind(k) {}
    Kind kind;
    unsigned id = 0;
    std::unique_ptr<MusicTrack> track;
    std::shared_ptr<const SoundClip> clip;
    float value = 0;
};

Mixer::Mixer() {
    // Both queues get the same room because applyCommands() swaps them.
    pending_.reserve(kQueueReserve);
    taken_.reserve(kQueueReserve);
    toFree_.reserve(kRetiredReserve);
    retired_.reserve(kRetiredReserve);
    tracks_.reserve(kRetiredReserve);
    voices_.reserve(maxEffects());
    mix_.resize(size_t(kChunkFrames) * 2);
    // Two tables in one: the first kChunkFrames entries are music gains, the rest effects gains.
    gains_.resize(size_t(kChunkFrames) * 2);
}

// Defined here, where MusicTrack, EffectVoice and Command are complete types, as destroying the
// containers that hold them requires.
Mixer::~Mixer() = default;

namespace {

// The queue of an output that has stopped pulling (no device, a stream that
// could not be opened) must not grow for ever: what it holds is folded into
// the state it would leave, and effects that never sounded are dropped.
template <class Command>
void fold(std::vector<Command>& queue, std::vector<Command>& dropped) {
    // Index of the last command of each group, -1 when there is none. Earlier ones of the same
    // group are overridden by it and need not be kept.
    int music = -1, musicPause = -1, effectsPause = -1, musicVolume = -1, effectsVolume = -1;
    for (int i = 0; i < int(queue.size()); ++i) {
        switch (queue[size_t(i)].kind) {
            case Command::Kind::PlayMusic:
            case Command::Kind::StopMusic:
                music = i;
                break;
            case Command::Kind::PauseMusic:
            case Command::Kind::ResumeMusic:
                musicPause = i;
                break;
            case Command::Kind::PauseEffects:
            case Command::Kind::ResumeEffects:
                effectsPause = i;
                break;
            case Command::Kind::MusicVolume:
                musicVolume = i;
                break;
            case Command::Kind::EffectsVolume:
                effectsVolume = i;
                break;
            default:
                break;
        }
    }
    std::vector<Command> kept;
    kept.reserve(queue.capacity());
    // The stops come first, so they end what the output was playing before and leave the kept
    // PlayMusic alone. For example play A, volume 0.5, play B, volume 0.2 becomes StopEffects,
    // StopMusic, play B, volume 0.2.
    kept.emplace_back(Command::Kind::StopEffects);
    kept.emplace_back(Command::Kind::StopMusic);
    for (int i : {music, musicPause, effectsPause, musicVolume, effectsVolume})
        if (i >= 0 && queue[size_t(i)].kind != Command::Kind::StopMusic)
            kept.push_back(std::move(queue[size_t(i)]));
    // All old entries, including the emptied ones, go to the caller, which destroys their tracks
    // and clips after releasing the lock.
    for (auto& c : queue) dropped.push_back(std::move(c));
    queue.swap(kept);
}

// Folding leaves at most 7 commands: the two stops and one for each of the five groups.
constexpr size_t kMaxQueued = 512;

}  // namespace

void Mixer::send(Command&& command) {
    // Declared outside the locked block so that they are destroyed after the mutex is released;
    // freeing a decoder under it could make applyCommands() miss its turn.
    std::vector<std::unique_ptr<MusicTrack>> done;
    std::vector<Command> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.size() >= kMaxQueued) fold(pending_, dropped);
        pending_.push_back(std::move(command));
        if (!toFree_.empty()) done.swap(toFree_);
    }
    // What the output has finished with, and what was folded away, is freed
    // here, unlocked.
}

void Mixer::freeRetired() {
    std::vector<std::unique_ptr<MusicTrack>> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!toFree_.empty()) done.swap(toFree_);
    }
}

bool Mixer::reportOnce(const std::string& path, const char* what, const std::string& why) {
    // The path alone is the key, so a file reported as music is not reported again as an effect.
    // clipFor() also reads this set to avoid trying a bad file twice.
    if (!reported_.insert(path).second) return false;
    log("audio: cannot play %s %s (%s)", what, path.c_str(), why.c_str());
    return true;
}

// The output thread does not log damage itself: render() leaves the id of the broken track in
// musicBroken_, and the engine thread picks it up here. If another track has become current since,
// the id is only marked as seen, because musicPath_ no longer names the broken file.
void Mixer::noticeMusicEnd() {
    const uint32_t broken = musicBroken_.load(std::memory_order_acquire);
    if (broken != 0 && broken != brokenReported_) {
        brokenReported_ = broken;
        if (broken == musicId_) log("audio: music %s is damaged, it stopped", musicPath_.c_str());
    }
}

void Mixer::playBackgroundMusic(const std::string& path, bool loop) {
    noticeMusicEnd();
    // The music playing stops whatever comes of the new one.
    send(Command(Command::Kind::StopMusic));
    // Cleared before loading, so each early return below leaves isBackgroundMusicPlaying() false.
    musicId_ = 0;
    musicPath_.clear();

    auto data = std::make_shared<std::vector<uint8_t>>();
    FileUtils* files = FileUtils::getInstance();
    if (!files->getDataFromFile(path, *data)) {
        reportOnce(path, "music", files->isFileExist(path) ? "unreadable" : "file not found");
        return;
    }
    std::string error;
    auto track = std::make_unique<MusicTrack>();
    track->stream = OggVorbisStream::open(std::move(data), error);
    if (!track->stream) {
        reportOnce(path, "music", error);
        return;
    }
    // refill() writes up to kDecodeFrames frames without resizing: 1024 stereo frames need 2048
    // floats.
    track->buffer.resize(size_t(kDecodeFrames) * size_t(track->stream->channels()));
    track->loop = loop;
    static uint32_t nextMusicId = 1;
    track->id = nextMusicId++;
    // 0 stands for no music in musicId_ and musicBroken_, so the counter skips it when it wraps.
    if (nextMusicId == 0) nextMusicId = 1;
    musicId_ = track->id;
    musicPath_ = path;
    Command c(Command::Kind::PlayMusic);
    c.track = std::move(track);
    send(std::move(c));
}

void Mixer::stopBackgroundMusic() {
    musicId_ = 0;
    musicPath_.clear();
    send(Command(Command::Kind::StopMusic));
}

void Mixer::pauseBackgroundMusic() {
    // The engine thread's own copy of the pause state; the output keeps renderMusicPaused_.
    // Starting another track does not clear it, so music started while paused waits silently at
    // its beginning until resumed.
    musicPaused_ = true;
    send(Command(Command::Kind::PauseMusic));
}

void Mixer::resumeBackgroundMusic() {
    musicPaused_ = false;
    send(Command(Command::Kind::ResumeMusic));
}

bool Mixer::isBackgroundMusicPlaying() const {
    // Comparing ids rather than keeping a flag means that the end of an earlier, faded-out track
    // does not make the current one look finished.
    return musicId_ != 0 && !musicPaused_ && musicEnded_.load(std::memory_order_acquire) != musicId_;
}

// Effects are decoded whole on first use, and later plays share the same samples.
std::shared_ptr<const SoundClip> Mixer::clipFor(const std::string& path) {
    auto it = clips_.find(path);
    if (it != clips_.end()) return it->second;
    // A path that has failed before, as an effect or as music, gives null without reading the file
    // again.
    if (reported_.count(path)) return nullptr;
    std::vector<uint8_t> data;
    FileUtils* files = FileUtils::getInstance();
    if (!files->getDataFromFile(path, data)) {
        reportOnce(path, "effect", files->isFileExist(path) ? "unreadable" : "file not found");
        return nullptr;
    }
    auto clip = std::make_shared<SoundClip>();
    std::string error;
    if (!decodeOggVorbis(data.data(), data.size(), *clip, error)) {
        reportOnce(path, "effect", error);
        return nullptr;
    }
    clips_.emplace(path, clip);
    return clip;
}

// Returns a non-zero id once the play is queued, or 0 when effects are paused or the clip cannot
// be had. freeRetired() is called up front because those early returns never reach send().
unsigned Mixer::playEffect(const std::string& path) {
    noticeMusicEnd();
    freeRetired();
    if (effectsPaused_) return 0;  // a one-shot asked for while paused is not kept for later
    std::shared_ptr<const SoundClip> clip = clipFor(path);
    if (!clip) return 0;
    Command c(Command::Kind::PlayEffect);
    c.id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    c.clip = std::move(clip);
    const unsigned id = c.id;
    send(std::move(c));
    return id;
}

void Mixer::stopAllEffects() {
    send(Command(Command::Kind::StopEffects));
}
void Mixer::pauseAllEffects() {
    effectsPaused_ = true;
    send(Command(Command::Kind::PauseEffects));
}
void Mixer::resumeAllEffects() {
    effectsPaused_ = false;
    send(Command(Command::Kind::ResumeEffects));
}

void Mixer::setBackgroundMusicVolume(float volume) {
    Command c(Command::Kind::MusicVolume);
    // 1.7 becomes 1 and -0.2 becomes 0. NaN needs the separate test because clamp would let it
    // through into the mix.
    c.value = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    send(std::move(c));
}
void Mixer::setEffectsVolume(float volume) {
    Command c(Command::Kind::EffectsVolume);
    c.value = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    send(std::move(c));
}

// ---- output thread ----

void Mixer::applyCommands() {
    {
        // A busy engine thread holds the lock only to queue a command; if it
        // does right now, its commands wait for the next buffer.
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;
        // taken_ was emptied at the end of the previous call, so the engine thread gets back an
        // empty queue with its memory kept.
        taken_.swap(pending_);
        for (auto& t : retired_) toFree_.push_back(std::move(t));
    }
    // Only emptied pointers are left here; the tracks themselves went to toFree_. When the lock
    // was not available, this line is not reached and they wait in retired_.
    retired_.clear();
    for (Command& c : taken_) {
        switch (c.kind) {
            case Command::Kind::PlayMusic:
                // A new track starts at full gain without a fade-in, or at 0 when paused, so that
                // nothing sounds before the resume.
                c.track->gain = renderMusicPaused_ ? 0.0f : 1.0f;
                c.track->target = c.track->gain;
                tracks_.push_back(std::move(c.track));
                break;
            case Command::Kind::StopMusic:
                // Stopping only sets the fade going; mixMusic() marks the track as ended once its
                // gain is 0, and render() then retires it.
                for (auto& t : tracks_) {
                    t->stopping = true;
                    t->target = 0;
                }
                break;
            case Command::Kind::PauseMusic:
                renderMusicPaused_ = true;
                break;
            case Command::Kind::ResumeMusic:
                renderMusicPaused_ = false;
                break;
            case Command::Kind::PlayEffect: {
                if (renderEffectsPaused_) break;
                if (int(voices_.size()) >= maxEffects()) {
                    // All voices busy: the one that has sounded longest gives way.
                    auto oldest = std::max_element(
                        voices_.begin(), voices_.end(),
                        [](const EffectVoice& a, const EffectVoice& b) { return a.pos < b.pos; });
                    voices_.erase(oldest);
                }
                EffectVoice v;
                v.id = c.id;
                v.clip = std::move(c.clip);
                voices_.push_back(std::move(v));
                break;
            }
            case Command::Kind::StopEffects:
                for (auto& v : voices_) {
                    v.stopping = true;
                    v.target = 0;
                }
                break;
            case Command::Kind::PauseEffects:
                renderEffectsPaused_ = true;
                break;
            case Command::Kind::ResumeEffects:
                renderEffectsPaused_ = false;
                break;
            case Command::Kind::MusicVolume:
                // Only the target changes; render() ramps towards it, so a volume change does not
                // click.
                musicVolumeTarget_ = c.value;
                break;
            case Command::Kind::EffectsVolume:
                effectsVolumeTarget_ = c.value;
                break;
        }
    }
    taken_.clear();
    // The current track is the last one; every earlier one fades out.
    for (size_t i = 0; i + 1 < tracks_.size(); ++i) {
        tracks_[i]->stopping = true;
        tracks_[i]->target = 0;
    }
    // Targets are set after the whole batch, so only the final pause state counts: a pause and a
    // resume taken together cause no dip. Stopping tracks are left out, or a resume would bring
    // them back.
    for (auto& t : tracks_)
        if (!t->stopping) t->target = renderMusicPaused_ ? 0.0f : 1.0f;
    for (auto& v : voices_)
        if (!v.stopping) v.target = renderEffectsPaused_ ? 0.0f : 1.0f;
}

// Adds one track to the stereo mix, resampling by linear interpolation between prev and cur.
// `volume` holds one gain for each output frame of this chunk.
void Mixer::mixMusic(MusicTrack& t, float* mix, const float* volume, int frames, int rate) {
    if (t.ended || t.broken) return;
    const uint64_t step = stepFor(t.stream->rate(), rate);
    const float ramp = rampStep(rate);
    // Interpolation needs two source frames before the first output frame. A file of one frame
    // gets silence as its second.
    if (!t.primed) {
        t.next(t.prev);
        t.next(t.cur);
        t.primed = true;
    }
    for (int i = 0; i < frames; ++i) {
        if (t.gain == 0 && t.target == 0) {
            // Faded out: a stopped track ends, a paused one holds its place.
            if (t.stopping) t.ended = true;
            return;
        }
        // Scales the 32-bit fraction to the range 0 to 1.
        const float f = float(t.frac) * (1.0f / 4294967296.0f);
        const float g = t.gain * volume[i];
        mix[2 * i] += (t.prev[0] + (t.cur[0] - t.prev[0]) * f) * g;
        mix[2 * i + 1] += (t.prev[1] + (t.cur[1] - t.prev[1]) * f) * g;
        t.gain = approach(t.gain, t.target, ramp);
        // With a step of 0x80000000, frac goes 0, 0x80000000, 0, and the carry into the upper half
        // is 0, then 1: a new source frame is read on every second output frame.
        const uint64_t acc = uint64_t(t.frac) + step;
        t.frac = uint32_t(acc);
        // A source faster than the output moves several frames at once: 48000 Hz played at 16000
        // Hz takes three, and only the last two stay in prev and cur.
        for (uint64_t k = acc >> 32; k > 0; --k) {
            t.prev[0] = t.cur[0];
            t.prev[1] = t.cur[1];
            t.next(t.cur);
        }
        if (t.broken) return;
        // After two tail frames both prev and cur are silence, so the last real frame has been
        // played out in full.
        if (t.eof && t.tailFrames >= 2) {
            t.ended = true;
            return;
        }
    }
}

// Works like mixMusic(), but the whole clip is in memory, so the two frames to interpolate are
// found by index instead of being kept in the voice.
void Mixer::mixEffect(EffectVoice& v, float* mix, const float* volume, int frames, int rate) {
    const SoundClip& c = *v.clip;
    const uint64_t n = c.frames();
    const uint64_t step = stepFor(c.rate, rate);
    const float ramp = rampStep(rate);
    const int ch = c.channels;
    const float* s = c.samples.data();
    for (int i = 0; i < frames && v.pos < n; ++i) {
        if (v.gain == 0 && v.target == 0) {
            // Moving to the end makes render() remove the voice. A voice that is merely paused
            // keeps pos and goes on from there.
            if (v.stopping) v.pos = n;
            return;
        }
        const float f = float(v.frac) * (1.0f / 4294967296.0f);
        const float* a = s + v.pos * uint64_t(ch);
        // The last frame has no successor: it is interpolated towards silence, and reading a[ch]
        // would go past the samples.
        const bool last = v.pos + 1 >= n;
        const float g = v.gain * volume[i];
        const float l0 = a[0], r0 = ch > 1 ? a[1] : a[0];
        const float l1 = last ? 0.0f : a[ch], r1 = last ? 0.0f : (ch > 1 ? a[ch + 1] : a[ch]);
        mix[2 * i] += (l0 + (l1 - l0) * f) * g;
        mix[2 * i + 1] += (r0 + (r1 - r0) * f) * g;
        v.gain = approach(v.gain, v.target, ramp);
        const uint64_t acc = uint64_t(v.frac) + step;
        v.frac = uint32_t(acc);
        // This may step beyond n when the clip's rate is higher than the output's, so the end is
        // tested with < and >=, not for equality.
        v.pos += acc >> 32;
    }
}

// Fills `out` with `frames` stereo frames, left and right interleaved. Commands are applied once,
// before the first chunk, so one buffer is mixed from one set of targets.
void Mixer::render(int16_t* out, int frames, int rate) {
    applyCommands();
    const float ramp = rampStep(rate);
    float* mix = mix_.data();
    int left = frames;
    while (left > 0) {
        const int n = std::min(left, kChunkFrames);
        std::fill(mix, mix + 2 * n, 0.0f);
        float* musicGain = gains_.data();
        float* effectsGain = musicGain + kChunkFrames;
        for (int i = 0; i < n; ++i) {
            // The volume ramps are worked out once per chunk and shared by all tracks or voices.
            // Advancing them inside the mixing functions would move them once for each source, and
            // fades would run faster the more was playing.
            musicGain[i] = musicVolume_ = approach(musicVolume_, musicVolumeTarget_, ramp);
            effectsGain[i] = effectsVolume_ = approach(effectsVolume_, effectsVolumeTarget_, ramp);
        }
        for (auto& t : tracks_) mixMusic(*t, mix, musicGain, n, rate);
        for (auto& v : voices_) mixEffect(v, mix, effectsGain, n, rate);
        // Sources are summed as floats and limited only here, so loud passages of several sources
        // are bent together rather than cut one by one.
        for (int i = 0; i < 2 * n; ++i) out[i] = limit(mix[i]);
        out += 2 * n;
        left -= n;
    }
    // Finished voices go; decoders go back to the engine thread to be freed.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        MusicTrack& t = **it;
        if (t.ended || t.broken) {
            // The release stores pair with the acquire loads in noticeMusicEnd() and
            // isBackgroundMusicPlaying(). A broken track sets both ids: it has ended as well.
            if (t.broken) musicBroken_.store(t.id, std::memory_order_release);
            musicEnded_.store(t.id, std::memory_order_release);
            // Moved, not destroyed, because freeing a decoder could hold up the output thread. The
            // next applyCommands() that gets the lock passes it on.
            retired_.push_back(std::move(*it));
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
    // Removing a voice drops only its share of the clip; clips_ holds another, so the samples stay
    // for the next play.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const EffectVoice& v) { return v.pos >= v.clip->frames(); }),
                  voices_.end());
    playingEffects_.store(int(voices_.size()), std::memory_order_relaxed);
    framesRendered_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

}  // namespace engine
