// Log output and the default writable directory on desktop Linux.
#include <cstdio>
#include <cstdlib>

#include "engine/platform/Backend.h"

namespace engine::backend {
namespace {

// An empty string stays empty instead of turning into the root directory, and an existing final
// slash is not doubled.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

}  // namespace

void writeLogLine(LogLevel, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string defaultWritableDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable set to an empty string counts as unset. XDG_DATA_HOME=/data gives
    // /data/tunnelry/.
    if (xdg && *xdg) return withSlash(xdg) + "tunnelry/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/tunnelry/";
    return "/tmp/tunnelry/";
}

}  // namespace engine::backend
