/*
 * Tests the loopback server and the refused port that other tests rely on, using plain sockets so
 * that the exact bytes sent and received are known. One helper sends a raw request and reads until
 * the connection closes; the tests then compare the raw answer with what the server recorded. An
 * empty answer stands both for a refused connection and for one closed without a reply.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/LoopbackHttpServer.h"

using testing_support::HttpReply;
using testing_support::LoopbackHttpServer;
using testing_support::SeenHttpRequest;

namespace {

// Sends raw bytes to the server and returns everything it answers.
std::string exchange(int port, const std::string& raw) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "";
    }
    size_t sent = 0;
    while (sent < raw.size()) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the test process.
        ssize_t n = ::send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    // Reading goes on until the other side closes, so this returns only because the server closes
    // the connection after its answer.
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, size_t(n));
    ::close(fd);
    return out;
}

TEST(LoopbackHttpServer, ReadsBodiesByLengthAndChunkedAndAnswersWithLength) {
    LoopbackHttpServer server([](const SeenHttpRequest& r) {
        return HttpReply{200, "[" + r.body + "]", {{"X-Reply", "yes"}}};
    });
    // The chunked case carries 3 bytes, then 4, then the closing chunk of size 0, which must join
    // up to abcdefg.
    struct Case {
        const char* name;
        std::string raw;
        std::string body;
    } cases[] = {
        {"content-length", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", "hello"},
        {"chunked",
         "POST /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
         "chunked\r\n\r\n3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n",
         "abcdefg"},
        {"expect 100", "POST /c HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\nok",
         "ok"},
        {"no body", "GET /d?q=1 HTTP/1.1\r\nHost: x\r\n\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = exchange(server.port(), c.raw);
        std::string body = "[" + c.body + "]";
        // Searched for, not expected at the very start, so an interim 100 Continue reply may come
        // before it.
        EXPECT_NE(answer.find("HTTP/1.1 200 OK\r\n"), std::string::npos) << answer;
        EXPECT_NE(answer.find("X-Reply: yes\r\n"), std::string::npos);
        // The length counts the brackets the handler adds: hello becomes [hello], which is 7.
        EXPECT_NE(answer.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
        EXPECT_EQ(answer.substr(answer.size() - body.size()), body);
    }
    auto seen = server.requests();
    // The exchanges ran one after another, so the records are in the order of the cases: 1 is the
    // chunked one and 3 the GET.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].body, "abcdefg");
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(seen[3].path, "/d?q=1");
    EXPECT_EQ(seen[3].header("HOST"), "x");
}

TEST(LoopbackHttpServer, StopCutsADelayedAnswerShort) {
    LoopbackHttpServer server([](const SeenHttpRequest&) { return HttpReply{200, "late", {}}; });
    server.setReplyDelay(std::chrono::seconds(60));
    std::string answer;
    // exchange blocks until the connection closes, so it needs its own thread while this one calls
    // stop.
    std::thread client([&] { answer = exchange(server.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n"); });
    while (server.requestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.stop();  // returns although the delay has not passed
    // answer is written by the other thread and may be read only after the join.
    client.join();
    EXPECT_EQ(answer, "");
}

TEST(RefusedPort, RefusesConnections) {
    testing_support::RefusedPort refused;
    EXPECT_GT(refused.port(), 0);
    EXPECT_EQ(exchange(refused.port(), "GET / HTTP/1.1\r\n\r\n"), "");
}

}  // namespace
