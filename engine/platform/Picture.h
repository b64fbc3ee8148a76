#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// The files a picture can be read from: its PNG and the variants the content
// build prepared from it (any may be absent, "" then). The variants hold the
// same picture: QOI losslessly, ETC1 (a PKM file, opaque pictures whose
// sides are multiples of 4) as the GPU's own compressed format.
struct PictureFiles {
    std::string png;
    std::string qoi;
    std::string etc1;
};

// Where the content build put the prepared variants: a folder laid out as
// the content folder, holding NAME.qoi (and NAME.pkm where there is one) for
// each NAME.png. "" for either: none (the default).
void setPreparedPictures(const std::string& contentDir, const std::string& preparedDir);
// The files of the picture at `pngPath`: the PNG, and its variants when the
// PNG lies in the content folder and they exist and are no older than it (a
// picture redrawn since the last build is read from its PNG). In a zip
// package ("<package>!/...") the variants are NAME.qoi and NAME.pkm beside
// NAME.png, packed with it.
PictureFiles pictureFilesFor(const std::string& pngPath);

// A picture's pixels as a renderer takes them. RGBA8: width x height x 4
// bytes, straight alpha, rows top to bottom. ETC1: the compressed blocks
// (width / 4 x height / 4 x 8 bytes, rows of blocks top to bottom), opaque.
struct PictureData {
    enum class Format { RGBA8, ETC1 };
    Format format = Format::RGBA8;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    bool empty() const { return bytes.empty(); }
};

// A picture's file as read, not yet decoded: which variant, its bytes, and
// the size its header declares.
struct EncodedPicture {
    enum class Kind { Png, Qoi, Pkm };
    Kind kind = Kind::Png;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// Reads the file of the variant to use: the ETC1 one when `etc1` is accepted
// and there is one, else the QOI one, else the PNG; a variant whose header
// cannot be read falls back to the next. False when none can be read.
bool readEncodedPicture(const PictureFiles& files, bool etc1, EncodedPicture& out);
// Decodes what readEncodedPicture read (ETC1 stays compressed). False (out
// empty) on a bad file.
bool decodePicture(const EncodedPicture& in, PictureData& out);
// Both: reads and decodes, falling back to the PNG when a variant does not decode.
bool loadPicture(const PictureFiles& files, bool etc1, PictureData& out);

// QOI and PKM in memory (the variants' formats); the header only, or all.
bool readQoiSize(const uint8_t* data, size_t size, int& width, int& height);
bool decodeQoi(const uint8_t* data, size_t size, PictureData& out);
bool readPkm(const uint8_t* data, size_t size, PictureData& out);

// Reads pictures ahead of time on a thread of its own, so that the engine
// thread finds them ready when it first draws them.
//
// load() reads the picture's file on the calling thread (its header gives the
// size at once), queues the decoding and returns the job; null when no file
// of the picture can be read. take() hands the pixels out once: a job the
// loader finished gives what it decoded; one it has not begun is decoded on
// the calling thread instead (a picture needed now does not wait behind
// others); one being decoded is waited for.
class PictureLoader {
public:
    class Job {
    public:
        // The picture's data (once; empty afterwards or when it could not be read).
        PictureData take();
        int width() const { return width_; }
        int height() const { return height_; }
        bool etc1Accepted() const { return etc1_; }

    private:
        friend class PictureLoader;
        enum class State { Queued, Decoding, Done, Taken };
        void decode();  // mutex_ not held; state_ is Decoding
        PictureFiles files_;
        bool etc1_ = false;
        int width_ = 0, height_ = 0;
        EncodedPicture encoded_;
        std::mutex mutex_;
        std::condition_variable done_;
        State state_ = State::Queued;
        PictureData data_;
    };

    static PictureLoader& instance();
    ~PictureLoader();

    std::shared_ptr<Job> load(const PictureFiles& files, bool etc1);
    // Pictures decoded on the loader's thread since the start (tests, benchmarks).
    uint64_t decodesOnLoader() const;
    // Waits until the loader has nothing queued and nothing in hand (tests,
    // benchmarks: the time a play lasts before its end is decoding time).
    void waitUntilIdle();

private:
    PictureLoader() = default;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::weak_ptr<Job>> queue_;
    std::thread thread_;
    bool stopping_ = false;
    bool busy_ = false;  // a job is being decoded
    uint64_t decodesOnLoader_ = 0;
};

}  // namespace engine
