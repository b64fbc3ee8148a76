/*
 * Filters, formats and writes log lines. An atomic level check drops unwanted lines before any
 * formatting; the others are formatted without a lock. Only the output takes the mutex, which also
 * guards the sink and the switch for the platform's log, so lines from several threads do not mix.
 */
#include "engine/platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/platform/Backend.h"

namespace engine {
namespace {

std::mutex g_logMutex;
LogSink g_sink;
bool g_toStderr = true;
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};

std::string formatText(const char* format, va_list args) {
    // Most lines are fixed text: no formatting to do.
    if (!std::strchr(format, '%')) return std::string(format);
    // One pass into a stack buffer when the line fits, which nearly all do.
    char small[256];
    va_list copy;
    // Formatting uses up a va_list, so the first pass works on a copy and leaves args for the
    // second.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    // n leaves out the terminator: 255 characters still fit the 256 bytes, 256 need the second
    // pass.
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

void emit(LogLevel level, const char* file, int line, const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_toStderr) backend::writeLogLine(level, formatLogLine(level, file, line, text));
    // The sink runs with the mutex held, so it must not log a shown line or replace the sink
    // itself.
    if (g_sink) g_sink(text);
}

bool shown(LogLevel level) {
    // Lower numbers matter more: at Warning (1), Error (0) and Warning pass while Info (2) is
    // dropped.
    return static_cast<int>(level) <= g_level.load(std::memory_order_relaxed);
}

}  // namespace

void log(const char* format, ...) {
    if (!shown(LogLevel::Info)) return;
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    emit(LogLevel::Info, nullptr, 0, text);
}

void logAt(LogLevel level, const char* file, int line, const char* format, ...) {
    if (!shown(level)) return;
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    emit(level, file, line, text);
}

void setLogLevel(LogLevel level) {
    g_level.store(static_cast<int>(level));
}

LogLevel logLevel() {
    return static_cast<LogLevel>(g_level.load());
}

bool parseLogLevel(const std::string& name, LogLevel& level) {
    static const struct {
        const char* name;
        LogLevel level;
    } kNames[] = {{"error", LogLevel::Error},
                  {"warning", LogLevel::Warning},
                  {"info", LogLevel::Info},
                  {"debug", LogLevel::Debug}};
    for (const auto& n : kNames) {
        if (name == n.name) {
            level = n.level;
            return true;
        }
    }
    // The match is exact, case included, and `level` keeps its value when nothing matches.
    return false;
}

std::string formatLogLine(LogLevel level, const char* file, int line, const std::string& text) {
    switch (level) {
        case LogLevel::Error: {
            std::string where;
            if (file) {
                // "a/b/File.cpp" gives "File.cpp"; a path without a slash is kept whole.
                const char* slash = std::strrchr(file, '/');
                where = std::string(slash ? slash + 1 : file) + ":" + std::to_string(line) + ": ";
            }
            return "error: " + where + text;
        }
        case LogLevel::Warning:
            return "warning: " + text;
        case LogLevel::Debug:
            return "debug: " + text;
        case LogLevel::Info:
            break;
    }
    return text;
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

void setLogToStderr(bool enabled) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_toStderr = enabled;
}

}  // namespace engine
