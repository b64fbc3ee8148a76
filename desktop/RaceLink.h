#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace desktop {

// The desktop host's line to the race service (tools/raceserver): a TCP
// connection kept on a thread of its own. It connects (and reconnects, twice a
// second, while the service cannot be reached), says "hello NAME", hands every
// line the service sends to `onLine` and calls `onLost` when an open
// connection drops. Both callbacks run on the link's thread; the host posts
// what they carry to the engine thread.
class RaceLink {
public:
    using LineHandler = std::function<void(const std::string& line)>;
    using LostHandler = std::function<void()>;

    RaceLink(std::string host, int port, std::string player, LineHandler onLine, LostHandler onLost);
    ~RaceLink();
    RaceLink(const RaceLink&) = delete;
    RaceLink& operator=(const RaceLink&) = delete;

    // Sends one line (a newline is added). False when not connected.
    bool send(const std::string& line);
    bool isConnected() const { return connected_; }
    // Waits up to `seconds` for the connection; true once connected.
    bool waitConnected(double seconds) const;

private:
    void run();
    bool connectOnce();
    bool sendLocked(const std::string& line);  // sendMutex_ held

    std::string host_;
    int port_;
    std::string player_;
    LineHandler onLine_;
    LostHandler onLost_;
    std::mutex sendMutex_;
    int fd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace desktop
