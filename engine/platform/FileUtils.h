#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ZipPackage;

// Resource look-up and the writable directory.
//
// Resource names are relative ("leveldata/level007.dat", "ingame/wall.png") and
// are searched in the search paths in order; an absolute name is used as it is.
//
// A search path is a folder, or a folder inside a zip package opened with
// addSearchPackage(), written "<package>!/<folder>" ("/data/app/base.apk!/assets/").
// The full path of a resource found in a package has the same form
// ("/data/app/base.apk!/assets/ingame/wall.png"); getDataFromFile() and
// isFileExist() take it like any full path. Names with a ".." segment are not
// looked up in a package.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Opens the zip package at `packagePath` (once; later calls reuse it) and
    // adds its `folder` as a search path. False, with one log line, when the
    // package cannot be opened (missing, truncated, central directory
    // damaged); no search path is added then, so its resources are not found.
    [[nodiscard]] bool addSearchPackage(const std::string& packagePath, const std::string& folder = "assets/",
                                        bool front = false);

    // Full path of an existing resource, or "" when it is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole-file read; false (and out emptied) when the file is missing or unreadable.
    // Content is read only through here (or by its full path through here).
    [[nodiscard]] bool getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const;
    std::string getStringFromFile(const std::string& name) const;

    // The writable directory, always ending in '/', created on first use.
    // Desktop default: $XDG_DATA_HOME/tunnelry/ or ~/.local/share/tunnelry/.
    // Android has no default: "" until the host has given its files folder.
    std::string getWritablePath() const;
    // A file in the writable directory; "" while there is none (every read
    // and write of "" fails, so nothing is saved anywhere else).
    std::string writableFile(const std::string& name) const;
    void setWritablePath(const std::string& dir);

private:
    FileUtils();
    // The open package a full path or search path "<package>!/..." names, and
    // where its entry name starts; nullptr for a plain path.
    const ZipPackage* packageOf(const std::string& path, size_t& entryStart) const;
    std::vector<std::string> searchPaths_;
    std::map<std::string, std::unique_ptr<ZipPackage>> packages_;
    mutable std::string writablePath_;
};

// Writes a whole file crash-safely: the data goes to a temporary file beside the
// target, is synced, and is renamed over the target. On failure the old file is
// untouched, the temporary file is removed, and false is returned.
[[nodiscard]] bool writeFileAtomic(const std::string& path, const void* data, size_t size);
[[nodiscard]] inline bool writeFileAtomic(const std::string& path, const std::string& data) {
    return writeFileAtomic(path, data.data(), data.size());
}
// Makes the renames into a folder durable; false when it cannot be synced.
[[nodiscard]] bool syncFolder(const std::string& dir);

// Many whole files written crash-safely with few waits for the disk (the level
// builder's files). add() writes a file to a temporary file beside its target
// and starts it on its way to the disk without waiting; commit() syncs them
// all at once (one sync of the file system on Linux, else one per file),
// renames each into place and syncs each folder once. A target is
// never torn: it is its old self (or absent) until its rename, whole after.
// What is not committed (no commit(), or a failure) is removed again.
class AtomicFileBatch {
public:
    AtomicFileBatch() = default;
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;
    ~AtomicFileBatch();

    // False (and the batch failed) when the temporary file cannot be written.
    [[nodiscard]] bool add(const std::string& path, const void* data, size_t size);
    // Whether `path` was added (it may not be in place yet).
    bool has(const std::string& path) const;
    // True when every file added is in place and durable.
    [[nodiscard]] bool commit();

private:
    struct Pending {
        std::string path, tmp;
        int fd = -1;
    };
    bool settle();  // waits for the pending files and renames them into place
    std::vector<Pending> pending_;
    std::vector<std::string> added_, folders_;
    bool ok_ = true;
};

// Removes the temporary files that interrupted atomic writes left in `dir`
// (named "<file>.tmp.<process>.<number>"), except those of this process.
// Returns how many were removed.
int removeStaleTempFiles(const std::string& dir);

// Reads a whole file by path (no search paths). False when missing/unreadable.
// A file handed to saveFileAtomic() and not yet written reads as its new contents.
[[nodiscard]] bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Whether `path` names a regular file (no search paths).
bool isRegularFile(const std::string& path);

// Creates a directory and its parents; true if it exists afterwards.
[[nodiscard]] bool makeDirectories(const std::string& dir);

}  // namespace engine
