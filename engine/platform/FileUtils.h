#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Resource look-up and the writable directory.
//
// Resource names are relative ("leveldata/level007.dat", "ingame/wall.png") and
// are searched in the search paths in order; an absolute name is used as it is.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of an existing resource, or "" when it is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole-file read; false (and out emptied) when the file is missing or unreadable.
    bool getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const;
    std::string getStringFromFile(const std::string& name) const;

    // The writable directory, always ending in '/', created on first use.
    // Desktop default: $XDG_DATA_HOME/tunnelry/ or ~/.local/share/tunnelry/.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

private:
    FileUtils();
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

// Writes a whole file crash-safely: the data goes to a temporary file beside the
// target, is synced, and is renamed over the target. On failure the old file is
// untouched, the temporary file is removed, and false is returned.
bool writeFileAtomic(const std::string& path, const void* data, size_t size);
inline bool writeFileAtomic(const std::string& path, const std::string& data) {
    return writeFileAtomic(path, data.data(), data.size());
}

// Reads a whole file by path (no search paths). False when missing/unreadable.
// A file handed to saveFileAtomic() and not yet written reads as its new contents.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Creates a directory and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& dir);

}  // namespace engine
