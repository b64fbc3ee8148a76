/*
 * Checks command-line values for a port and a folder, and lets a tool sleep until SIGINT or
 * SIGTERM by blocking both first and then taking one with sigwait().
 */
#include "tools/common/ToolOptions.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cctype>
#include <csignal>

namespace tools {

bool parsePort(const char* text, int& port) {
    if (!text || !*text) return false;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value cannot overflow however long the text is: "70000"
        // passes at 7000 and fails at 70000.
        if (value > 65535) return false;
    }
    port = static_cast<int>(value);
    return true;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void blockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void waitForStopSignal() {
    const sigset_t set = stopSignals();
    int sig = 0;
    sigwait(&set, &sig);
}

}  // namespace tools
