/*
 * Finds the files a picture may be read from, loads the first usable one and turns it into RGBA
 * pixels or ETC1 blocks. pictureFilesFor() names the candidates, readEncodedPicture() reads one
 * and takes its size from the header, and decodePicture() does the costly part; loadPicture() runs
 * the last two on the calling thread. PictureLoader splits them instead: load() reads at once and
 * queues the job, and a single background thread decodes it unless take() gets there first. The
 * job's state, changed under its own mutex, settles which thread decodes. setPreparedPictures()
 * has to run before loose files can find their variants.
 */
#include "engine/platform/Picture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

namespace engine {

namespace {

// Each byte is widened before the shift, since a high byte moved by 24 would not fit a signed int.
// Bytes 00 00 01 00 give 256.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t bigEndian16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

bool sideFits(uint32_t side) {
    return side > 0 && side <= kMaxPngSide;
}

// Needs 24 bytes: signature (0-7), chunk length (8-11), "IHDR" (12-15), width (16-19) and height
// (20-23). Nothing after that is looked at, so a PNG can pass here and still fail to decode.
bool readPngSize(const uint8_t* data, size_t size, int& width, int& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    if (!sideFits(w) || !sideFits(h)) return false;
    width = int(w);
    height = int(h);
    return true;
}

// PKM 1.0: "PKM 10", format 0 (ETC1 RGB, no mipmaps), the padded and the
// original size, all big-endian; the blocks follow.
constexpr size_t kPkmHeader = 16;

bool readPkmHeader(const uint8_t* data, size_t size, int& width, int& height) {
    if (size < kPkmHeader || std::memcmp(data, "PKM 10", 6) != 0 || bigEndian16(data + 6) != 0) return false;
    const uint32_t paddedW = bigEndian16(data + 8), paddedH = bigEndian16(data + 10);
    const uint32_t w = bigEndian16(data + 12), h = bigEndian16(data + 14);
    // Only pictures that fill their blocks are prepared: the texture is the picture.
    if (!sideFits(w) || !sideFits(h) || w != paddedW || h != paddedH || w % 4 || h % 4) return false;
    // ETC1 stores each 4x4 block in 8 bytes. A 64x32 picture has 16 * 8 blocks, so 1024 bytes plus
    // the header make 1040; a shorter or longer file is refused.
    if (size != kPkmHeader + size_t(w / 4) * size_t(h / 4) * 8) return false;
    width = int(w);
    height = int(h);
    return true;
}

// Succeeds only when the header gives a usable size. On failure `out` may already hold the kind
// and bytes of the rejected file, so the caller has to overwrite or clear it. An empty path stands
// for a variant that is not available.
bool readFile(const std::string& path, EncodedPicture::Kind kind, EncodedPicture& out) {
    if (path.empty()) return false;
    out.kind = kind;
    if (!FileUtils::getInstance()->getDataFromFile(path, out.bytes) || out.bytes.empty()) return false;
    const uint8_t* d = out.bytes.data();
    const size_t n = out.bytes.size();
    switch (kind) {
        case EncodedPicture::Kind::Pkm:
            return readPkmHeader(d, n, out.width, out.height);
        case EncodedPicture::Kind::Qoi:
            return readQoiSize(d, n, out.width, out.height);
        case EncodedPicture::Kind::Png:
            return readPngSize(d, n, out.width, out.height);
    }
    return false;
}

// Either both are empty, which turns prepared variants off for loose files, or both end in a
// slash. No lock guards them.
std::string g_contentDir, g_preparedDir;

// An empty name stays empty; adding a slash would turn "not set" into the root directory.
std::string withSlash(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

// `variant` when it exists and is no older than `png`.
std::string freshVariant(const std::string& variant, const std::filesystem::file_time_type& png) {
    // With an error code a missing variant is an ordinary result here, not an exception.
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(variant, ec);
    return !ec && t >= png ? variant : std::string();
}

}  // namespace

void setPreparedPictures(const std::string& contentDir, const std::string& preparedDir) {
    const bool both = !contentDir.empty() && !preparedDir.empty();
    g_contentDir = both ? withSlash(contentDir) : "";
    g_preparedDir = both ? withSlash(preparedDir) : "";
}

// Always fills in the PNG path; a variant left empty means there is none to use. Package paths,
// marked by "!/", are tested for existence alone, while loose files also compare modification
// times.
PictureFiles pictureFilesFor(const std::string& pngPath) {
    PictureFiles files;
    files.png = pngPath;
    const std::string ext = ".png";
    if (pngPath.find("!/") != std::string::npos) {
        // In a package the variants lie beside their PNG, packed with it.
        if (pngPath.size() <= ext.size() ||
            pngPath.compare(pngPath.size() - ext.size(), ext.size(), ext) != 0)
            return files;
        const std::string base = pngPath.substr(0, pngPath.size() - ext.size());
        const FileUtils* fu = FileUtils::getInstance();
        if (fu->isFileExist(base + ".qoi")) files.qoi = base + ".qoi";
        if (fu->isFileExist(base + ".pkm")) files.etc1 = base + ".pkm";
        return files;
    }
    // The length test comes first: it demands at least one character between the directory and the
    // extension, and keeps the subtractions below from wrapping.
    if (g_contentDir.empty() || pngPath.size() <= g_contentDir.size() + ext.size() ||
        pngPath.compare(0, g_contentDir.size(), g_contentDir) != 0 ||
        pngPath.compare(pngPath.size() - ext.size(), ext.size(), ext) != 0)
        return files;
    std::error_code ec;
    const auto pngTime = std::filesystem::last_write_time(pngPath, ec);
    if (ec) return files;
    // Swaps the directory and drops the extension. With "data/" and "cache/", "data/ui/a.png"
    // keeps 13 - 5 - 4 = 4 characters, "ui/a", and becomes "cache/ui/a".
    const std::string base =
        g_preparedDir +
        pngPath.substr(g_contentDir.size(), pngPath.size() - g_contentDir.size() - ext.size());
    files.qoi = freshVariant(base + ".qoi", pngTime);
    files.etc1 = freshVariant(base + ".pkm", pngTime);
    return files;
}

// The smallest QOI file is a 14-byte header plus an 8-byte end marker.
bool readQoiSize(const uint8_t* data, size_t size, int& width, int& height) {
    if (size < 14 + 8 || std::memcmp(data, "qoif", 4) != 0) return false;
    const uint32_t w = bigEndian32(data + 4), h = bigEndian32(data + 8);
    if (!sideFits(w) || !sideFits(h)) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool decodeQoi(const uint8_t* data, size_t size, PictureData& out) {
    out = PictureData{};
    int w = 0, h = 0;
    // qoi_decode() takes the size as an int, so larger input is refused before the cast.
    if (!readQoiSize(data, size, w, h) || size > size_t(INT32_MAX)) return false;
    qoi_desc desc;
    // Asking for 4 channels yields RGBA even from a file stored as RGB, which the byte count below
    // depends on.
    void* pixels = qoi_decode(data, int(size), &desc, 4);
    if (!pixels) return false;
    const size_t bytes = size_t(desc.width) * size_t(desc.height) * 4;
    out.format = PictureData::Format::RGBA8;
    out.width = int(desc.width);
    out.height = int(desc.height);
    out.bytes.assign(static_cast<uint8_t*>(pixels), static_cast<uint8_t*>(pixels) + bytes);
    std::free(pixels);
    return true;
}

bool readPkm(const uint8_t* data, size_t size, PictureData& out) {
    out = PictureData{};
    int w = 0, h = 0;
    if (!readPkmHeader(data, size, w, h)) return false;
    out.format = PictureData::Format::ETC1;
    out.width = w;
    out.height = h;
    out.bytes.assign(data + kPkmHeader, data + size);
    return true;
}

// Tries ETC1 if the caller allows it, then QOI, then PNG. A file with a bad header falls through
// to the next just like a missing one, but the body is not checked until decodePicture().
bool readEncodedPicture(const PictureFiles& files, bool etc1, EncodedPicture& out) {
    using Kind = EncodedPicture::Kind;
    if ((etc1 && readFile(files.etc1, Kind::Pkm, out)) || readFile(files.qoi, Kind::Qoi, out) ||
        readFile(files.png, Kind::Png, out))
        return true;
    out = EncodedPicture{};
    return false;
}

bool decodePicture(const EncodedPicture& in, PictureData& out) {
    const uint8_t* d = in.bytes.data();
    const size_t n = in.bytes.size();
    switch (in.kind) {
        case EncodedPicture::Kind::Pkm:
            return readPkm(d, n, out);
        case EncodedPicture::Kind::Qoi:
            return decodeQoi(d, n, out);
        case EncodedPicture::Kind::Png: {
            Image image;
            out = PictureData{};
            if (!decodePng(d, n, image)) return false;
            out.width = image.width;
            out.height = image.height;
            out.bytes = std::move(image.rgba);
            return true;
        }
    }
    return false;
}

bool loadPicture(const PictureFiles& files, bool etc1, PictureData& out) {
    EncodedPicture encoded;
    if (readEncodedPicture(files, etc1, encoded) && decodePicture(encoded, out)) return true;
    // A variant that does not decode: the PNG is the picture.
    if (encoded.kind != EncodedPicture::Kind::Png &&
        readFile(files.png, EncodedPicture::Kind::Png, encoded) && decodePicture(encoded, out))
        return true;
    out = PictureData{};
    return false;
}

// --- PictureLoader

void PictureLoader::Job::decode() {
    // A file that does not decode leaves the data empty: the texture then reads
    // the picture again on its own thread (the PNG in the end).
    PictureData data;
    // The size was published from the header when the job was made, so a result of another size is
    // dropped. No lock is held while decoding: the Decoding state already reserves `encoded_` for
    // this thread.
    if (!decodePicture(encoded_, data) || data.width != width_ || data.height != height_)
        data = PictureData{};
    std::lock_guard<std::mutex> lock(mutex_);
    encoded_ = EncodedPicture{};
    data_ = std::move(data);
    state_ = State::Done;
    done_.notify_all();
}

// Decodes on the calling thread if the loader has not begun, waits if it has, and otherwise hands
// over the finished data. The data is moved out, so a second call returns an empty picture.
PictureData PictureLoader::Job::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ == State::Queued) {
        state_ = State::Decoding;  // the loader skips it now
        // decode() locks the same mutex, which is not recursive, so holding it here would
        // deadlock.
        lock.unlock();
        decode();
        lock.lock();
    }
    done_.wait(lock, [this] { return state_ == State::Done || state_ == State::Taken; });
    PictureData out = std::move(data_);
    data_ = PictureData{};
    state_ = State::Taken;
    return out;
}

PictureLoader& PictureLoader::instance() {
    static PictureLoader loader;
    return loader;
}

// The lock is released before the join because run() needs it to see `stopping_`. Jobs still
// queued are left undecoded by the loader; take() can still decode them.
PictureLoader::~PictureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Returns null when no candidate can be read. The job's fields are set without its lock because no
// other thread can see it until it is queued.
std::shared_ptr<PictureLoader::Job> PictureLoader::load(const PictureFiles& files, bool etc1) {
    auto job = std::make_shared<Job>();
    job->files_ = files;
    if (!readEncodedPicture(files, etc1, job->encoded_)) return nullptr;
    job->etc1_ = etc1;
    job->width_ = job->encoded_.width;
    job->height_ = job->encoded_.height;
    if (job->encoded_.kind == EncodedPicture::Kind::Pkm) {
        // Already in the GPU's format: nothing to decode.
        job->state_ = Job::State::Decoding;
        job->decode();
        return job;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The thread starts with the first job that needs decoding. It blocks on the mutex held here
    // until the job is in the queue.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    queue_.push_back(job);
    wake_.notify_one();
    return job;
}

uint64_t PictureLoader::decodesOnLoader() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decodesOnLoader_;
}

void PictureLoader::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        // The queue does not keep jobs alive. Locking the entry gives a reference that holds the
        // job through the decode, or null if its owners have let it go.
        std::shared_ptr<Job> job = queue_.front().lock();
        queue_.pop_front();
        if (!job) {  // dropped before it was decoded
            if (queue_.empty()) idle_.notify_all();
            continue;
        }
        // Tells waitUntilIdle() that work goes on even though the queue may now be empty.
        busy_ = true;
        lock.unlock();
        bool mine = false;
        {
            std::lock_guard<std::mutex> jobLock(job->mutex_);
            // take() makes the same test under the same mutex, so exactly one side moves the job
            // out of Queued and decodes it.
            if (job->state_ == Job::State::Queued) {
                job->state_ = Job::State::Decoding;
                mine = true;
            }
        }
        if (mine) job->decode();
        // This may be the last reference, so the job is freed before the loader's lock is taken
        // again.
        job.reset();
        lock.lock();
        if (mine) ++decodesOnLoader_;
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

// Idle means an empty queue and no job in hand. If the thread was never started, it returns at
// once.
void PictureLoader::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || !thread_.joinable(); });
}

}  // namespace engine
