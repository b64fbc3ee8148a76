// The runner's script files: parsed, and when the parser takes one, played for
// a few hundred frames, fixed-step and paced, with hooks that do nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Script.h"
#include "ScriptPlayer.h"

namespace {

void play(const std::vector<desktop::ScriptCommand>& commands, bool fixedStep, bool walkEnds) {
    desktop::ScriptPlayer::Hooks h;
    h.touch = [](desktop::ScriptPlayer::TouchPhase, engine::Vec2) {};
    h.back = [] {};
    h.shot = [](const std::string&) { return true; };
    h.dump = [](const std::string&) { return false; };
    h.background = [] {};
    h.foreground = [] {};
    h.quit = [] {};
    h.host = [](int, const std::vector<std::string>&) {};
    h.walk = [walkEnds](int runs) {
        if (runs < 0) __builtin_trap();  // a count is never negative
        return walkEnds;
    };
    h.until = [walkEnds](const std::string&) { return walkEnds; };
    h.popup = [](const std::string&, int) {};
    desktop::ScriptPlayer player(commands, h, fixedStep);
    for (int frame = 0; frame < 300 && !player.finished(); ++frame) player.afterFrame(1.0f / 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<desktop::ScriptCommand> commands;
    std::string error;
    if (!desktop::parseScript(text, commands, error)) {
        if (error.rfind("script line ", 0) != 0) __builtin_trap();  // every refusal names its line
        return 0;
    }
    // Whatever the parser takes fits its field.
    for (const auto& c : commands)
        for (float v : c.numbers)
            if (!std::isfinite(v)) __builtin_trap();
    play(commands, true, false);
    play(commands, false, true);
    return 0;
}
