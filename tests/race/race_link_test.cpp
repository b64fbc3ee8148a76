// The runner's race link closing its connection every way it can end: the
// service unreachable, the link destroyed while connected, the service
// dropping it while another thread sends, the service's last lines before it
// closes. Each time only the link's own descriptors are closed (a pipe churn
// on another thread would lose its ends to a double close or a close after
// hand-over) and none is left open. Built with ThreadSanitizer by
// scripts/tsan.sh as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RaceLink.h"
#include "engine/platform/Log.h"
#include "tests/support/Descriptors.h"
#include "tools/common/LoopbackListener.h"

namespace {

using desktop::RaceLink;

// What one link handed to its callbacks.
struct Heard {
    std::mutex m;
    std::vector<std::string> lines;
    std::atomic<int> lost{0};
};

std::unique_ptr<RaceLink> linkTo(int port, Heard& heard) {
    return std::make_unique<RaceLink>(
        "127.0.0.1", port, "tester",
        [&heard](const std::string& line) {
            std::lock_guard<std::mutex> lock(heard.m);
            heard.lines.push_back(line);
        },
        [&heard] { ++heard.lost; });
}

int acceptWithin(int listener, int ms) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1 || (p.revents & POLLNVAL)) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Reads from `fd` until the peer closes it (true) or `ms` pass.
bool readsToTheEnd(int fd, int ms, std::string* got = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) != 1) return false;
        char buf[1024];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
        if (got) got->append(buf, size_t(n));
    }
}

class RaceLinkCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        listener_ = tools::listenOnLoopback(0, 8, false, port_);
        ASSERT_GE(listener_, 0);
    }
    void TearDown() override {
        if (listener_ >= 0) ::close(listener_);
        engine::setLogToStderr(true);
    }
    int listener_ = -1;
    int port_ = 0;
};

TEST_F(RaceLinkCloseTest, EveryWayALinkEndsClosesOnlyItsOwnDescriptors) {
    // A port nobody listens on.
    int freePort = 0;
    const int probe = tools::listenOnLoopback(0, 1, false, freePort);
    ASSERT_GE(probe, 0);
    ::close(probe);

    const std::set<int> before = testing_support::openDescriptors();
    testing_support::DescriptorChurn churn;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {  // Unreachable: destroyed while it waits to retry.
            Heard heard;
            auto link = linkTo(freePort, heard);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(link->isConnected());
            EXPECT_FALSE(link->send("78"));
            link.reset();
            EXPECT_EQ(heard.lost.load(), 0);
        }
        {  // Connected, then destroyed: the service sees the hello and the end.
            Heard heard;
            auto link = linkTo(port_, heard);
            const int peer = acceptWithin(listener_, 5000);
            ASSERT_GE(peer, 0);
            ASSERT_TRUE(link->waitConnected(5));
            EXPECT_TRUE(link->send("78"));
            link.reset();
            std::string got;
            EXPECT_TRUE(readsToTheEnd(peer, 5000, &got));
            EXPECT_EQ(got, "hello tester\n78\n");
            EXPECT_EQ(heard.lost.load(), 0);
            ::close(peer);
        }
        {  // The service drops the link while another thread keeps sending.
            Heard heard;
            auto link = linkTo(port_, heard);
            const int peer = acceptWithin(listener_, 5000);
            ASSERT_GE(peer, 0);
            ASSERT_TRUE(link->waitConnected(5));
            std::atomic<bool> sending{true};
            std::thread sender([&] {
                while (sending) (void)link->send("11 1 2 3");
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::close(peer);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (heard.lost.load() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sending = false;
            sender.join();
            EXPECT_EQ(heard.lost.load(), 1);
            EXPECT_FALSE(link->send("78"));
            link.reset();  // while it waits to reconnect
            // A reconnection it made meanwhile is refused by nobody: take and drop it.
            for (int again; (again = acceptWithin(listener_, 0)) >= 0;) ::close(again);
        }
        {  // The service's last lines arrive before the drop is told.
            Heard heard;
            auto link = linkTo(port_, heard);
            const int peer = acceptWithin(listener_, 5000);
            ASSERT_GE(peer, 0);
            ASSERT_TRUE(link->waitConnected(5));
            const std::string lines = "20\n29 Rival\n9 51\n";
            ASSERT_EQ(::send(peer, lines.data(), lines.size(), MSG_NOSIGNAL), ssize_t(lines.size()));
            ::close(peer);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (heard.lost.load() == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(heard.lost.load(), 1);
            link.reset();
            std::lock_guard<std::mutex> lock(heard.m);
            EXPECT_EQ(heard.lines, (std::vector<std::string>{"20", "29 Rival", "9 51"}));
            for (int again; (again = acceptWithin(listener_, 0)) >= 0;) ::close(again);
        }
    }
    churn.stop();
    EXPECT_GT(churn.rounds(), 0);
    EXPECT_EQ(churn.lost(), 0) << "a descriptor of another thread was closed";
    EXPECT_EQ(testing_support::openDescriptors(), before);  // nothing left open
}

// A thread that sends the moment the link shows connected (the engine thread
// asking for a race at once) still comes after the hello.
TEST_F(RaceLinkCloseTest, TheHelloIsTheFirstLineEvenWhenAnotherThreadSendsAtOnce) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Heard heard;
        std::atomic<bool> sent{false};
        auto link = linkTo(port_, heard);
        std::thread eager([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!link->isConnected() && std::chrono::steady_clock::now() < until) {
            }
            sent = link->send("6");
        });
        const int peer = acceptWithin(listener_, 5000);
        ASSERT_GE(peer, 0);
        eager.join();
        ASSERT_TRUE(sent.load());
        link.reset();
        std::string got;
        EXPECT_TRUE(readsToTheEnd(peer, 5000, &got));
        EXPECT_EQ(got, "hello tester\n6\n");
        ::close(peer);
    }
}

