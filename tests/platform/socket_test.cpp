// The socket helpers against real loopback sockets.
#include "engine/platform/Socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback listener that never accepts unless asked to.
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(int backlog = 8) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, backlog) != 0) return;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
    int accept() const { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
};

// A connected pair over loopback: client from connectTcp, server from accept.
struct Pair {
    Listener listener;
    int client = -1;
    int server = -1;
    explicit Pair(int timeoutMs = 2000) {
        client = engine::net::connectTcp("127.0.0.1", listener.port, timeoutMs);
        server = listener.accept();
    }
    ~Pair() {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
};

TEST(Socket, ConnectToAListenerThatNeverAcceptsEndsAfterTheTimeOut) {
    // Backlog 0: once the accept queue is full the kernel drops further SYNs,
    // so a later connect waits until its time-out.
    Listener full(0);
    ASSERT_GT(full.port, 0);
    std::vector<int> queued;
    bool timedOut = false;
    double seconds = 0;
    for (int i = 0; i < 16 && !timedOut; ++i) {
        const auto start = Clock::now();
        const int s = engine::net::connectTcp("127.0.0.1", full.port, 200);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (s >= 0)
            queued.push_back(s);
        else
            timedOut = true;
    }
    for (int s : queued) ::close(s);
    ASSERT_TRUE(timedOut) << "every connect went through";
    EXPECT_GE(seconds, 0.15);
    EXPECT_LT(seconds, 3.0);
}

TEST(Socket, ConnectFailsAtOnceWhenNothingListens) {
    int port;
    {
        Listener gone;
        port = gone.port;
    }
    EXPECT_EQ(engine::net::connectTcp("127.0.0.1", port, 2000), -1);
}

TEST(Socket, ReceiveExactlyJoinsSplitSends) {
    Pair p;
    ASSERT_GE(p.client, 0);
    ASSERT_GE(p.server, 0);
    std::thread sender([&] {
        EXPECT_TRUE(engine::net::sendAll(p.server, std::string("ab")));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(engine::net::sendAll(p.server, std::string("cdefg")));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(engine::net::sendAll(p.server, std::string("h+rest")));
    });
    char buf[8];
    EXPECT_TRUE(engine::net::recvExactly(p.client, buf, sizeof buf, 2000));
    sender.join();
    EXPECT_EQ(std::string(buf, sizeof buf), "abcdefgh");
    // What follows stays for the next receive.
    char rest[5];
    EXPECT_TRUE(engine::net::recvExactly(p.client, rest, sizeof rest));
    EXPECT_EQ(std::string(rest, sizeof rest), "+rest");
}

TEST(Socket, ReceiveExactlyFailsWhenThePeerClosesEarlyFallsSilentOrIsStopped) {
    char buf[8];
    {
        Pair p;
        EXPECT_TRUE(engine::net::sendAll(p.server, std::string("abc")));
        ::close(p.server);
        p.server = -1;
        EXPECT_FALSE(engine::net::recvExactly(p.client, buf, sizeof buf, 2000));
    }
    {
        Pair p;
        EXPECT_FALSE(engine::net::recvExactly(p.client, buf, sizeof buf, 30));
    }
    {
        Pair p;
        int stop[2];
        ASSERT_EQ(::pipe(stop), 0);
        ASSERT_EQ(::write(stop[1], "x", 1), 1);
        EXPECT_FALSE(engine::net::recvExactly(p.client, buf, sizeof buf, 2000, stop[0]));
        ::close(stop[0]);
        ::close(stop[1]);
    }
}

TEST(Socket, SendToAClosedPeerFailsWithoutSigpipe) {
    Pair p;
    ASSERT_GE(p.server, 0);
    ::close(p.server);
    p.server = -1;
    // The first send may still be accepted; the peer's reset makes a later one
    // fail. Without the no-signal flag the process would die of SIGPIPE here.
    const std::string chunk(64 * 1024, 'x');
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i) failed = !engine::net::sendAll(p.client, chunk);
    EXPECT_TRUE(failed);
}

}  // namespace
