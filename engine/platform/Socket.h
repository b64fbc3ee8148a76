#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace engine::net {

// Blocking TCP helpers shared by the download client, the server stand-ins and
// the test servers. A send never raises SIGPIPE: a peer that has gone away gives
// false, like any other error. EINTR is retried everywhere.

// A TCP socket (IPv4) whose connect, sends and receives time out after
// `timeoutMs`; -1 on failure.
int openTcpSocket(int timeoutMs);
// Connects `sock` to host:port. False when the name does not resolve, the peer
// refuses or the time-out passes; the socket stays open either way (the caller
// may have handed it to another thread that closes it to cancel).
[[nodiscard]] bool connectSocket(int sock, const std::string& host, int port);
// Both in one: the connected socket, or -1 (nothing left open).
int connectTcp(const std::string& host, int port, int timeoutMs);

// Sends every byte; false on an error, a send time-out or a closed peer.
[[nodiscard]] bool sendAll(int fd, const void* data, size_t len);
[[nodiscard]] inline bool sendAll(int fd, const std::string& data) {
    return sendAll(fd, data.data(), data.size());
}

// Waits until `fd` can be read: 1 when it can, 0 on time-out (timeoutMs < 0:
// none) or when `stopFd` (>= 0) became readable first, -1 on error.
int waitReadable(int fd, int timeoutMs, int stopFd = -1);

// One receive: bytes read, 0 when the peer closed, -1 on error or time-out.
ssize_t recvSome(int fd, void* buf, size_t len);

// Receives exactly `len` bytes, across as many receives as the peer's sends
// need. Each wait is bounded by `idleMs` (< 0: only the socket's own time-out)
// and ends when `stopFd` (>= 0) becomes readable. False when the peer closes
// early, on error, time-out or stop.
[[nodiscard]] bool recvExactly(int fd, void* buf, size_t len, int idleMs = -1, int stopFd = -1);

// Whether bytes are waiting to be read right now (nothing is taken from them).
bool hasWaitingBytes(int fd);

// Ends both directions of a connection another thread may be blocked on: its
// receive or send returns at once. The socket stays open.
void shutdownSocket(int fd);
// Closes a socket (EINTR is not retried: the descriptor is gone either way).
void closeSocket(int fd);

}  // namespace engine::net