// A link whose wake pipe could not be made (the process at its descriptor
// limit) still connects, and its destruction still ends its thread at once
// while it is connected, instead of waiting for the service to speak.
TEST_F(RaceLinkCloseTest, WithoutItsWakePipeALinkStillEndsPromptly) {
    {
        // UndefinedBehaviorSanitizer checks a dynamic type the first time it
        // meets it with a pipe of its own, which it cannot make at the limit:
        // the link's thread start is met once before.
        Heard heard;
        linkTo(port_, heard).reset();
        for (int again; (again = acceptWithin(listener_, 100)) >= 0;) ::close(again);
    }
    const std::set<int> before = testing_support::openDescriptors();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = rlim_t(*before.rbegin() + 8);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // One descriptor left: too few for a pipe.
    int err = 0;
    std::vector<int> fillers = testing_support::takeEveryFreeDescriptor(err);
    testing_support::handBackOne(fillers);
    Heard heard;
    auto link = linkTo(port_, heard);
    for (int fd : fillers) ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(err, EMFILE);

    const int peer = acceptWithin(listener_, 5000);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(link->waitConnected(5));
    std::string got;
    {
        std::set<int> now = testing_support::openDescriptors();
        now.erase(peer);
        for (int fd : before) now.erase(fd);
        ASSERT_EQ(now.size(), 1u) << "the link made its pipe after all: this test shows nothing";
    }
    EXPECT_TRUE(link->send("78"));
    std::promise<void> destroyed;
    std::future<void> done = destroyed.get_future();
    std::thread destroyer([&] {
        link.reset();
        destroyed.set_value();
    });
    const bool prompt = done.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    EXPECT_TRUE(prompt) << "the link's destruction hangs until the service speaks";
    if (!prompt) ::shutdown(peer, SHUT_RDWR);  // let it go
    destroyer.join();
    EXPECT_TRUE(readsToTheEnd(peer, 5000, &got));
    EXPECT_EQ(got, "hello tester\n78\n");
    EXPECT_EQ(heard.lost.load(), 0);
    ::close(peer);
    EXPECT_EQ(testing_support::openDescriptors(), before);
}

}  // namespace
