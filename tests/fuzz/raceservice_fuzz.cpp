// What the race service (tools/raceserver) reads from its clients: two runners
// on 127.0.0.1 send the parts of an input in turn (part 1 from the first, part
// 2 from the second, ...). After each part its sender pings (78) and waits for
// the answer, so the service has handled the part before the next one goes.
// The first byte sets the service up: bit 0 a robot that joins at once and
// walks fast, bit 1 every race dark, bit 2 a fixed level.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Lines of `part` whose first word is the ping, each answered by one.
int pingsIn(const std::string& part) {
    int pings = 0;
    size_t at = 0;
    while (at <= part.size()) {
        size_t end = part.find('\n', at);
        if (end == std::string::npos) end = part.size();
        const size_t first = part.find_first_not_of(' ', at);
        if (first < end && part.compare(first, 2, "78") == 0 &&
            (first + 2 == end || part[first + 2] == ' ' || part[first + 2] == '\r'))
            ++pings;
        at = end + 1;
    }
    return pings;
}

// Reads what the service sends `fd` until `pings` ping answers have come, the
// connection ends or the service stays quiet for a while.
void awaitPings(int fd, int pings, std::string& buffer) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (pings > 0) {
        size_t nl;
        while (pings > 0 && (nl = buffer.find('\n')) != std::string::npos) {
            if (buffer.compare(0, nl, "78") == 0) --pings;
            buffer.erase(0, nl + 1);
        }
        if (pings == 0) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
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
    for (int turn = 0; turn < 32 && !in.empty(); ++turn) {
        const int who = turn % 2;
        if (clients[who] < 0) continue;
        const std::string part = in.part();
        // The ping on a line of its own, also after a part that ends mid-line.
        if (!sendAll(clients[who], part + "\n78\n")) continue;
        awaitPings(clients[who], pingsIn(part + "\n78"), buffers[who]);
    }
    for (int fd : clients)
        if (fd >= 0) ::close(fd);
    server.stop();
    return 0;
}
