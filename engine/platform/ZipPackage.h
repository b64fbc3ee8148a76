#pragma once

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
// folder. Entries may be stored or deflated; each read checks the entry's CRC.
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
    struct Entry {
        uint64_t index = 0;
        uint64_t size = 0;  // uncompressed, as the central directory declares it
    };
    ZipPackage(zip* archive, std::string path, std::vector<uint8_t> bytes, uint64_t archiveBytes);
    static std::unique_ptr<ZipPackage> adopt(zip* archive, std::string path, std::vector<uint8_t> bytes,
                                             uint64_t archiveBytes);

    zip* archive_;
    std::string path_;
    std::vector<uint8_t> bytes_;  // the archive itself when opened from memory
    void* map_ = nullptr;         // or the package file, mapped
    size_t mapSize_ = 0;
    uint64_t archiveBytes_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<std::string> order_;
    mutable std::mutex mutex_;  // libzip's archive is not safe to read from two threads
};

}  // namespace engine
