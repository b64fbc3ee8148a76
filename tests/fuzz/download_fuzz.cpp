// The download client's stored list file, and the answers of a download
// server on 127.0.0.1 (list and icons) during a refresh. The first byte picks
// which; for the server the rest is the answers, one part each, sent as they
// stand (the 4-byte length included) to the requests in turn.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "engine/platform/Clock.h"
#include "online/DownloadClient.h"

namespace {

const char kGame[] = "com.vantrel.tunnelry";

std::mutex g_scriptLock;
std::vector<std::string> g_script;  // answers of the next connection

bool readExactly(int fd, void* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, static_cast<char*>(buf) + got, n - got, 0);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

void serve(int fd) {
    std::vector<std::string> script;
    {
        std::lock_guard<std::mutex> lock(g_scriptLock);
        script = g_script;
    }
    for (const std::string& answer : script) {
        unsigned char head[4];
        if (!readExactly(fd, head, 4)) break;
        const uint32_t n =
            (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
        if (n > 4096) break;
        std::string path(n, '\0');
        if (n > 0 && !readExactly(fd, &path[0], n)) break;
        size_t sent = 0;
        while (sent < answer.size()) {
            const ssize_t w = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (w <= 0) break;
            sent += size_t(w);
        }
    }
    ::close(fd);
}

// The server: one connection at a time, for the life of the process.
int startServer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        __builtin_trap();
    std::thread([fd] {
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c >= 0) serve(c);
        }
    }).detach();
    return ntohs(a.sin_port);
}

engine::FixedClock& fixedClock() {
    static engine::FixedClock clock;
    return clock;
}

void setUp() {
    static const bool done = [] {
        fuzz_support::writableDir();
        fixedClock().setSeconds(1766404800);  // 2025-12-22, noon UTC
        engine::setClock(&fixedClock());
        More_SetDLServer("127.0.0.1", startServer());
        More_SetDLTimeout(200);
        return true;
    }();
    (void)done;
}

void writeIcons() {
    for (const char* icon : {"a.png", "b.png", "c.png", "d.png"}) fuzz_support::writeFile(icon, "icon");
}

void readRecords() {
    _DLInfo out[8];
    const int n = More_GetDLInfo(out, 8);
    if (n < 0 || n > 8 || n > More_GetDLInfoCount()) __builtin_trap();
    for (int i = 0; i < n; ++i) {
        if (out[i].szFileName[sizeof out[i].szFileName - 1] != '\0' ||
            out[i].szData[sizeof out[i].szData - 1] != '\0')
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    fuzz_support::Input in(data, size);
    const uint8_t mode = in.byte();
    fuzz_support::resetWritableDir();
    writeIcons();
    std::vector<std::string> answers;
    if (mode & 1) {
        // A refresh: no date yet, so the client connects.
        while (!in.empty()) answers.push_back(in.part());
    } else {
        // The stored list, confirmed today (a list that does not load still
        // makes the client connect; the server then closes at once).
        fuzz_support::writeFile("info_gookr.dat", in.rest());
        fuzz_support::writeFile("contime.dat", "1222");
    }
    {
        std::lock_guard<std::mutex> lock(g_scriptLock);
        g_script = answers;
    }
    More_ConnectDLSvr(kGame, 4, 1, 1);
    More_WaitDLSvr();
    readRecords();
    More_CloseDLSvr();
    return 0;
}
