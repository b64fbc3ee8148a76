#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// One request as the server received it.
struct SeenHttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // request target as sent, query included ("/a/b?x=1")
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;
    // Value of the first header with this name (case-insensitive), or "".
    std::string header(const std::string& name) const;
};

// What the handler answers.
struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers
};

// A small real HTTP/1.1 server on 127.0.0.1, on an ephemeral port, for tests.
//
//   LoopbackHttpServer server([](const SeenHttpRequest& r) {
//       return HttpReply{200, "echo:" + r.body, {}};
//   });
//   request.url = server.url("/VantrelGameData/GameData.aspx");
//
// It listens from construction to destruction (or stop()). Every connection is
// served on its own thread, so several requests can be in flight; each answer
// carries Content-Length and "Connection: close". Bodies are read by
// Content-Length or chunked encoding. The handler runs on a connection thread.
class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const SeenHttpRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path (which should start with '/').
    std::string url(const std::string& path = "/") const;

    // Waits this long after reading a request before answering (time-out tests).
    // Stopping the server cuts the wait short.
    void setReplyDelay(std::chrono::milliseconds delay);

    // Requests received so far, in the order they were fully read.
    std::vector<SeenHttpRequest> requests() const;
    size_t requestCount() const;
    // Replies written so far (to a client still there or not).
    size_t answeredCount() const;

    // Closes the listening socket and every open connection and joins the threads.
    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    bool sleepUnlessStopped(std::chrono::milliseconds delay);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<int> openFds_;
    std::vector<SeenHttpRequest> seen_;
    size_t answered_ = 0;
    std::chrono::milliseconds delay_{0};
};

// A loopback port that refuses connections: a TCP socket bound to
// 127.0.0.1:<port> that never listens, held for the object's lifetime (so no one
// else can take the port meanwhile).
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
