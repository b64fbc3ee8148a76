// The stand-ins' loopback listener when accepting goes wrong: at the
// descriptor limit it rests until there is room and then serves the waiting
// connection; a socket that can no longer accept ends its thread. Neither
// spins. Built with ThreadSanitizer by scripts/tsan.sh as well.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Descriptors.h"
#include "tests/support/LoopbackConnect.h"
#include "tools/common/LoopbackListener.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of CPU the whole process spends while this thread sleeps `ms`.
double cpuWhileSleeping(int ms) {
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return cpu() - before;
}

// What the peer sends on `fd` within `ms` ("" when nothing comes).
std::string readWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return "";
    char buf[64];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, size_t(n)) : "";
}

// The listening socket of this process bound to `port`, or -1.
int listeningSocketOn(int port) {
    for (int fd : testing_support::openDescriptors()) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        int listening = 0;
        socklen_t optLen = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.sin_family == AF_INET &&
            ntohs(addr.sin_port) == port &&
            ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0 && listening)
            return fd;
    }
    return -1;
}

// Serves every connection with "ok".
void sayOk(int client) {
    (void)!::send(client, "ok", 2, MSG_NOSIGNAL);
}

TEST(LoopbackListenerTest, AtTheDescriptorLimitItRestsAndServesTheWaitingConnectionOnceThereIsRoom) {
    tools::LoopbackListener listener;
    ASSERT_TRUE(listener.start(0, sayOk));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    ::close(probe);
    low.rlim_cur = rlim_t(probe + 8);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Every free descriptor is taken but the one the client's socket gets,
    // so the listener meets the limit when it accepts.
    int err = 0;
    std::vector<int> fillers = testing_support::takeEveryFreeDescriptor(err);
    testing_support::handBackOne(fillers);
    const int client = testing_support::connectLoopback(listener.port());
    const double used = cpuWhileSleeping(1000);
    for (int fd : fillers) ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(err, EMFILE);
    ASSERT_GE(client, 0);
    EXPECT_LT(used, 0.5) << "the listener spun at the limit";
    // With room again the waiting connection is served.
    EXPECT_EQ(readWithin(client, 5000), "ok");
    ::close(client);
    listener.stop();
}

TEST(LoopbackListenerTest, ASocketThatCanNoLongerAcceptEndsItsThreadInsteadOfSpinning) {
    tools::LoopbackListener listener;
    ASSERT_TRUE(listener.start(0, sayOk));
    {  // It serves first.
        const int client = testing_support::connectLoopback(listener.port());
        ASSERT_GE(client, 0);
        EXPECT_EQ(readWithin(client, 5000), "ok");
        ::close(client);
    }
    const int fd = listeningSocketOn(listener.port());
    ASSERT_GE(fd, 0);
    // The socket stops listening under it (as after a failed listen or a
    // network error): readable for ever, and accept fails on it.
    ASSERT_EQ(::shutdown(fd, SHUT_RDWR), 0);
    EXPECT_LT(cpuWhileSleeping(500), 0.25) << "the listener spun on a dead socket";
    const Clock::time_point before = Clock::now();
    listener.stop();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - before).count(), 2.0);
    EXPECT_EQ(listeningSocketOn(listener.port()), -1) << "stop closes the socket";
}

TEST(LoopbackListenerTest, APortInUseIsRefusedWithNothingLeftOpen) {
    tools::LoopbackListener first;
    ASSERT_TRUE(first.start(0, sayOk));
    const std::set<int> before = testing_support::openDescriptors();
    tools::LoopbackListener second;
    EXPECT_FALSE(second.start(first.port(), sayOk));
    second.stop();
    EXPECT_EQ(testing_support::openDescriptors(), before);
    EXPECT_FALSE(first.start(0, sayOk)) << "already listening";
}

}  // namespace
