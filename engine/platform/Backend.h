#pragma once

#include <string>

#include "engine/platform/Log.h"

namespace engine::backend {

// The small services each platform backend folder (linux/, android/) provides
// besides its service classes. Only engine/platform calls these.

// Writes one finished log line (no trailing newline) where the platform shows
// logs: stderr on Linux, logcat on Android (with the level's priority).
void writeLogLine(LogLevel level, const std::string& line);

// The writable directory used until one is set, ending in '/'.
std::string defaultWritableDirectory();

}  // namespace engine::backend
