// A text table ("[KEY]value" entries) loaded, then looked up by every key it
// gave and by a few that it may not have.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "shell/StringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    StringUtil* texts = StringUtil::instance();
    texts->clear();
    texts->addEntries(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> keys;
    for (const auto& kv : texts->texts()) keys.push_back(kv.first);
    for (const std::string& k : keys) {
        if (texts->getText(k.c_str()) != texts->texts().at(k)) __builtin_trap();
        (void)texts->hasText(k.c_str());
    }
    (void)texts->getText("QUIT_APPLICATION");
    (void)texts->getText("");
    // The byte-string helpers on the raw input (they stop at a 0 or 0xFD byte).
    std::string text(reinterpret_cast<const char*>(data), size);
    text.push_back('\0');
    char key[StringUtil::kKeyBufferSize];
    char value[StringUtil::kValueBufferSize];
    int pos = 0;
    for (int i = 0; i < 64 && pos >= 0; ++i)
        pos = StringUtil::getNextKeyValuePair(text.c_str(), pos, key, value);
    return 0;
}
