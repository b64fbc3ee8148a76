/*
 * Serves the entries of a zip archive whose bytes lie in memory, as a file mapping or an owned
 * buffer. Construction indexes the names through libzip and notes the local header offset of a
 * stored entry when the archive's own directory record agrees with libzip. A read copies such an
 * entry straight from the archive bytes without taking the mutex; the others go through libzip
 * under it. A failed open logs and gives null, and a failed read logs and leaves the output empty.
 */
#include "engine/platform/ZipPackage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <utility>

#include "engine/platform/Log.h"

namespace engine {
namespace {

// Deflate cannot expand less than about 1032 times; a declared size beyond
// that (plus a little for tiny entries) belongs to a damaged directory.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kSmallEntrySlack = 4096;

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
// The caller makes sure the bytes exist.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t* p) {
    // Widened before shifting: a top byte of 0x80 or more, shifted as an int, would run into the
    // sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint64_t kEndRecordBytes = 22;        // end of central directory record, without its comment
constexpr uint64_t kDirectoryRecordBytes = 46;  // central directory record, without name, extra, comment
constexpr uint64_t kLocalHeaderBytes = 30;      // local header, without name and extra
constexpr uint16_t kFlagEncrypted = 1;
constexpr uint16_t kFlagDataDescriptor = 8;  // sizes and CRC follow the data

// The central directory records of the archive, in order (libzip's index
// order), as offsets of their first byte; empty when the end record is not
// found or the archive is in the zip64 form (whose entries are then all read
// through libzip).
std::vector<uint64_t> directoryRecords(const uint8_t* base, uint64_t size) {
    std::vector<uint64_t> records;
    if (size < kEndRecordBytes) return records;
    // The end record is the last thing in the archive but for its comment.
    uint64_t end = size - kEndRecordBytes;
    // The comment's length is a 16-bit field, so the search goes back at most 65535 bytes. In a
    // 100-byte archive it starts at 78 and stops at 0.
    const uint64_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
    for (;; --end) {
        if (std::memcmp(base + end, "PK\x05\x06", 4) == 0) break;
        // Tested before the decrement, so the unsigned offset cannot wrap below zero.
        if (end == lowest) return records;
    }
    const uint8_t* e = base + end;
    const uint16_t count = le16(e + 10);
    const uint32_t offset = le32(e + 16);
    if (count == 0xFFFF || offset == 0xFFFFFFFFu || le32(e + 12) == 0xFFFFFFFFu) return records;
    uint64_t at = offset;
    for (uint16_t i = 0; i < count; ++i) {
        // Testing at > end first keeps the subtraction from wrapping. One bad record discards the
        // whole list, because a record's position must equal libzip's index for the entry.
        if (at > end || end - at < kDirectoryRecordBytes || std::memcmp(base + at, "PK\x01\x02", 4) != 0) {
            records.clear();
            return records;
        }
        records.push_back(at);
        const uint8_t* r = base + at;
        // The three lengths are name, extra field and comment: a 9-byte name with neither of the
        // others puts the next record 55 bytes on.
        at += kDirectoryRecordBytes + le16(r + 28) + le16(r + 30) + le16(r + 32);
    }
    return records;
}

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

// Takes over the archive handle, which the destructor discards. The base pointer must stay
// readable for archiveBytes bytes as long as the object lives, since in-place reads copy from it.
ZipPackage::ZipPackage(zip* archive, std::string path, std::vector<uint8_t> bytes, const uint8_t* base,
                       uint64_t archiveBytes)
    : archive_(archive),
      path_(std::move(path)),
      bytes_(std::move(bytes)),
      base_(base),
      archiveBytes_(archiveBytes) {
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    const std::vector<uint64_t> records = directoryRecords(base_, archiveBytes_);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !st.name)
            continue;
        std::string name = st.name;
        if (name.empty() || name.back() == '/') continue;  // folders
        // The first of two entries with one name wins, as in a folder look-up.
        auto added = entries_.try_emplace(name);
        // A later duplicate is left out of order_ as well, so entryNames() gives a name once.
        if (!added.second) continue;
        Entry& e = added.first->second;
        e.index = static_cast<uint64_t>(i);
        // An unknown size becomes 0. Such an entry fails the in-place conditions below, and the
        // libzip route accepts it only if it turns out to be empty.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        // A stored entry is read in place when its directory record, read
        // here, says what libzip read in it (anything else goes through libzip).
        const size_t at = static_cast<size_t>(i);
        if (at < records.size() && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
            (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_CRC) &&
            st.comp_size == st.size) {
            // directoryRecords() has already checked that the 46 fixed bytes lie inside the
            // archive; the name after them is bounds-checked below, before it is compared.
            const uint8_t* r = base_ + records[at];
            const uint16_t nameBytes = le16(r + 28);
            const bool same = (le16(r + 8) & kFlagEncrypted) == 0 && le16(r + 10) == ZIP_CM_STORE &&
                              le32(r + 16) == st.crc && le32(r + 20) == st.comp_size &&
                              le32(r + 24) == st.size && le32(r + 42) != 0xFFFFFFFFu &&
                              nameBytes == name.size() &&
                              records[at] + kDirectoryRecordBytes + nameBytes <= archiveBytes_ &&
                              std::memcmp(r + kDirectoryRecordBytes, name.data(), nameBytes) == 0;
            // Only the offset is kept here; readInPlace() checks the local header itself at each
            // read.
            if (same) e.localHeader = le32(r + 42);
        }
        order_.push_back(std::move(name));
    }
}

