#pragma once

// The built desktop runner (RUNNER_PATH, set by the suite's CMake) as a
// separate process, for the suites that run it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"

namespace runner_process {

// Runs the runner with `args` (stdout and stderr to `logFile`); returns its
// exit status, or 128 + the signal that ended it.
inline int runRunner(const std::vector<std::string>& args, const std::string& logFile) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        static std::string exe = RUNNER_PATH;
        argv.push_back(exe.data());
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string readFile(const std::string& path) {
    std::vector<uint8_t> data;
    (void)engine::readWholeFile(path, data);  // a missing file reads as no bytes
    return std::string(data.begin(), data.end());
}

}  // namespace runner_process
