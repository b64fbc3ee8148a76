// The socket helpers on POSIX sockets (Linux and Android).
#include "engine/platform/Socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace engine::net {
namespace {

#ifdef MSG_NOSIGNAL
// Without this flag, sending to a peer that has closed raises SIGPIPE, which by default ends the
// process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

}  // namespace

int openTcpSocket(int timeoutMs) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return -1;
#ifdef SO_NOSIGPIPE
    int one = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    // The send time-out bounds connect too.
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    // tv_usec has to stay below one million, hence the split: 2500 ms becomes 2 s and 500000 us. A
    // timeoutMs of 0 gives a zero timeval, which the socket takes as no time-out.
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

bool connectSocket(int sock, const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    // The hints ask for IPv4 only because openTcpSocket() makes an AF_INET socket. Just the first
    // address found is tried.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) return false;
    // A connect interrupted by a signal goes on in the background; it is not
    // restarted (that would fail with EALREADY), the attempt counts as failed.
    const bool ok = ::connect(sock, res->ai_addr, res->ai_addrlen) == 0;
    ::freeaddrinfo(res);
    return ok;
}

// On success the caller owns the descriptor; on failure it has already been closed here.
int connectTcp(const std::string& host, int port, int timeoutMs) {
    const int sock = openTcpSocket(timeoutMs);
    if (sock < 0) return -1;
    if (!connectSocket(sock, host, port)) {
        ::close(sock);
        return -1;
    }
    return sock;
}

bool sendAll(int fd, const void* data, size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = ::send(fd, p, len, kSendFlags);
        // send() may accept only part of the data: if it takes 600 of 1000 bytes, p moves on by
        // 600 and 400 remain. A false result can therefore come after some bytes have gone out.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        p += n;
        len -= size_t(n);
    }
    return true;
}

// Gives 1 when fd has something to report, 0 on a time-out or a stop request, and -1 when poll
// fails. A signal restarts the wait with the full timeoutMs.
int waitReadable(int fd, int timeoutMs, int stopFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int r = ::poll(fds, stopFd >= 0 ? 2 : 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // The stop descriptor wins when both are ready.
        if (r == 0 || (stopFd >= 0 && fds[1].revents)) return 0;
        return 1;
    }
}

ssize_t recvSome(int fd, void* buf, size_t len) {
    for (;;) {
        const ssize_t r = ::recv(fd, buf, len, 0);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

bool recvExactly(int fd, void* buf, size_t len, int idleMs, int stopFd) {
    char* p = static_cast<char*>(buf);
    while (len > 0) {
        // The idle limit starts anew for each chunk, so it does not bound the whole read. With
        // both values negative the poll is skipped and recv waits by itself.
        if ((idleMs >= 0 || stopFd >= 0) && waitReadable(fd, idleMs, stopFd) <= 0) return false;
        const ssize_t n = recvSome(fd, p, len);
        // Zero means the peer closed its side, which is a failure here because bytes are still
        // owed.
        if (n <= 0) return false;
        p += n;
        len -= size_t(n);
    }
    return true;
}

bool hasWaitingBytes(int fd) {
    char extra;
    // Peeking leaves the byte in the queue for the next read, and MSG_DONTWAIT makes the call
    // return at once.
    return ::recv(fd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void shutdownSocket(int fd) {
    ::shutdown(fd, SHUT_RDWR);
}

void closeSocket(int fd) {
    ::close(fd);
}

}  // namespace engine::net
