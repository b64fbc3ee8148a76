/*
 * Chooses a flag picture by country code, with a fixed fallback.
 */
#include "ui/FlagImage.h"

#include "engine/platform/FileUtils.h"

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string flagImageFor(const char* country) {
    const std::string none = "flag/none.png";
    // Tested left to right, so a one-letter text fails at its terminator before country[2] is
    // read.
    if (!country || !isAsciiLetter(country[0]) || !isAsciiLetter(country[1]) || country[2] != '\0')
        return none;
    const std::string image = std::string("flag/") + country + ".png";
    return engine::FileUtils::getInstance()->isFileExist(image) ? image : none;
}
