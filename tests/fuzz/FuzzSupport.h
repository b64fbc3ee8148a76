#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Shared set-up of the fuzz targets: a private writable directory (made once
// per process, emptied by resetWritableDir), the log kept off stderr, and a
// reader that splits one fuzz input into parts.
namespace fuzz_support {

// Makes the writable directory on first use and points the engine at it.
const std::string& writableDir();
// Removes every file in the writable directory.
void resetWritableDir();
// Writes `data` to `name` in the writable directory.
void writeFile(const std::string& name, const uint8_t* data, size_t size);
void writeFile(const std::string& name, const std::string& data);

// Takes an input apart: numbers from its front, then parts separated by
// kSeparator ("\n--\n"), the last part running to the end.
class Input {
public:
    static constexpr const char* kSeparator = "\n--\n";
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte();
    int32_t int32();
    // The next part up to the separator (or to the end).
    std::string part();
    std::string rest();

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz_support
