#pragma once

#include <string>

// Command-line pieces the server stand-ins share.
namespace tools {

// A TCP port written as decimal digits only, 0 to 65535 (0: the system picks a
// free one). False for anything else ("", "80x", "-1", "70000").
bool parsePort(const char* text, int& port);

// Whether `path` names an existing folder.
bool isFolder(const std::string& path);

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it
// starts afterwards, so that waitForStopSignal() alone receives them.
void blockStopSignals();
// Waits until SIGINT or SIGTERM arrives (after blockStopSignals()).
void waitForStopSignal();

}  // namespace tools
