// Local stand-in for the online game service's two-player races on 127.0.0.1
// (see printHelp).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/common/ToolOptions.h"
#include "tools/raceserver/RaceServer.h"

#ifndef RACESERVER_ASSETS_DIR
// Used only when the build does not define the folder. It is a relative path, so it is resolved
// against the directory the tool is started from.
#define RACESERVER_ASSETS_DIR "assets"
#endif

namespace {

void printHelp(FILE* out) {
    std::fprintf(out,
                 "Usage: raceserver [options]\n"
                 "\n"
                 "Pairs desktop runners for two-player races on 127.0.0.1, as the online game\n"
                 "service does for phones, and passes their positions and results between them.\n"
                 "Start runners with --race-server 127.0.0.1:PORT --player NAME. Prints one line\n"
                 "for each connection, race and result; Ctrl-C stops it.\n"
                 "\n"
                 "  --port N        TCP port to listen on, 0-65535 (default 18090; 0 picks a free one)\n"
                 "  --bot SPEED     a player who waits alone races a robot that walks the maze's\n"
                 "                  route at SPEED cells per second (0.1-1000)\n"
                 "  --bot-delay S   seconds a player waits alone before the robot comes (default 1)\n"
                 "  --bot-start S   seconds after the race begins before the robot walks (default 2)\n"
                 "  --level N       every race plays level N (1-1000) instead of the level the first\n"
                 "                  player proposes\n"
                 "  --dark          every race is a dark one (announced with 111)\n"
                 "  --assets DIR    the content folder the levels are read from (default: the\n"
                 "                  repository's assets)\n"
                 "  --help          this text\n");
}

int usageError(const char* message, const char* arg) {
    // A null arg prints the message alone, without the colon. The result is meant to be returned
    // from main: 2 marks a bad command line, while a port that cannot be opened gives 1.
    std::fprintf(stderr, "raceserver: %s%s%s\n", message, arg ? ": " : "", arg ? arg : "");
    std::fprintf(stderr, "Try 'raceserver --help'.\n");
    return 2;
}

// Writes out only on success, so an option keeps its default when its text is refused. Trailing
// characters fail the *end test ("5x" stops at the x). The range test is written as a negated
// "inside" check because every comparison with NaN is false, so "nan" is refused too.
bool toNumber(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 18090;
    raceserver::RaceServer::Options options;
    options.assetsDir = RACESERVER_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            printHelp(stdout);
            return 0;
        }
        if (opt == "--dark") {
            options.dark = true;
            continue;
        }
        // Names are checked before a value is looked for, so an unknown name at the end of the
        // line is reported as unknown and not as lacking a value. Keep this list in step with the
        // chain below: its last branch takes whatever is left as --assets, so a name added only
        // here would set the assets folder.
        if (opt != "--port" && opt != "--bot" && opt != "--bot-delay" && opt != "--bot-start" &&
            opt != "--level" && opt != "--assets") {
            return usageError("unknown option", argv[i]);
        }
        if (i + 1 >= argc) return usageError("the option needs a value", argv[i]);
        const char* value = argv[++i];
        double level = 0;
        bool ok = true;
        if (opt == "--port") {
            ok = tools::parsePort(value, port);
        } else if (opt == "--bot") {
            ok = toNumber(value, 0.1, 1000, options.botSpeed);
        } else if (opt == "--bot-delay") {
            ok = toNumber(value, 0, 3600, options.botDelay);
        } else if (opt == "--bot-start") {
            ok = toNumber(value, 0, 3600, options.botStartDelay);
        } else if (opt == "--level") {
            // The level is read as a double and must equal its whole part: 12 passes, 12.5 is
            // compared with 12 and refused. After a failed read, level is still 0, so the
            // conversion on the next line stays in range.
            ok = toNumber(value, 1, 1000, level) && level == int(level);
            options.level = int(level);
        } else {
            options.assetsDir = value;
            ok = tools::isFolder(value);
        }
        if (!ok) return usageError(opt == "--assets" ? "no such folder" : "value out of range", value);
    }

    tools::blockStopSignals();  // in every thread; main waits for them below

    raceserver::RaceServer server(options);
    // Set before start() because the observer is stored without a lock and then called on the
    // service thread.
    server.setObserver([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Output to a pipe or file is buffered in blocks, so without the flush a reader would see
        // events late.
        std::fflush(stdout);
    });
    if (!server.start(port)) {
        std::fprintf(stderr, "raceserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Asks the server for the port instead of printing the local variable, which is still 0 when a
    // free port was requested.
    std::printf("race server on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    tools::waitForStopSignal();
    server.stop();
    return 0;
}
