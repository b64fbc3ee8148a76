/*
 * Gives the fuzz targets a scratch folder and a forward-only cursor over the input bytes. The
 * folder is made on the first call of writableDir, which the other file helpers go through, so the
 * engine's writable path is set before they touch a file. Reads past the end of the input give
 * zero or an empty string instead of failing.
 */
#include "FuzzSupport.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"

namespace fuzz_support {

const std::string& writableDir() {
    // Never destroyed, so that the clean-up at exit can still use it.
    static const std::string* dir = [] {
        char tmpl[] = "/tmp/tunnelry-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        auto* d = new std::string(made ? std::string(made) + "/" : std::string("/tmp/"));
        engine::FileUtils::getInstance()->setWritablePath(*d);
        engine::setLogToStderr(false);
        // Registered only for a folder made here; rmdir needs it empty, so the files go first.
        if (made) {
            std::atexit([] {
                resetWritableDir();
                ::rmdir(writableDir().c_str());
            });
        }
        return d;
    }();
    return *dir;
}

void resetWritableDir() {
    engine::drainSaves();  // nothing of the last input still on its way to the folder
    const std::string& dir = writableDir();
    // Names are gathered first and unlinked after closedir, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        }
        ::closedir(d);
    }
    for (const std::string& n : names) ::unlink((dir + n).c_str());
}

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen((writableDir() + name).c_str(), "wb");
    if (!f) return;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void writeFile(const std::string& name, const std::string& data) {
    writeFile(name, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

uint8_t Input::byte() {
    return pos_ < size_ ? data_[pos_++] : 0;
}

int32_t Input::int32() {
    uint32_t v = 0;
    // High byte first: with only 01 02 left, the missing bytes count as zero and the value is
    // 0x01020000.
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return static_cast<int32_t>(v);
}

std::string Input::part() {
    if (pos_ >= size_) return std::string();
    const char* begin = reinterpret_cast<const char*>(data_ + pos_);
    const std::string rest(begin, size_ - pos_);
    const size_t at = rest.find(kSeparator);
    if (at == std::string::npos) {
        pos_ = size_;
        return rest;
    }
    // Steps over the separator too: for "a\n--\nb" the first call returns "a" and leaves pos_ at
    // 5, on the b.
    pos_ += at + std::strlen(kSeparator);
    return rest.substr(0, at);
}

std::string Input::rest() {
    if (pos_ >= size_) return std::string();
    std::string r(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return r;
}

}  // namespace fuzz_support
