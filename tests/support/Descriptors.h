#pragma once

// File descriptors as the close-path tests check them: the numbers open in
// this process, and a thread that keeps opening, using and closing pipes of
// its own, so that a number someone else closes twice (or closes after
// handing it over) is very likely one of its pipes by then and shows as a
// failed write or read.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// The descriptors open now (the one used for the listing excluded).
inline std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return fds;
    const int own = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const int fd = std::atoi(e->d_name);
        if (fd != own) fds.insert(fd);
    }
    ::closedir(d);
    return fds;
}

// Opens /dev/null until the process meets its descriptor limit, whatever
// else it has open (copies of a file any process can open, not of descriptor
// 0, which a suite started with stdin closed may lack). `stoppedBy` gets the
// errno that ended it: EMFILE at the limit.
inline std::vector<int> takeEveryFreeDescriptor(int& stoppedBy) {
    std::vector<int> fds;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fds.push_back(fd);
    stoppedBy = errno;
    return fds;
}

// Closes the last of them, so that exactly one descriptor is free.
inline void handBackOne(std::vector<int>& fds) {
    if (fds.empty()) return;
    ::close(fds.back());
    fds.pop_back();
}

class DescriptorChurn {
public:
    DescriptorChurn() : thread_([this] { run(); }) {}
    ~DescriptorChurn() { stop(); }
    DescriptorChurn(const DescriptorChurn&) = delete;
    DescriptorChurn& operator=(const DescriptorChurn&) = delete;

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Pipe round trips that failed because a pipe end was no longer its own.
    int lost() const { return lost_; }
    int rounds() const { return rounds_; }

private:
    void run() {
        while (!stopping_) {
            int p[2];
            if (::pipe2(p, O_CLOEXEC) != 0) continue;
            const char out = 'c';
            char in = 0;
            // Pipes kept open a little while, so other threads' numbers land near them.
            for (int i = 0; i < 50 && !stopping_; ++i) {
                if (::write(p[1], &out, 1) != 1 || ::read(p[0], &in, 1) != 1 || in != out) {
                    ++lost_;
                    break;
                }
            }
            if (::close(p[0]) != 0 && errno == EBADF) ++lost_;
            if (::close(p[1]) != 0 && errno == EBADF) ++lost_;
            ++rounds_;
        }
    }

    std::atomic<bool> stopping_{false};
    std::atomic<int> lost_{0};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

}  // namespace testing_support
