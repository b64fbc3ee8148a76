/*
 * Keeps one line-based TCP connection alive on its own thread, while other threads may send on it.
 * run() loops through connecting, reading until the connection drops, and a short wait before the
 * next try. sendMutex_ guards the sending side and each change of fd_; run() reads fd_ without it
 * because, while the thread lives, only that thread assigns it. A pipe lets the destructor
 * interrupt both the reading and the waits, and stopping_ has to be set before the pipe is
 * written, so that the woken thread finds it.
 */
#include "RaceLink.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/platform/Log.h"

namespace desktop {

namespace {
constexpr size_t kMaxLine = 512;
constexpr int kRetryMs = 500;
constexpr int kSendTimeoutSeconds = 1;
}  // namespace

RaceLink::RaceLink(std::string host, int port, std::string player, LineHandler onLine, LostHandler onLost)
    : host_(std::move(host)),
      port_(port),
      player_(std::move(player)),
      onLine_(std::move(onLine)),
      onLost_(std::move(onLost)) {
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        // Without the pipe the retry waits run their course; the destructor
        // still ends an open connection at once (it shuts the socket down).
        wakeFds_[0] = wakeFds_[1] = -1;
        ENGINE_LOG_WARNING("race link: no wake pipe (%s)", std::strerror(errno));
    }
    // Started last, when the handlers and the pipe that run() uses are in place.
    thread_ = std::thread(&RaceLink::run, this);
}

RaceLink::~RaceLink() {
    stopping_ = true;
    // The byte is never read, so the pipe stays readable and each later poll() in run() returns at
    // once too.
    if (wakeFds_[1] >= 0) {
        const char c = 'x';
        (void)!::write(wakeFds_[1], &c, 1);
    }
    {
        // Wakes a thread that waits on the connection, pipe or not; a
        // connection made after this sees stopping_ and is not kept.
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

bool RaceLink::send(const std::string& line) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    return sendLocked(line);
}

bool RaceLink::sendLocked(const std::string& line) {
    if (fd_ < 0 || !connected_) return false;
    std::string data = line;
    for (char& ch : data)
        if (ch == '\n' || ch == '\r') ch = ' ';  // one message, one line
    data += '\n';
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a broken connection an error return here; otherwise SIGPIPE would by
        // default end the process. send() may take only part of the data, hence the loop.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the reading side notices the drop
        sent += size_t(n);
    }
    return true;
}

// Looks at the flag every 10 ms. With zero or negative seconds it returns the present state at
// once.
bool RaceLink::waitConnected(double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!connected_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return connected_;
}

bool RaceLink::connectOnce() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(port_);
    if (::getaddrinfo(host_.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
    int fd = -1;
    // Tries the addresses in the order the resolver gave them and keeps the first that connects;
    // fd is -1 again after each failure, so -1 after the loop means none did.
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0) return false;
    // A service that stops reading must not hold the engine thread for long.
    timeval timeout{};
    timeout.tv_sec = kSendTimeoutSeconds;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    {
        // The hello goes out before any other line: a sender that sees the
        // link connected waits for the lock until it has.
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (stopping_) {
            ::close(fd);
            return false;
        }
        // Both must be set before the hello, since sendLocked() refuses to send without them.
        fd_ = fd;
        connected_ = true;
        sendLocked("hello " + player_);
    }
    engine::log("race link: connected to %s:%d as %s", host_.c_str(), port_, player_.c_str());
    return true;
}

void RaceLink::run() {
    bool announcedFailure = false;
    while (!stopping_) {
        if (!connectOnce()) {
            // One warning for each outage, not one for every retry; a successful connection arms
            // it again.
            if (!announcedFailure)
                ENGINE_LOG_WARNING("race link: cannot reach %s:%d, retrying", host_.c_str(), port_);
            announcedFailure = true;
            // Serves as a sleep that the destructor can cut short. poll() skips a negative
            // descriptor, so without the pipe this is a plain 500 ms wait.
            pollfd wake{wakeFds_[0], POLLIN, 0};
            ::poll(&wake, 1, kRetryMs);
            continue;
        }
        announcedFailure = false;
        std::string pending;
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[1].revents) break;
            char buf[1024];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // A read can end in the middle of a line or hold several: "a\nb" hands over "a" and
            // keeps "b" until its newline comes.
            pending.append(buf, size_t(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) onLine_(line);
            }
            // Measured after the complete lines are taken out, so it limits the unfinished rest:
            // 513 bytes without a newline end the connection.
            if (pending.size() > kMaxLine) break;  // not the service's lines
        }
        {
            std::lock_guard<std::mutex> lock(sendMutex_);
            connected_ = false;
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
        }
        if (stopping_) break;
        ENGINE_LOG_WARNING("race link: lost the race service");
        // Called with sendMutex_ released, as onLine_ is, so a handler may call send() without a
        // deadlock. A connection ended by the destructor does not get here.
        onLost_();
        pollfd wake{wakeFds_[0], POLLIN, 0};
        ::poll(&wake, 1, kRetryMs);
    }
}

}  // namespace desktop
