// The race service with 1000 connected clients on loopback (500 races): how
// long a position takes from one player's socket to the opponent's, with the
// others idle or a hundred races sending positions meanwhile, and how much
// memory the service holds per connection.
//
// Counters: "p50_us", "p99_us" (relay latency of the measured pair), "clients",
// "rss_kb_per_client" (growth of the process's resident memory from before
// the service started to all clients paired, divided by the clients; the
// clients' own sockets are kernel memory and do not count).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackConnect.h"
#include "tools/raceserver/RaceServer.h"

namespace {

using Clock = std::chrono::steady_clock;

long residentKb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int connectTo(int port) {
    const int fd = testing_support::connectLoopback(port);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void say(int fd, const std::string& text) {
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Reads until `count` newlines have arrived (or 2 s pass); drops the text.
bool readLines(int fd, int count) {
    char buf[4096];
    while (count > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        count -= int(std::count(buf, buf + n, '\n'));
    }
    return true;
}

// Drains whatever is waiting without blocking.
void drain(int fd) {
    char buf[65536];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

struct Crowd {
    std::unique_ptr<raceserver::RaceServer> server;
    std::vector<int> fds;  // pairs: fds[2k] and fds[2k + 1] race each other
    long rssBefore = 0, rssAfter = 0;

    bool open(int clients) {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        rssBefore = residentKb();
        raceserver::RaceServer::Options options;
        options.maxClients = clients + 16;
        options.idleTimeout = 3600;
        server = std::make_unique<raceserver::RaceServer>(options);
        if (!server->start(0)) return false;
        for (int i = 0; i < clients; ++i) {
            const int fd = connectTo(server->port());
            if (fd < 0) return false;
            fds.push_back(fd);
            // Pairs wait for a quick race one after the other: each second
            // one joins the first.
            say(fd, "hello P" + std::to_string(i) + "\ninfo 60 0 0 kr\n6\n");
            if (i % 2 == 1) {
                if (!readLines(fds[size_t(i) - 1], 7) || !readLines(fd, 7)) return false;
            }
        }
        rssAfter = residentKb();
        return true;
    }
    ~Crowd() {
        for (int fd : fds) ::close(fd);
    }
};

void relay(benchmark::State& state, int busyPairs) {
    constexpr int kClients = 1000;
    Crowd crowd;
    if (!crowd.open(kClients)) {
        state.SkipWithError("could not connect the clients");
        return;
    }
    // Busy races: their players send positions as fast as the service takes them.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        const std::string burst = "11 3 4 2\n11 3 5 1\n11 4 5 4\n11 4 4 3\n";
        while (!stop) {
            for (int k = 1; k <= busyPairs; ++k) {
                say(crowd.fds[size_t(2 * k)], burst);
                drain(crowd.fds[size_t(2 * k + 1)]);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int ann = crowd.fds[0], bob = crowd.fds[1];
    std::vector<double> micros;
    for (auto _ : state) {
        const Clock::time_point sent = Clock::now();
        say(ann, "11 5 6 1\n");
        if (!readLines(bob, 1)) {
            state.SkipWithError("a position was lost");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    stop = true;
    busy.join();
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["clients"] = kClients;
    state.counters["rss_kb_per_client"] = double(crowd.rssAfter - crowd.rssBefore) / kClients;
}

void BM_RelayAmong1000Idle(benchmark::State& state) {
    relay(state, 0);
}
void BM_RelayAmong1000With100Racing(benchmark::State& state) {
    relay(state, 100);
}

}  // namespace

BENCHMARK(BM_RelayAmong1000Idle)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_RelayAmong1000With100Racing)->Unit(benchmark::kMicrosecond)->Iterations(2000);
