// Local stand-in for the cross-promotion download server: serves a folder
// over the length-prefixed protocol on 127.0.0.1.
//
//   dlserver FOLDER [PORT]     (default port 12500; 0 picks a free one)
//
// A request for "/board/info_gookr.dat" is answered with FOLDER/board/info_gookr.dat.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/dlserver/DownloadServer.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [PORT]\n", argv[0]);
        return 2;
    }
    const int port = argc == 3 ? std::atoi(argv[2]) : 12500;
    // Block the stop signals in every thread; main waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    dlserver::DownloadServer server(dlserver::folderHandler(argv[1]));
    server.setObserver([](const std::string& path) {
        std::printf("request %s\n", path.c_str());
        std::fflush(stdout);
    });
    if (!server.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("serving %s on 127.0.0.1:%d\n", argv[1], server.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
