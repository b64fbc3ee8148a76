#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line. Goes to the platform's log (stderr on Linux, logcat on
// Android), and to the sink when one is set (tests capture lines this way).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink; pass nullptr to restore plain stderr output.
void setLogSink(LogSink sink);
// When false, lines are not written to the platform's log (the sink still receives them).
void setLogToStderr(bool enabled);

}  // namespace engine
