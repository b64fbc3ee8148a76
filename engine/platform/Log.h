#pragma once

#include <functional>
#include <string>

namespace engine {

// How much a log line matters. The platform's log shows the lines up to the
// level set with setLogLevel (Info unless changed): errors (with the file and
// line that wrote them), warnings, the usual lines, and debug lines.
enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// printf-style log line at Info. Goes to the platform's log (stderr on Linux,
// logcat on Android), and to the sink when one is set (tests capture lines this way).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same at a given level; `file` and `line` name where it was written
// (shown for errors). The macros below fill them in.
void logAt(LogLevel level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define ENGINE_LOG_ERROR(...) ::engine::logAt(::engine::LogLevel::Error, __FILE__, __LINE__, __VA_ARGS__)
#define ENGINE_LOG_WARNING(...) ::engine::logAt(::engine::LogLevel::Warning, __FILE__, __LINE__, __VA_ARGS__)
#define ENGINE_LOG_DEBUG(...) ::engine::logAt(::engine::LogLevel::Debug, __FILE__, __LINE__, __VA_ARGS__)

// Lines above `level` are dropped (neither the platform's log nor the sink sees them).
void setLogLevel(LogLevel level);
LogLevel logLevel();
// "error", "warning", "info" or "debug"; false for anything else.
[[nodiscard]] bool parseLogLevel(const std::string& name, LogLevel& level);

// The line as the platform's log shows it: "error: File.cpp:12: text",
// "warning: text", "text", "debug: text" (the file without its folders).
std::string formatLogLine(LogLevel level, const char* file, int line, const std::string& text);

// The sink receives the text of each line shown, without the level's prefix.
using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink; pass nullptr to restore plain stderr output.
void setLogSink(LogSink sink);
// When false, lines are not written to the platform's log (the sink still receives them).
void setLogToStderr(bool enabled);

}  // namespace engine
