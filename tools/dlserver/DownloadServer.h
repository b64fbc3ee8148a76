#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/common/LoopbackListener.h"

namespace dlserver {

// What the server does with one request.
struct Reply {
    std::string body;         // bytes sent after the length
    int64_t announced = -1;   // length field sent (low 32 bits, big-endian); -1: body.size()
    bool sendLength = true;   // false: send nothing at all before the body
    bool closeAfter = false;  // close the connection once this reply is out
    int stallMs = 0;          // wait this long (or until stop) before answering
};

// Answers requests by path ("/board/info_gookr.dat", "/board/icons/a.png").
using Handler = std::function<Reply(const std::string& path)>;

// Serves the files of `root`: the request path is taken relative to it. Paths
// that are not absolute, or that hold an empty, "." or ".." component, and
// files that are missing get a zero length (which clients take as failure).
Handler folderHandler(const std::string& root);

// A download server on 127.0.0.1 speaking the length-prefixed protocol: each
// request is a 32-bit big-endian length and that many bytes of path; each
// answer a 32-bit big-endian length and the content. Connections are served
// one after the other on the server's own thread.
class DownloadServer {
public:
    explicit DownloadServer(Handler handler);
    ~DownloadServer();
    DownloadServer(const DownloadServer&) = delete;
    DownloadServer& operator=(const DownloadServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False when it cannot.
    bool start(int port = 0);
    // Stops serving, ends any stall, closes everything and joins the thread.
    void stop();
    int port() const { return listener_.port(); }

    // Replaces the handler (takes effect with the next request).
    void setHandler(Handler handler);
    // Called with each request path as it is served (for logging by the tool).
    void setObserver(std::function<void(const std::string& path)> observer);

    int connections() const;
    std::vector<std::string> requests() const;
    void clearLog();

private:
    void serve(int client);
    bool readExactly(int fd, void* buf, size_t len);
    bool writeAll(int fd, const void* buf, size_t len);
    bool waitStop(int ms, int client);  // true when the wait was cut short

    Handler handler_;
    std::function<void(const std::string&)> observer_;
    tools::LoopbackListener listener_;
    mutable std::mutex mutex_;
    int connections_ = 0;
    std::vector<std::string> requests_;
};

}  // namespace dlserver
