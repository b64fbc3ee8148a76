// Log output and the default writable directory on Android. Log lines go to
// logcat (tag "tunnelry"); a desktop build of this backend writes them to
// stderr. The writable directory is the app's files folder, which the host
// passes before the launch (GameRenderer.nativeSetPaths); there is no other:
// until it has come, nothing is saved.
#include <cstdio>
#include <mutex>

#include "engine/platform/Backend.h"
#include "engine/platform/Log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine::backend {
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
    static std::once_flag once;
    std::call_once(
        once, [] { log("files: the host has given no files folder yet; nothing is saved until it does"); });
    return "";
}

}  // namespace engine::backend
