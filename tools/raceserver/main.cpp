// Local stand-in for the online game service's two-player races on 127.0.0.1.
// Desktop runners started with --race-server 127.0.0.1:PORT --player NAME meet
// here; prints one line for each connection, race and result.
//
//   raceserver [--port N] [--bot SPEED] [--bot-delay S] [--bot-start S] [--level N] [--dark]
//              [--assets DIR]
//
// --bot SPEED: a player who waits alone for --bot-delay seconds (default 1)
// races a robot that walks the maze's route at SPEED cells per second, starting
// --bot-start seconds (default 2) after the race begins. --level N plays level
// N in every race instead of the level the first player proposes; --dark makes
// every race a dark one (announced with 111). Default
// port: 18090 (0 picks a free one).
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/raceserver/RaceServer.h"

#ifndef RACESERVER_ASSETS_DIR
#define RACESERVER_ASSETS_DIR "assets"
#endif

namespace {

void usage(const char* argv0) {
    std::fprintf(stderr,
                 "usage: %s [--port N] [--bot SPEED] [--bot-delay S] [--bot-start S] [--level N] [--dark]\n"
                 "          [--assets DIR]\n",
                 argv0);
}

bool toNumber(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double port = 18090;
    raceserver::RaceServer::Options options;
    options.assetsDir = RACESERVER_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--dark") {
            options.dark = true;
            continue;
        }
        if (opt == "--help" || i + 1 >= argc) {
            usage(argv[0]);
            return opt == "--help" ? 0 : 2;
        }
        const char* value = argv[++i];
        double level = 0;
        bool ok = true;
        if (opt == "--port") {
            ok = toNumber(value, 0, 65535, port);
        } else if (opt == "--bot") {
            ok = toNumber(value, 0.1, 1000, options.botSpeed);
        } else if (opt == "--bot-delay") {
            ok = toNumber(value, 0, 3600, options.botDelay);
        } else if (opt == "--bot-start") {
            ok = toNumber(value, 0, 3600, options.botStartDelay);
        } else if (opt == "--level") {
            ok = toNumber(value, 1, 1000, level);
            options.level = int(level);
        } else if (opt == "--assets") {
            options.assetsDir = value;
        } else {
            ok = false;
        }
        if (!ok) {
            usage(argv[0]);
            return 2;
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    raceserver::RaceServer server(options);
    server.setObserver([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (!server.start(int(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", int(port));
        return 1;
    }
    std::printf("race server on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
