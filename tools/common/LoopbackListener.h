#pragma once

#include <functional>
#include <thread>

namespace tools {

// A listening TCP socket on 127.0.0.1:port (0 picks a free port), close-on-exec,
// with SO_REUSEADDR, non-blocking when asked. Returns the descriptor and the
// port it got in `boundPort`, or -1 (nothing left open) when it cannot.
int listenOnLoopback(int port, int backlog, bool nonBlocking, int& boundPort);

// A TCP listener on 127.0.0.1 that serves connections one after the other on
// its own thread. The serving function gets the connected socket (closed by the
// listener afterwards); it should poll stopFd() next to the socket so that
// stop() can cut a slow or stalled connection short. Out of descriptors it
// rests a moment between tries; once its socket can no longer accept, the
// thread ends (stop() still has to be called).
class LoopbackListener {
public:
    using Serve = std::function<void(int client)>;

    LoopbackListener() = default;
    ~LoopbackListener() { stop(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False when it cannot,
    // or when it is already listening.
    bool start(int port, Serve serve);
    // Wakes the thread, joins it and closes every descriptor.
    void stop();
    int port() const { return port_; }
    // Readable once stop() has begun.
    int stopFd() const { return wakeFds_[0]; }

private:
    void run();

    Serve serve_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
};

}  // namespace tools
