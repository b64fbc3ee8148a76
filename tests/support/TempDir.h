#pragma once

#include <string>

namespace testing_support {

// A fresh directory under $TMPDIR, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends in '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The assets folder: GAME_ASSETS_DIR (set by ctest), else the source tree's.
std::string assetsDir();
// The prepared variants of the content's pictures (the build's "prepared"
// folder, or GAME_PREPARED_DIR), ending in '/'.
std::string preparedDir();

}  // namespace testing_support
