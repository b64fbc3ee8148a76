// What the race service (tools/raceserver) reads from its clients: two runners
// on 127.0.0.1 send the parts of an input in turn (part 1 from the first, part
// 2 from the second, ...), the first two parts being their hello names. After
// each part its sender asks for its invitations (8) and waits for the answer,
// so the service has handled the part before the next one goes; the service's
// pings are answered as a host does.
// The first byte sets the service up: bit 0 a robot that joins at once and
// walks fast, bit 1 every race dark, bit 2 a fixed level.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "tools/raceserver/RaceServer.h"

namespace {

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Lines of `part` that the service may answer with 98 or 75 (7, 8, 76), as
// it answers the "8" each part is followed by.
int answeredIn(const std::string& part) {
    int answered = 0;
    size_t at = 0;
    while (at <= part.size()) {
        size_t end = part.find('\n', at);
        if (end == std::string::npos) end = part.size();
        const size_t first = part.find_first_not_of(" \t", at);
        if (first < end) {
            const size_t last = part.find_first_of(" \t\r", first);
            const std::string head = part.substr(first, std::min(last, end) - first);
            if (head == "7" || head == "8" || head == "76") ++answered;
        }
        at = end + 1;
    }
    return answered;
}

// Reads what the service sends `fd` (answering its pings as a host does)
// until `answers` lines 98 or 75 have come, the connection ends, or the
// service stays quiet: 20 ms once an answer came, 500 ms in all.
void awaitAnswers(int fd, int answers, std::string& buffer) {
    const auto start = std::chrono::steady_clock::now();
    bool some = false;
    while (answers > 0) {
        size_t nl;
        while (answers > 0 && (nl = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (line == "98" || line.compare(0, 3, "75 ") == 0) {
                --answers;
                some = true;
            } else if (line == "ping") {
                sendAll(fd, "pong\n");
            }
        }
        if (answers == 0) break;
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const int wait = some ? 20 : int(500 - spent.count());
        if (wait <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0) break;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        buffer.append(buf, size_t(n));
        if (buffer.size() > (1u << 20)) buffer.clear();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    if (size > 8192) return 0;
    fuzz_support::Input in(data, size);
    const uint8_t setup = in.byte();
    raceserver::RaceServer::Options options;
    if (setup & 1) {
        options.botSpeed = 2000;
        options.botDelay = 0;
        options.botStartDelay = 0;
    }
    options.dark = (setup & 2) != 0;
    if (setup & 4) options.level = 1 + (setup >> 3) * 31;
    options.assetsDir = GAME_ASSETS_DIR;
    raceserver::RaceServer server(options);
    if (!server.start(0)) return 0;
    int clients[2] = {connectTo(server.port()), connectTo(server.port())};
    std::string buffers[2];
    // The first two parts are the names the two say hello with; then each
    // part is followed by an "8", whose answer shows the part handled.
    for (int turn = 0; turn < 34 && !in.empty(); ++turn) {
        const int who = turn % 2;
        if (clients[who] < 0) continue;
        std::string part = in.part();
        if (turn < 2) part = "hello " + part;
        if (!sendAll(clients[who], part + "\n8\n")) continue;
        awaitAnswers(clients[who], answeredIn(part) + 1, buffers[who]);
    }
    for (int fd : clients)
        if (fd >= 0) ::close(fd);
    server.stop();
    return 0;
}
