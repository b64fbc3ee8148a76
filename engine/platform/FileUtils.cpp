// Sections, in order: isRegularFile, withSlash, staysInside, FileUtils, getInstance,
//  setSearchPaths, addSearchPath, addSearchPackage, packageOf, fullPathForFilename, isFileExist,
//  getDataFromFile, getStringFromFile, getWritablePath, writableFile, setWritablePath,
//  readWholeFile, makeDirectories, folderOf, temporaryNameFor, writeTemporary, settleTemporary,
//  syncFolder, writeFileAtomic, ~AtomicFileBatch, add, has, settle, commit, allDigits,
//  removeStaleTempFiles.

#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/Backend.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/ZipPackage.h"

namespace engine {
// stat() follows symbolic links, so a link to a regular file counts too.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Search paths and the writable path are joined to names by plain concatenation, so both pass
// through here. An empty string stays empty; a slash would turn it into the root folder.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

constexpr const char* kPackageSeparator = "!/";

// A name that stays inside the folder it is looked up in: relative, no ".." segment.
bool staysInside(const std::string& name) {
    // Walks the name segment by segment and compares whole segments: "a/../b" is refused at its
    // second one, while "a..b" passes.
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

FileUtils::FileUtils() {}

FileUtils* FileUtils::getInstance() {
    // Allocated on the heap so that it is not destroyed with the statics at exit; code that runs
    // then can still use it.
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

bool FileUtils::addSearchPackage(const std::string& packagePath, const std::string& folder, bool front) {
    // Packages are keyed by path, so two folders of one package share a single open ZipPackage.
    auto it = packages_.find(packagePath);
    if (it == packages_.end()) {
        std::unique_ptr<ZipPackage> package = ZipPackage::open(packagePath);
        if (!package) return false;
        log("files: content from the package %s (%zu files)", packagePath.c_str(), package->entryCount());
        it = packages_.emplace(packagePath, std::move(package)).first;
    }
    // The separator already ends in '/', so leading slashes go: "/assets" in base.apk gives
    // "base.apk!/assets/". An empty folder gives "base.apk!/", the package root.
    std::string dir = folder;
    while (!dir.empty() && dir[0] == '/') dir.erase(0, 1);
    const std::string searchPath = withSlash(packagePath + kPackageSeparator + dir);
    // Adding the same folder twice leaves its place in the order as it was, even if `front`
    // differs.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), searchPath) == searchPaths_.end())
        addSearchPath(searchPath, front);
    return true;
}

const ZipPackage* FileUtils::packageOf(const std::string& path, size_t& entryStart) const {
    if (packages_.empty()) return nullptr;
    const size_t sep = path.find(kPackageSeparator);
    if (sep == std::string::npos) return nullptr;
    auto it = packages_.find(path.substr(0, sep));
    if (it == packages_.end()) return nullptr;
    // Skips the two characters of the separator: in "/data/app/base.apk!/assets/" it stands at 18,
    // so the entry name starts at 20.
    entryStart = sep + 2;
    return it->second.get();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    size_t entry = 0;
    // Tested before the absolute case, because a full path into a package may also start with '/'
    // and would fail as a plain file.
    if (const ZipPackage* package = packageOf(name, entry))
        return staysInside(name.substr(entry)) && package->contains(name.substr(entry)) ? name : "";
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    // The first search path that has the name wins, so earlier folders override later ones.
    for (const auto& dir : searchPaths_) {
        if (const ZipPackage* package = packageOf(dir, entry)) {
            // Entry names in the package include the search folder: "assets/" plus
            // "ingame/wall.png" is looked up, and the result keeps the whole "<package>!/" form so
            // that packageOf() can split it again.
            if (staysInside(name) && package->contains(dir.substr(entry) + name)) return dir + name;
            continue;
        }
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    size_t entry = 0;
    // The resolved path tells by itself whether the bytes come from a package or from disk, so no
    // second search is needed.
    if (const ZipPackage* package = packageOf(path, entry)) return package->read(path.substr(entry), out);
    return readWholeFile(path, out);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data;
    if (!getDataFromFile(name, data)) return "";
    return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const {
    // The default is asked for on first use and kept. While it is empty it is asked for again on
    // each call.
    if (writablePath_.empty()) writablePath_ = backend::defaultWritableDirectory();
    if (!writablePath_.empty()) (void)makeDirectories(writablePath_);  // a failure shows in the failed writes
    return writablePath_;
}

std::string FileUtils::writableFile(const std::string& name) const {
    const std::string dir = getWritablePath();
    // Without this test the bare name would be a path relative to the current directory.
    return dir.empty() ? std::string() : dir + name;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = withSlash(dir);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    // Asked before the disk, whose copy may still be the old one.
    if (pendingSave(path, out)) return true;  // saved, not yet on disk
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Read in one go at the size the file has; whatever comes after (a file
    // that grows, or one without a size) by pieces.
    struct stat st {};
    // Only a regular file has a size worth trusting here; a size of 0 leaves the work to the loop
    // below.
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.resize(size_t(st.st_size));
        // Shrinks to the bytes really read, in case the file got shorter after fstat().
        out.resize(std::fread(out.data(), 1, out.size(), f));
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    // A read error gives out nothing rather than the part read so far.
    if (!ok) out.clear();
    return ok;
}

bool makeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading '/'. For "/a/b" the passes create "/a" and
        // then "/a/b", where the search finds no further slash and the loop ends.
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (!partial.empty()) ::mkdir(partial.c_str(), 0755);
    }
    struct stat st {};
    // mkdir() results are ignored since it also fails for folders that exist; this check alone
    // decides.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// "save/a.dat" gives "save"; a bare name gives "", which callers take as no folder to sync.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // Beside the target, so that rename() stays within one folder. The process id keeps processes
    // apart and the atomic counter keeps threads apart: "a.dat.tmp.812.3". removeStaleTempFiles()
    // parses this form, so change both together.
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Writes the whole of data to a new temporary file; the open descriptor, or
// -1 (nothing left behind) on failure.
int writeTemporary(const std::string& tmp, const void* data, size_t size) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return -1;
        }
        // write() may take fewer bytes than asked, so the rest goes in the next round.
        p += w;
        left -= static_cast<size_t>(w);
    }
    return fd;
}

// Syncs (unless already synced) and closes the temporary file and renames it
// over the target.
bool settleTemporary(int fd, const std::string& tmp, const std::string& path, bool synced = false) {
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // incomplete contents.
    bool ok = synced || ::fsync(fd) == 0;
    // close() can still report a write error, and then the old target must stay.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// Files a batch keeps open before it settles them.
constexpr size_t kBatchOpenFiles = 256;

}  // namespace

bool syncFolder(const std::string& dir) {
    if (dir.empty()) return false;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    const bool ok = ::fsync(dfd) == 0;
    ::close(dfd);
    return ok;
}

bool writeFileAtomic(const std::string& path, const void* data, size_t size) {
    if (path.empty()) return false;  // a file of a writable directory not known yet
    const std::string tmp = temporaryNameFor(path);
    const int fd = writeTemporary(tmp, data, size);
    // Both helpers remove the temporary file when they fail, so nothing is left to clean up here.
    if (fd < 0 || !settleTemporary(fd, tmp, path)) {
        ENGINE_LOG_ERROR("cannot write %s", path.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::string dir = folderOf(path);
    if (!dir.empty()) (void)syncFolder(dir);  // logs its own failure; the file is in place
    return true;
}

AtomicFileBatch::~AtomicFileBatch() {
    // Holds just the files not yet settled, since settle() empties the list.
    for (const Pending& p : pending_) {
        ::close(p.fd);
        ::unlink(p.tmp.c_str());
    }
}

bool AtomicFileBatch::add(const std::string& path, const void* data, size_t size) {
    // A failure is final: later adds are refused, and settle() discards what is still pending.
    if (!ok_) return false;
    if (path.empty()) {
        ok_ = false;
        return false;
    }
    Pending p;
    p.path = path;
    p.tmp = temporaryNameFor(path);
    p.fd = writeTemporary(p.tmp, data, size);
    if (p.fd < 0) {
        ENGINE_LOG_ERROR("cannot write %s", path.c_str());
        ok_ = false;
        return false;
    }
#if defined(__linux__) && !defined(__ANDROID__)  // not in every Android API level
    // Start the write-back now; commit() then waits for many files at once.
    ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    pending_.push_back(std::move(p));
    added_.push_back(path);
    const std::string dir = folderOf(path);
    // Each folder is kept once, so commit() syncs it once however many files it received.
    if (std::find(folders_.begin(), folders_.end(), dir) == folders_.end()) folders_.push_back(dir);
    // Limits the open descriptors. At 256 pending files these are renamed into place before
    // commit(), so a batch that fails later does not take them back.
    if (pending_.size() >= kBatchOpenFiles && !settle()) return false;
    return true;
}

bool AtomicFileBatch::has(const std::string& path) const {
    // Looks in added_ rather than pending_, so files settled early are still found.
    return std::find(added_.begin(), added_.end(), path) != added_.end();
}

bool AtomicFileBatch::settle() {
    // One sync of the file system for all of them where there is one (Linux),
    // else one per file.
    bool synced = false;
#if defined(__linux__) && !defined(__ANDROID__)  // not in every Android API level
    // If this fails, `synced` stays false and settleTemporary() syncs file by file.
    if (ok_ && !pending_.empty()) synced = ::syncfs(pending_.front().fd) == 0;
#endif
    for (const Pending& p : pending_) {
        if (!ok_) {  // after a failure nothing more goes into place
            ::close(p.fd);
            ::unlink(p.tmp.c_str());
        } else if (!settleTemporary(p.fd, p.tmp, p.path, synced)) {
            ENGINE_LOG_ERROR("cannot write %s", p.path.c_str());
            // Files renamed earlier in this loop stay in place; the ones after it are discarded by
            // the branch above.
            ok_ = false;
        }
    }
    // Their descriptors are closed by now; left in the list, the destructor would close those
    // numbers again.
    pending_.clear();
    return ok_;
}

bool AtomicFileBatch::commit() {
    if (!settle()) return false;
    // Runs after all the renames, since it is those that the folder syncs make durable. One
    // failure does not stop the other folders from being synced.
    for (const std::string& dir : folders_) {
        if (!dir.empty() && !syncFolder(dir)) {
            ENGINE_LOG_ERROR("cannot sync %s", dir.c_str());
            ok_ = false;
        }
    }
    return ok_;
}

namespace {

bool allDigits(const std::string& s) {
    // An empty part is no number, so "a.tmp..1" is not taken for a temporary file.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

int removeStaleTempFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const std::string own = std::to_string(::getpid());
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // <file>.tmp.<pid>.<n>, the name writeFileAtomic gives its temporary file.
        const size_t tmp = name.rfind(".tmp.");
        // At 0 there is no target name before the marker.
        if (tmp == std::string::npos || tmp == 0) continue;
        const std::string rest = name.substr(tmp + 5);
        // For "a.dat.tmp.812.3" the rest is "812.3", which splits into process 812 and number 3.
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) continue;
        const std::string pid = rest.substr(0, dot);
        // Files with this process's id may belong to a write still under way.
        if (!allDigits(pid) || !allDigits(rest.substr(dot + 1)) || pid == own) continue;
        // Collected first and removed after closedir(), so the folder does not change while it is
        // being read.
        stale.push_back(name);
    }
    ::closedir(d);
    std::string prefix = dir;
    // An empty `dir` keeps an empty prefix, the current directory, to match the "." opened above.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = prefix + name;
        // A folder that happens to have such a name is left alone.
        if (isRegularFile(path) && ::unlink(path.c_str()) == 0) ++removed;
    }
    if (removed > 0) log("removed %d temporary files of interrupted writes", removed);
    return removed;
}

}  // namespace engine
