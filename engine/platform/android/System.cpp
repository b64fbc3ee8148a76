// Log output and the default writable directory on Android. Log lines go to
// logcat (tag "tunnelry"); a desktop build of this backend writes them to
// stderr. The writable directory is the app's files folder, which the host has
// to set (FileUtils::setWritablePath) before the launch; a desktop JVM that
// loads this build gives one through XDG_DATA_HOME.
#include <cstdio>
#include <cstdlib>

#include "engine/platform/Backend.h"
#include "engine/platform/Log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine::backend {
namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

}  // namespace

void writeLogLine(LogLevel level, const std::string& line) {
#ifdef __ANDROID__
    static const int kPriority[] = {ANDROID_LOG_ERROR, ANDROID_LOG_WARN, ANDROID_LOG_INFO, ANDROID_LOG_DEBUG};
    __android_log_write(kPriority[static_cast<int>(level)], "tunnelry", line.c_str());
#else
    (void)level;
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

std::string defaultWritableDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(xdg) + "tunnelry/";
    log("files: the host set no writable directory (not available on this build)");
    const char* tmp = std::getenv("TMPDIR");
    return withSlash(tmp && *tmp ? tmp : "/tmp") + "tunnelry/";
}

}  // namespace engine::backend