ZipPackage::~ZipPackage() {
    // The archive goes before the mapping because libzip's source points into it. An owned buffer
    // is likewise released later, with the members.
    zip_discard(archive_);
    if (map_) ::munmap(map_, mapSize_);
}

std::unique_ptr<ZipPackage> ZipPackage::adopt(zip* archive, std::string path, std::vector<uint8_t> bytes,
                                              const uint8_t* base, uint64_t archiveBytes) {
    return std::unique_ptr<ZipPackage>(
        new ZipPackage(archive, std::move(path), std::move(bytes), base, archiveBytes));
}

std::unique_ptr<ZipPackage> ZipPackage::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log("package: cannot open %s: no such file or not readable", path.c_str());
        return nullptr;
    }
    struct stat st {};
    // A folder can also be opened read-only, so the file type has to be checked separately.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        log("package: cannot open %s: not a file", path.c_str());
        return nullptr;
    }
    // Mapped: an entry is then read by copying it out of the page cache, with
    // no system call (the installed package is never rewritten in place).
    const size_t size = static_cast<size_t>(st.st_size);
    // Mapping zero bytes is an error, so an empty file is sent to the same failure branch without
    // the call.
    void* map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) {
        log("package: cannot open %s: %s", path.c_str(), size == 0 ? "empty file" : "cannot be mapped");
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the memory: it stays ours and must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(map, size, 0, &error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        log("package: cannot open %s: %s (truncated or not a zip package)", path.c_str(),
            zip_error_strerror(&error));
        // An opened archive owns its source, but after a failed open it is still ours to free. The
        // message is logged first because its text belongs to the error object.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        ::munmap(map, size);
        return nullptr;
    }
    zip_error_fini(&error);
    auto package = adopt(archive, path, {}, static_cast<const uint8_t*>(map), static_cast<uint64_t>(size));
    package->map_ = map;
    package->mapSize_ = size;
    return package;
}

std::unique_ptr<ZipPackage> ZipPackage::openMemory(std::vector<uint8_t> bytes, const std::string& name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        log("package: cannot open %s: %s (truncated or not a zip package)", name.c_str(),
            zip_error_strerror(&error));
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    // Size and pointer are taken before the move, which leaves the vector without its contents.
    const uint64_t size = bytes.size();
    const uint8_t* base = bytes.data();
    return adopt(archive, name, std::move(bytes), base, size);  // the buffer moves, its data stays put
}

bool ZipPackage::contains(const std::string& entry) const {
    return entries_.count(entry) != 0;
}

std::vector<std::string> ZipPackage::entryNames() const {
    return order_;
}

bool ZipPackage::fail(const std::string& entry, const std::string& why, std::vector<uint8_t>& out) const {
    // Drops partly read data and asks for its memory back. Returning false lets callers return
    // this call directly.
    out.clear();
    out.shrink_to_fit();
    log("package: cannot read %s from %s: %s", entry.c_str(), path_.c_str(), why.c_str());
    return false;
}

