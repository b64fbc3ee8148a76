// Level files: one byte per cell, column-major, no header. The size follows
// from the level number, so a file only makes sense for its own size class.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "maze/MazeModel.h"

namespace {

// Builder file numbers are searched up to here; past it writeMapfile gives up.
constexpr int kLastFileNumber = 99999;

std::string formatNumbered(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

}  // namespace

std::string MazeModel::levelResourceName(int level) {
    return formatNumbered("leveldata/level%03d.dat", level);
}

std::string MazeModel::levelFileName(int number) {
    return formatNumbered("level%03d.dat", number);
}

bool MazeModel::readMapfile(int level) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(levelResourceName(level));
    engine::log("path : %s", path.c_str());
    std::vector<uint8_t> data;
    if (path.empty() || !files->getDataFromFile(path, data) || data.empty()) return false;
    if (data.size() >= 2) engine::log("buffer : %d,%d", data[0], data[1]);
    engine::log("load");
    loadMapBytes(data.data(), data.size());
    return true;
}

void MazeModel::loadMapBytes(const uint8_t* data, size_t size) {
    if (data == nullptr) return;
    // Only the bytes that land on the grid are looked at.
    const size_t used = std::min(size, static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (size_t p = 0; p < used; ++p) {
        const int c = static_cast<int>(p / static_cast<size_t>(rows));
        const int r = static_cast<int>(p % static_cast<size_t>(rows));
        cells[c][r].parse(static_cast<int8_t>(data[p]), c, r);
    }
}

std::vector<uint8_t> MazeModel::encodeMap() {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) bytes.push_back(static_cast<uint8_t>(cells[c][r].toString()));
    }
    return bytes;
}

int MazeModel::writeMapfile(const std::string& folder, engine::AtomicFileBatch* batch) {
    std::error_code ec;
    std::filesystem::path dir =
        folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder);
    if (ec) return 0;
    dir = std::filesystem::absolute(dir, ec);
    if (ec) return 0;

    // An absolute name is taken as it is by the file utilities, not searched.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (nextLevelFileNumber < 1) nextLevelFileNumber = 1;
    std::string path = (dir / levelFileName(nextLevelFileNumber)).string();
    while (files->isFileExist(path) || (batch && batch->has(path))) {
        if (nextLevelFileNumber >= kLastFileNumber) return 0;
        ++nextLevelFileNumber;
        path = (dir / levelFileName(nextLevelFileNumber)).string();
    }
    const std::vector<uint8_t> bytes = encodeMap();
    const bool written = batch ? batch->add(path, bytes.data(), bytes.size())
                               : engine::writeFileAtomic(path, bytes.data(), bytes.size());
    return written ? nextLevelFileNumber : 0;
}
