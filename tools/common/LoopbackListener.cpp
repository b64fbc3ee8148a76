/*
 * Accepts TCP connections on the loopback address and hands them, one at a time, to a serving
 * function on a separate thread. start() opens a pipe, then the socket, then the thread; stop()
 * writes a byte into the pipe, joins and closes. run() polls pipe and socket together, so a stop
 * wakes it even when no client comes. It leaves the byte unread, so the pipe stays readable for
 * whoever polls stopFd().
 */
#include "tools/common/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tools {

namespace {
// How long the listener rests when it cannot take a connection for now.
constexpr int kRestMs = 100;
}  // namespace

int listenOnLoopback(int port, int backlog, bool nonBlocking, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof addr;
    // With port 0 the system picks the port during bind(); getsockname() then writes the real
    // address back into addr, from which boundPort is read.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    boundPort = ntohs(addr.sin_port);
    return fd;
}

bool LoopbackListener::start(int port, Serve serve) {
    if (listenFd_ >= 0) return false;
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) return false;
    listenFd_ = listenOnLoopback(port, 8, false, port_);
    if (listenFd_ < 0) {
        stop();
        return false;
    }
    // Set before the thread starts, because run() reads it without a lock.
    serve_ = std::move(serve);
    thread_ = std::thread(&LoopbackListener::run, this);
    return true;
}

void LoopbackListener::stop() {
    if (wakeFds_[1] >= 0) {
        const char c = 'x';
        (void)!::write(wakeFds_[1], &c, 1);
    }
    // Joined before the descriptors are closed: run() may still be polling them, and a closed
    // number can be given to another file.
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void LoopbackListener::run() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        // A socket that is gone or no longer listens stays "ready" for ever:
        // there is nothing more to serve.
        if (fds[0].revents & (POLLNVAL | POLLERR | POLLHUP)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            switch (errno) {
                case EINTR:
                case ECONNABORTED:
                case EAGAIN:
                    continue;
                case EMFILE:
                case ENFILE:
                case ENOBUFS:
                case ENOMEM: {
                    // Out of descriptors or memory: the connection keeps
                    // waiting (and the socket readable) until there is room.
                    pollfd wake{wakeFds_[0], POLLIN, 0};
                    // Waits on the pipe alone. The listening socket is still readable, so polling
                    // it too would return at once and spin.
                    if (::poll(&wake, 1, kRestMs) > 0) return;
                    continue;
                }
                default:
                    return;  // the socket cannot accept
            }
        }
        serve_(client);
        ::close(client);
    }
}

}  // namespace tools
