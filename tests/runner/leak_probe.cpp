// A small program built like the runner (sanitizers, the built-in LeakSanitizer
// suppressions): it looks a font up through fontconfig, which loses a few
// blocks inside the library, and with "leak" also loses a block of its own.
// The runner suite runs it to show that only the library's blocks are let go.
#include <cstring>
#include <string>

#include "engine/platform/FontLookup.h"
#include "tests/runner/LostBlock.h"

int main(int argc, char** argv) {
    const std::string file = engine::fontFileForFamily("Arial");
    (void)engine::fallbackFontFileFor(0xAC00);  // a Hangul syllable
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) leak_probe::loseABlock();
    return file.empty() ? 2 : 0;
}
