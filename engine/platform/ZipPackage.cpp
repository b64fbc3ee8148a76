#include "engine/platform/ZipPackage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <utility>

#include "engine/platform/Log.h"

namespace engine {
namespace {

// Deflate cannot expand less than about 1032 times; a declared size beyond
// that (plus a little for tiny entries) belongs to a damaged directory.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kSmallEntrySlack = 4096;

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipPackage::ZipPackage(zip* archive, std::string path, std::vector<uint8_t> bytes, uint64_t archiveBytes)
    : archive_(archive), path_(std::move(path)), bytes_(std::move(bytes)), archiveBytes_(archiveBytes) {
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !st.name)
            continue;
        std::string name = st.name;
        if (name.empty() || name.back() == '/') continue;  // folders
        Entry e;
        e.index = static_cast<uint64_t>(i);
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // The first of two entries with one name wins, as in a folder look-up.
        if (entries_.emplace(name, e).second) order_.push_back(std::move(name));
    }
}

ZipPackage::~ZipPackage() {
    zip_discard(archive_);
    if (map_) ::munmap(map_, mapSize_);
}

std::unique_ptr<ZipPackage> ZipPackage::adopt(zip* archive, std::string path, std::vector<uint8_t> bytes,
                                              uint64_t archiveBytes) {
    return std::unique_ptr<ZipPackage>(
        new ZipPackage(archive, std::move(path), std::move(bytes), archiveBytes));
}

std::unique_ptr<ZipPackage> ZipPackage::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log("package: cannot open %s: no such file or not readable", path.c_str());
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        log("package: cannot open %s: not a file", path.c_str());
        return nullptr;
    }
    // Mapped: an entry is then read by copying it out of the page cache, with
    // no system call (the installed package is never rewritten in place).
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) {
        log("package: cannot open %s: %s", path.c_str(), size == 0 ? "empty file" : "cannot be mapped");
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(map, size, 0, &error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        log("package: cannot open %s: %s (truncated or not a zip package)", path.c_str(),
            zip_error_strerror(&error));
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        ::munmap(map, size);
        return nullptr;
    }
    zip_error_fini(&error);
    auto package = adopt(archive, path, {}, static_cast<uint64_t>(size));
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
    const uint64_t size = bytes.size();
    return adopt(archive, name, std::move(bytes), size);  // the buffer moves, its data stays put
}

bool ZipPackage::contains(const std::string& entry) const {
    return entries_.count(entry) != 0;
}

std::vector<std::string> ZipPackage::entryNames() const {
    return order_;
}

bool ZipPackage::read(const std::string& entry, std::vector<uint8_t>& out) const {
    out.clear();
    auto it = entries_.find(entry);
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    auto fail = [&](const std::string& why) {
        out.clear();
        out.shrink_to_fit();
        log("package: cannot read %s from %s: %s", entry.c_str(), path_.c_str(), why.c_str());
        return false;
    };

    std::lock_guard<std::mutex> lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, e.index, 0, &st) != 0) return fail(zip_strerror(archive_));
    const uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    const int method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1;
    if (method != ZIP_CM_STORE && method != ZIP_CM_DEFLATE) return fail("neither stored nor deflated");
    if (e.size > kMaxEntryBytes) return fail("too large");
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
    const int closed = zip_fclose(file);
    if (ok && closed != 0) {
        ok = false;
        why = errorText(closed);
    }
    if (!ok) return fail(why);
    return true;
}

}  // namespace engine
