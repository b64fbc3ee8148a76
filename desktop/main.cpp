// The desktop runner: ./run.sh [options], see --help.
#include <cstdio>
#include <string>
#include <vector>

#include "Runner.h"
#include "RunnerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    desktop::RunnerOptions options;
    std::string error;
    if (!desktop::parseRunnerOptions(args, options, error)) {
        std::fprintf(stderr, "tunnelry: %s\n%s", error.c_str(), desktop::runnerUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(desktop::runnerUsage(), stdout);
        return 0;
    }
    return desktop::runDesktop(options);
}
