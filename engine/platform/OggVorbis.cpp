/*
 * Turns Ogg Vorbis bytes held in memory into float frames through vorbisfile, either as one whole
 * clip or piece by piece as a stream. Both ways open through openVorbis(), which reads from a
 * MemoryFile, so the bytes and the MemoryFile must stay where they are until ov_clear(). Both keep
 * at most two channels, force samples into -1..1, and treat a change of layout between chained
 * sections as an error. A stream that fails once stays failed: read() and rewind() then refuse at
 * once.
 */
#include "engine/platform/OggVorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

// vorbisfile reads through these over a block of memory.
struct MemoryFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Stays within 0..size, which memRead() relies on when it subtracts it from size.
    size_t at = 0;
};

// Follows fread: whole items are copied and their number returned. With 22 bytes left and items of
// 4, 22 / 4 gives 5 items, so 20 bytes move and 2 stay unread.
size_t memRead(void* ptr, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    const size_t left = f->size - f->at;
    const size_t n = std::min(count, left / size);
    if (n == 0) return 0;
    std::memcpy(ptr, f->data + f->at, n * size);
    f->at += n * size;
    return n;
}

// Any position from 0 to the size itself is accepted. For 100 bytes, SEEK_END with offset -10
// lands on 90, while a target of 101 is refused and leaves the position unchanged.
int memSeek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(f->at)
                                            : ogg_int64_t(f->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(f->size)) return -1;
    f->at = size_t(to);
    return 0;
}

long memTell(void* source) {
    return long(static_cast<MemoryFile*>(source)->at);
}

// The null entry is the close callback: ov_clear() then leaves the memory to its owner.
const ov_callbacks kMemoryCallbacks = {memRead, memSeek, nullptr, memTell};

const char* openError(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not Ogg Vorbis";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis header";
        case OV_EREAD:
            return "read error";
        default:
            return "damaged Ogg stream";
    }
}

// Opens `vf` over `file`; the channel count and rate checked. 0 or a reason.
const char* openVorbis(OggVorbis_File& vf, MemoryFile& file, int& rate, int& channels) {
    int rc = ov_open_callbacks(&file, &vf, nullptr, 0, kMemoryCallbacks);
    if (rc != 0) return openError(rc);
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) {
        // vorbisfile has opened by now, so a refusal here must release it. Callers therefore call
        // ov_clear() only after a null return.
        ov_clear(&vf);
        return "unsupported channel count or sample rate";
    }
    rate = int(info->rate);
    channels = info->channels;
    return nullptr;
}

// Copies decoded planar frames into interleaved ones, keeping at most two channels.
void interleave(float** planes, int fileChannels, long frames, float* out) {
    // One plane is already in interleaved order, and there is no second plane to read.
    if (fileChannels == 1) {
        std::memcpy(out, planes[0], size_t(frames) * sizeof(float));
        return;
    }
    for (long i = 0; i < frames; ++i) {
        out[2 * i] = planes[0][i];
        out[2 * i + 1] = planes[1][i];
    }
}

}  // namespace

