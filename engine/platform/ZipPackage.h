#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

// A zip archive read in place: an installed Android app's package (an APK, whose
// content files are the "assets/..." entries) or any zip made from the content
// folder. Entries may be stored or deflated.
//
// A deflated entry is read through libzip, which checks its CRC on every read.
// A stored entry (pictures and sounds, as aapt stores them) is copied straight
// out of the archive at its data offset, after its local header has been
// checked against the central directory (name, method, sizes, CRC); its CRC is
// checked on the first read that succeeds and not again while the package is
// open (the package file is never rewritten in place, and on a phone the
// installer has verified its signature over its whole content).
//
// The central directory is read once when the package opens; lookups by entry
// name need no reading. A package that cannot be opened (missing, truncated,
// central directory damaged) gives nullptr and one log line. Entry names are
// only ever compared with the names asked for; nothing is extracted, so an
// entry name can never lead anywhere outside the package.
//
// contains() and read() may be called from any thread.
class ZipPackage {
public:
    static std::unique_ptr<ZipPackage> open(const std::string& path);
    // The same on an archive in memory (fuzzing); `name` is used in log lines.
    static std::unique_ptr<ZipPackage> openMemory(std::vector<uint8_t> bytes, const std::string& name);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    const std::string& path() const { return path_; }
    // Whether the package holds a file entry of exactly this name.
    bool contains(const std::string& entry) const;
    // The whole entry. False (and out emptied) when it is missing (silently)
    // or cannot be read: damaged data, a wrong CRC, an unknown method (each
    // with one log line naming the entry).
    bool read(const std::string& entry, std::vector<uint8_t>& out) const;
    size_t entryCount() const { return entries_.size(); }
    // The file entries' names, in central-directory order.
    std::vector<std::string> entryNames() const;

    // The largest entry read (its declared uncompressed size).
    static constexpr uint64_t kMaxEntryBytes = 64u * 1024u * 1024u;

private:
    static constexpr uint64_t kNotInPlace = ~uint64_t(0);
    struct Entry {
        uint64_t index = 0;
        uint64_t size = 0;  // uncompressed, as the central directory declares it
        uint32_t crc = 0;   // as the central directory declares it
        // Where a stored entry's local header is, when it is read in place
        // (kNotInPlace: read through libzip).
        uint64_t localHeader = kNotInPlace;
        mutable std::atomic<bool> verified{false};  // its CRC has been checked once
    };
    ZipPackage(zip* archive, std::string path, std::vector<uint8_t> bytes, const uint8_t* base,
               uint64_t archiveBytes);
    static std::unique_ptr<ZipPackage> adopt(zip* archive, std::string path, std::vector<uint8_t> bytes,
                                             const uint8_t* base, uint64_t archiveBytes);
    bool readInPlace(const std::string& entry, const Entry& e, std::vector<uint8_t>& out) const;
    bool fail(const std::string& entry, const std::string& why, std::vector<uint8_t>& out) const;

    zip* archive_;
    std::string path_;
    std::vector<uint8_t> bytes_;  // the archive itself when opened from memory
    void* map_ = nullptr;         // or the package file, mapped
    size_t mapSize_ = 0;
    const uint8_t* base_;  // the archive's bytes, either of those
    uint64_t archiveBytes_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<std::string> order_;
    mutable std::mutex mutex_;  // libzip's archive is not safe to read from two threads
};

}  // namespace engine
