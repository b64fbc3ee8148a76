// Local stand-in for the cross-promotion download server: serves a folder
// over the length-prefixed protocol on 127.0.0.1 (see printHelp).

#include <cstdio>
#include <cstring>
#include <string>

#include "GameSettings.h"
#include "tools/common/ToolOptions.h"
#include "tools/dlserver/DownloadServer.h"

namespace {

// Serves one folder over TCP on the loopback address until a stop signal arrives. main checks the
// arguments, then gives the server a handler for the folder and an observer that prints each
// requested path. After start() the main thread only waits for the signal, then stops the server.
void printHelp(FILE* out) {
    std::fprintf(out,
                 "Usage: dlserver FOLDER [PORT]\n"
                 "\n"
                 "Serves the files of FOLDER to the game's cross-promotion download client over\n"
                 "its length-prefixed TCP protocol, on 127.0.0.1 only. A request for\n"
                 "\"/board/info_gooen.dat\" is answered with FOLDER/board/info_gooen.dat; paths\n"
                 "outside FOLDER are refused. Prints one line per request; Ctrl-C stops it.\n"
                 "\n"
                 "  FOLDER   the folder to serve (it must exist); tools/dlserver/sample holds a\n"
                 "           list of four apps with their icons\n"
                 "  PORT     TCP port to listen on, 0-65535 (default %d, the game's; 0 picks a\n"
                 "           free one)\n"
                 "  --help   this text\n"
                 "\n"
                 "The game asks at most once a day: start it with an empty data folder, e.g.\n"
                 "  ./run.sh --data-dir /tmp/fresh --download-server 127.0.0.1:%d\n",
                 settings::kDownloadPort, settings::kDownloadPort);
}

int usageError(const char* message, const char* arg) {
    std::fprintf(stderr, "dlserver: %s%s%s\n", message, arg ? ": " : "", arg ? arg : "");
    std::fprintf(stderr, "Try 'dlserver --help'.\n");
    // Status 2 marks a wrong command line, 1 a port that cannot be listened on.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for among all arguments before they are counted, so "dlserver a b c --help"
    // prints it instead of an error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp(stdout);
            return 0;
        }
    }
    if (argc < 2 || argc > 3) return usageError("give the folder to serve and, optionally, a port", nullptr);
    // A folder whose name begins with '-' has to be given as "./-name".
    if (argv[1][0] == '-') return usageError("unknown option", argv[1]);
    const std::string folder = argv[1];
    if (!tools::isFolder(folder)) return usageError("no such folder", argv[1]);
    int port = settings::kDownloadPort;
    if (argc == 3 && !tools::parsePort(argv[2], port)) return usageError("not a port (0-65535)", argv[2]);

    // A new thread inherits the signal mask of its creator, so this must come before start().
    tools::blockStopSignals();  // in every thread; main waits for them below

    dlserver::DownloadServer server(dlserver::folderHandler(folder));
    server.setObserver([](const std::string& path) {
        std::printf("request %s\n", path.c_str());
        // Piped output is block-buffered; without the flush, request lines would show up late.
        std::fflush(stdout);
    });
    if (!server.start(port)) {
        std::fprintf(stderr, "dlserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Prints server.port() and not the port asked for, which may be 0 for a free one.
    std::printf("serving %s on 127.0.0.1:%d\n", folder.c_str(), server.port());
    std::fflush(stdout);
    tools::waitForStopSignal();
    server.stop();
    return 0;
}