bool decodeOggVorbis(const uint8_t* data, size_t size, SoundClip& out, std::string& error) {
    out = SoundClip();
    MemoryFile file{data, size, 0};
    OggVorbis_File vf;
    int rate = 0, fileChannels = 0;
    if (const char* why = openVorbis(vf, file, rate, fileChannels)) {
        error = why;
        return false;
    }
    const int channels = std::min(fileChannels, 2);
    // At 44100 Hz this is 30 * 44100 = 1323000 frames.
    const size_t maxFrames = size_t(kMaxClipSeconds * rate);
    SoundClip clip;
    clip.rate = rate;
    clip.channels = channels;
    bool ok = true;
    for (;;) {
        float** planes = nullptr;
        int section = 0;
        // 4096 is a ceiling, and fewer frames may come back. The planes belong to vorbisfile and
        // last only until its next call, so they are copied out in this pass.
        const long n = ov_read_float(&vf, &planes, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            error = n == OV_HOLE ? "data missing in the middle" : "damaged audio data";
            ok = false;
            break;
        }
        // A chained file whose later part changes the layout is not one clip.
        const vorbis_info* info = ov_info(&vf, section);
        if (!info || info->channels != fileChannels || info->rate != rate) {
            error = "channel count or rate changes inside the file";
            ok = false;
            break;
        }
        // Checked before the resize, so a long file is given up without growing past the limit.
        if (clip.frames() + size_t(n) > maxFrames) {
            error = "longer than an effect may be";
            ok = false;
            break;
        }
        const size_t at = clip.samples.size();
        clip.samples.resize(at + size_t(n) * size_t(channels));
        interleave(planes, fileChannels, n, clip.samples.data() + at);
    }
    // Every way out of the loop is a break, so that success and failure both pass through here.
    ov_clear(&vf);
    if (ok && clip.samples.empty()) {
        error = "no audio in the file";
        ok = false;
    }
    if (!ok) return false;
    // Decoded values of a damaged but accepted packet may lie far outside
    // full scale; keep them within it so that they cannot ruin the mix.
    for (float& s : clip.samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    out = std::move(clip);
    return true;
}

// Lives on the heap at a fixed address because vorbisfile keeps a pointer to `file`, which in turn
// points into `data`. Holding `data` here keeps the compressed bytes alive as long as the decoder.
struct OggVorbisStream::State {
    std::shared_ptr<const std::vector<uint8_t>> data;
    MemoryFile file;
    OggVorbis_File vf;
    bool open = false;
    bool broken = false;
};

std::unique_ptr<OggVorbisStream> OggVorbisStream::open(std::shared_ptr<const std::vector<uint8_t>> data,
                                                       std::string& error) {
    if (!data) {
        error = "no data";
        return nullptr;
    }
    std::unique_ptr<OggVorbisStream> s(new OggVorbisStream());
    s->state_ = std::make_unique<State>();
    State& st = *s->state_;
    st.data = std::move(data);
    st.file = MemoryFile{st.data->data(), st.data->size(), 0};
    int rate = 0, fileChannels = 0;
    if (const char* why = openVorbis(st.vf, st.file, rate, fileChannels)) {
        error = why;
        // `open` is still false, so the destructor skips ov_clear() on a decoder that openVorbis()
        // has already released.
        return nullptr;
    }
    st.open = true;
    s->rate_ = rate;
    s->fileChannels_ = fileChannels;
    s->channels_ = std::min(fileChannels, 2);
    return s;
}

OggVorbisStream::~OggVorbisStream() {
    if (state_ && state_->open) ov_clear(&state_->vf);
}

// Loops until `out` is full, so a short count means the end of the file was reached. Damage found
// partway returns -1 even if earlier passes of the same call had written frames; those are not
// reported.
long OggVorbisStream::read(float* out, long maxFrames) {
    State& st = *state_;
    if (st.broken) return -1;
    long total = 0;
    while (total < maxFrames) {
        float** planes = nullptr;
        int section = 0;
        const long n = ov_read_float(&st.vf, &planes, int(std::min<long>(maxFrames - total, 4096)), &section);
        if (n == 0) break;
        const vorbis_info* info = n > 0 ? ov_info(&st.vf, section) : nullptr;
        if (n < 0 || !info || info->channels != fileChannels_ || info->rate != rate_) {
            st.broken = true;
            return -1;
        }
        float* to = out + total * channels_;
        interleave(planes, fileChannels_, n, to);
        for (long i = 0; i < n * channels_; ++i)
            to[i] = std::isfinite(to[i]) ? std::clamp(to[i], -1.0f, 1.0f) : 0.0f;
        total += n;
    }
    return total;
}

// A failed seek marks the stream broken, so the next read() returns -1 rather than going on from
// an unknown position.
bool OggVorbisStream::rewind() {
    State& st = *state_;
    if (st.broken) return false;
    if (ov_pcm_seek(&st.vf, 0) != 0) {
        st.broken = true;
        return false;
    }
    return true;
}

}  // namespace engine
