/*
 * Answers length-prefixed requests for paths over loopback TCP with replies made by a handler. The
 * listener's thread counts each connection and calls serve(), which loops on it: read a length and
 * a path, log the path, tell the observer, ask the handler, write the answer. mutex_ guards the
 * handler, the observer, the count and the log, which other threads may use meanwhile. A failed
 * read, a bad length, a stall cut short or closeAfter ends the connection.
 */
#include "tools/dlserver/DownloadServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/platform/Socket.h"

namespace dlserver {

namespace {

constexpr uint32_t kMaxPathLength = 4096;
constexpr int kIdleMs = 10000;  // a silent client is dropped after this long

bool safeRelativePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    size_t pos = 1;
    // The <= gives a trailing slash one more pass with an empty part: for "/a/" pos reaches 3, the
    // size, and the path is refused. "/" alone fails the same way.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(pos, end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        for (unsigned char c : part)
            if (c < 32 || c == '\\') return false;
        pos = end + 1;
    }
    return true;
}

}  // namespace

Handler folderHandler(const std::string& root) {
    // Request paths begin with a slash, so "data/" is cut to "data" and "/a.png" makes
    // "data/a.png".
    std::string base = root;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return [base](const std::string& path) {
        Reply r;
        if (!safeRelativePath(path)) {
            r.announced = 0;
            return r;
        }
        std::ifstream in(base + path, std::ios::binary);
        if (!in) {
            r.announced = 0;
            return r;
        }
        r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    };
}

DownloadServer::DownloadServer(Handler handler) : handler_(std::move(handler)) {}

DownloadServer::~DownloadServer() {
    // Members are destroyed in reverse order, so mutex_ and requests_ would go before listener_.
    // Stopping here joins the thread while they still exist.
    stop();
}

bool DownloadServer::start(int port) {
    return listener_.start(port, [this](int client) {
        {
            // Held for the count only: serve() locks the same mutex, which cannot be locked twice
            // by one thread.
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
        }
        serve(client);
    });
}

void DownloadServer::stop() {
    listener_.stop();
}

void DownloadServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void DownloadServer::setObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

int DownloadServer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

std::vector<std::string> DownloadServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void DownloadServer::clearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    connections_ = 0;
    requests_.clear();
}

bool DownloadServer::waitStop(int ms, int client) {
    // Ends early when the server stops or the client hangs up (or sends anything).
    pollfd fds[2] = {{listener_.stopFd(), POLLIN, 0}, {client, POLLIN, 0}};
    return ::poll(fds, 2, ms) > 0;
}

bool DownloadServer::readExactly(int fd, void* buf, size_t len) {
    return engine::net::recvExactly(fd, buf, len, kIdleMs, listener_.stopFd());
}

bool DownloadServer::writeAll(int fd, const void* buf, size_t len) {
    return engine::net::sendAll(fd, buf, len);
}

void DownloadServer::serve(int client) {
    for (;;) {
        unsigned char head[4];
        if (!readExactly(client, head, 4)) return;
        const uint32_t n =
            (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
        if (n == 0 || n > kMaxPathLength) return;
        std::string path(n, '\0');
        if (!readExactly(client, path.data(), n)) return;

        Handler handler;
        std::function<void(const std::string&)> observer;
        {
            // Copies are taken so that both functions run unlocked: a handler may call
            // setHandler() or requests() without a deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            handler = handler_;
            observer = observer_;
        }
        if (observer) observer(path);
        const Reply reply = handler ? handler(path) : Reply{std::string(), 0, true, false, 0};
        if (reply.stallMs > 0 && waitStop(reply.stallMs, client)) return;

        std::string out;
        if (reply.sendLength) {
            // An announced value other than -1 goes out even if it differs from the body's size. A
            // body of 258 bytes with -1 gives the bytes 0, 0, 1, 2.
            const uint32_t m = uint32_t(reply.announced == -1 ? int64_t(reply.body.size()) : reply.announced);
            out += char(m >> 24);
            out += char(m >> 16);
            out += char(m >> 8);
            out += char(m);
        }
        out += reply.body;
        if (!writeAll(client, out.data(), out.size()) || reply.closeAfter) return;
    }
}

}  // namespace dlserver
