/*
 * A small HTTP server on the loopback interface for tests of client code. One thread accepts
 * connections and starts a thread for each, which reads a single request, records it, waits out
 * the reply delay, asks the handler for a reply and closes. The mutex guards the recorded
 * requests, the counters, the delay and the lists of open sockets and threads; an atomic flag
 * tells the loops to end. RefusedPort is the counterpart: a port that is held but never accepts.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "engine/platform/Socket.h"

namespace testing_support {
namespace {

// Also bounds how long an idle accept or read loop takes to notice a stop.
constexpr int kPollMs = 20;
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// Compared with the declared length before any wait for that data.
constexpr size_t kMaxBodyBytes = 64 * 1024 * 1024;

std::string lower(std::string s) {
    // The cast matters: tolower on a negative char is undefined.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    // Without this return, substr would throw on a start of npos.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

const char* reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            // Keeps the status line well formed for other codes, as in "418 Status".
            return "Status";
    }
}

// Port 0 lets the kernel pick a free port, which getsockname then reads back. Throws on failure,
// with the socket closed. Without listen the port stays taken but connections to it are refused.
int bindLoopback(int& portOut, bool listening) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (listening && ::listen(fd, 64) != 0)) {
        ::close(fd);
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    portOut = ntohs(addr.sin_port);
    return fd;
}

using engine::net::sendAll;

}  // namespace

// Ignores case and returns the first match; a missing header and an empty one both give "".
std::string SeenHttpRequest::header(const std::string& name) const {
    std::string want = lower(name);
    for (const auto& h : headers)
        if (lower(h.first) == want) return h.second;
    return "";
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    // Must come before the thread starts, because the accept loop reads listenFd_. If this throws,
    // there is no thread to join.
    listenFd_ = bindLoopback(port_, true);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::setReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    delay_ = delay;
}

std::vector<SeenHttpRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

// Counts requests read in full, including those still waiting for their reply.
size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.size();
}

// Can lag behind requestCount, and a client may hold its whole reply just before this rises.
size_t LoopbackHttpServer::answeredCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
}

// Only the first call does the work; later ones return at once, even if the first is still
// joining.
void LoopbackHttpServer::stop() {
    if (stopping_.exchange(true)) return;
    // Joined first, so that no connection can be added after the lists are handled below.
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        // Moved out so the joins run without the lock; each connection thread needs that lock to
        // finish, and joining under it would deadlock.
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        // Polls with a time-out instead of blocking in accept, so the flag is checked again even
        // when no client comes.
        pollfd p{listenFd_, POLLIN, 0};
        int r = ::poll(&p, 1, kPollMs);
        if (r <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

// Sleeps in 5 ms slices so a long delay cannot hold up stop; false means the server is stopping.
bool LoopbackHttpServer::sleepUnlessStopped(std::chrono::milliseconds delay) {
    auto end = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < end) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping_;
}

// Handles one request from first byte to close. Every way out goes through finish, so the socket
// is closed exactly once.
void LoopbackHttpServer::serve(int fd) {
    std::string in;
    // Reads more bytes into `in`; false on close, error or stop.
    auto readMore = [&]() -> bool {
        while (!stopping_) {
            int r = engine::net::waitReadable(fd, kPollMs);
            if (r < 0) return false;
            if (r == 0) continue;
            char buf[8192];
            ssize_t n = engine::net::recvSome(fd, buf, sizeof buf);
            if (n <= 0) return false;
            in.append(buf, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    auto finish = [&] {
        {
            // The descriptor leaves the list before it is closed; otherwise stop could shut down
            // an unrelated socket that had been given the same number.
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = openFds_.begin(); it != openFds_.end(); ++it) {
                if (*it == fd) {
                    openFds_.erase(it);
                    break;
                }
            }
        }
        ::close(fd);
    };

    size_t headerEnd;
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        if (in.size() > kMaxHeaderBytes || !readMore()) return finish();
    }
    SeenHttpRequest req;
    {
        std::string head = in.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t s1 = requestLine.find(' ');
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET" and the path
        // "/a".
        size_t s2 = requestLine.find(' ', s1 == std::string::npos ? 0 : s1 + 1);
        if (s1 == std::string::npos || s2 == std::string::npos) return finish();
        req.method = requestLine.substr(0, s1);
        req.path = requestLine.substr(s1 + 1, s2 - s1 - 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            // Splits at the first colon, so "Host: a:80" keeps "a:80" as its value. Lines without
            // a colon are skipped.
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                req.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
            pos = e + 2;
        }
    }
    // What remains is the start of the body, which may have arrived along with the headers.
    in.erase(0, headerEnd + 4);

    // Such a client may hold back its body until it gets this interim reply, so it must go out
    // before the body is read.
    if (lower(req.header("Expect")) == "100-continue" && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
        return finish();

    if (lower(req.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            size_t le;
            while ((le = in.find("\r\n")) == std::string::npos)
                if (!readMore()) return finish();
            // Parsing stops at the first character that is not a hex digit, so "1a;x" gives 26.
            size_t chunk = std::strtoul(in.substr(0, le).c_str(), nullptr, 16);
            if (chunk > kMaxBodyBytes) return finish();
            // Waits for the size line, the data and both line ends: "5\r\nhello\r\n" has le 1 and
            // needs 10 bytes, with the data at offset 3.
            while (in.size() < le + 2 + chunk + 2)
                if (!readMore()) return finish();
            req.body.append(in, le + 2, chunk);
            in.erase(0, le + 2 + chunk + 2);
            if (chunk == 0) break;  // trailers are not used by our clients
        }
    } else {
        // A missing header parses as 0, which gives an empty body without another read.
        size_t length = std::strtoul(req.header("Content-Length").c_str(), nullptr, 10);
        if (length > kMaxBodyBytes) return finish();
        while (in.size() < length)
            if (!readMore()) return finish();
        req.body = in.substr(0, length);
    }

    std::chrono::milliseconds delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(req);
        // Copied so that the wait below runs without the lock.
        delay = delay_;
    }
    if (delay.count() > 0 && !sleepUnlessStopped(delay)) return finish();

    HttpReply reply;
    try {
        // Runs on the connection's thread without the lock, so a handler may call requests(), but
        // handlers of different connections can overlap.
        reply = handler_ ? handler_(req) : HttpReply{};
    } catch (...) {
        // An exception leaving a thread would end the whole test program, so it becomes a 500
        // reply.
        reply = HttpReply{500, "handler threw", {}};
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    // A HEAD reply still announces the length of the body it leaves out.
    if (req.method != "HEAD") out += reply.body;
    (void)sendAll(fd, out);  // a client that went away misses nothing
    ::shutdown(fd, SHUT_WR);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++answered_;
    }
    finish();
}

// Holding the bound socket for the object's lifetime keeps the kernel from handing the port to
// someone who would listen on it.
RefusedPort::RefusedPort() {
    fd_ = bindLoopback(port_, false);
}

RefusedPort::~RefusedPort() {
    if (fd_ >= 0) ::close(fd_);
}

std::string RefusedPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testing_support