bool ZipPackage::readInPlace(const std::string& entry, const Entry& e, std::vector<uint8_t>& out) const {
    const uint64_t at = e.localHeader;
    if (at > archiveBytes_ || archiveBytes_ - at < kLocalHeaderBytes)
        return fail(entry, "local header past the end of the package", out);
    const uint8_t* h = base_ + at;
    const uint16_t flags = le16(h + 6);
    const uint16_t nameBytes = le16(h + 26);
    // Uses the local header's own lengths, as its extra field may differ from the directory's. A
    // header at 1000 with a 9-byte name and 3 extra bytes puts the data at 1042.
    const uint64_t data = at + kLocalHeaderBytes + nameBytes + le16(h + 28);
    if (data > archiveBytes_) return fail(entry, "local header past the end of the package", out);
    // The local header says what the directory says, or (with a data
    // descriptor) nothing about sizes and CRC.
    const bool sizesAgree = le32(h + 14) == e.crc && le32(h + 18) == e.size && le32(h + 22) == e.size;
    const bool sizesAfter =
        (flags & kFlagDataDescriptor) && le32(h + 14) == 0 && le32(h + 18) == 0 && le32(h + 22) == 0;
    // The name comparison stays in bounds: the data offset, which lies past the name, was checked
    // above, and the lengths are compared first.
    if (std::memcmp(h, "PK\x03\x04", 4) != 0 || (flags & kFlagEncrypted) || le16(h + 8) != ZIP_CM_STORE ||
        !(sizesAgree || sizesAfter) || nameBytes != entry.size() ||
        std::memcmp(h + kLocalHeaderBytes, entry.data(), nameBytes) != 0)
        return fail(entry, "local header disagrees with the central directory", out);
    if (archiveBytes_ - data < e.size) return fail(entry, "data past the end of the package", out);
    out.assign(base_ + data, base_ + data + e.size);
    // The CRC is computed until one read succeeds, then skipped. Threads racing on the first read
    // may each compute it, and they store the same value. After a mismatch the flag stays false,
    // so the next read checks again.
    if (!e.verified.load(std::memory_order_acquire)) {
        if (crc32_z(0, out.data(), out.size()) != e.crc) return fail(entry, "CRC error", out);
        e.verified.store(true, std::memory_order_release);
    }
    return true;
}

bool ZipPackage::read(const std::string& entry, std::vector<uint8_t>& out) const {
    out.clear();
    auto it = entries_.find(entry);
    // An absent entry is a plain false with nothing logged, unlike the failures below.
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    auto fail = [&](const std::string& why) { return this->fail(entry, why, out); };
    if (e.localHeader != kNotInPlace)
        return e.size > kMaxEntryBytes ? fail("too large") : readInPlace(entry, e, out);

    // Held to the end, since libzip's archive handle and its error state must not be used by two
    // threads at once.
    std::lock_guard<std::mutex> lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, e.index, 0, &st) != 0) return fail(zip_strerror(archive_));
    const uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    const int method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1;
    if (method != ZIP_CM_STORE && method != ZIP_CM_DEFLATE) return fail("neither stored nor deflated");
    if (e.size > kMaxEntryBytes) return fail("too large");
    // Checked before the output is sized, so a damaged directory cannot cause a huge allocation.
    // For 10 deflated bytes the limit is 10 * 1032 + 4096 = 14416.
    if (comp > archiveBytes_ || (method == ZIP_CM_STORE && comp != e.size) ||
        (method == ZIP_CM_DEFLATE && e.size > comp * kMaxDeflateRatio + kSmallEntrySlack))
        return fail("sizes in the central directory are damaged");

    zip_file_t* file = zip_fopen_index(archive_, e.index, 0);
    if (!file) return fail(zip_strerror(archive_));
    out.resize(static_cast<size_t>(e.size));
    uint64_t got = 0;
    bool ok = true;
    std::string why;
    while (got < e.size) {
        // A read may deliver less than asked, so the loop goes on from what has arrived.
        const zip_int64_t n = zip_fread(file, out.data() + got, e.size - got);
        if (n <= 0) {
            ok = false;
            why = n < 0 ? zip_file_strerror(file) : "shorter than its declared size";
            break;
        }
        got += static_cast<uint64_t>(n);
    }
    if (ok) {
        // One more read reaches the end, where the CRC is checked.
        uint8_t extra = 0;
        const zip_int64_t n = zip_fread(file, &extra, 1);
        if (n != 0) {
            ok = false;
            why = n < 0 ? zip_file_strerror(file) : "longer than its declared size";
        }
    }
    // Closed after a failed read too. The reason was copied beforehand, because its text belongs
    // to the file handle, and a close error does not replace it.
    const int closed = zip_fclose(file);
    if (ok && closed != 0) {
        ok = false;
        why = errorText(closed);
    }
    if (!ok) return fail(why);
    return true;
}

}  // namespace engine
