// The package reader on any bytes: the app's package is a file the library did
// not write. Every entry the central directory lists is read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/ZipPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    auto package = engine::ZipPackage::openMemory(std::vector<uint8_t>(data, data + size), "fuzz.apk");
    if (!package) return 0;
    std::vector<uint8_t> out;
    for (const std::string& name : package->entryNames()) {
        if (!package->contains(name)) __builtin_trap();
        if (package->read(name, out) && out.size() > engine::ZipPackage::kMaxEntryBytes) __builtin_trap();
        if (!package->read(name, out) && !out.empty()) __builtin_trap();
    }
    package->read("assets/missing.png", out);
    return 0;
}
