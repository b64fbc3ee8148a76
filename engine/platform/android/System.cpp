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
void writeLogLine(const std::string& line) {
#ifdef __ANDROID__
    __android_log_write(ANDROID_LOG_INFO, "tunnelry", line.c_str());
#else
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
