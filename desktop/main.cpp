// The desktop runner: ./run.sh [options], see --help.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runner.h"
#include "RunnerOptions.h"

int main(int argc, char** argv) {
    // Blocks of 128 KiB and more (the 480 x 800 render targets of a dark play
    // and the GL driver's storage for them) are mapped on their own and given
    // back when freed. glibc would otherwise raise this limit to the largest
    // block freed so far and take such blocks from the main heap, where the
    // smaller ones around them keep the freed room from going back: in a GL
    // soak of 200 dark plays the heap kept about 30 MiB free and the resident
    // size rose from about 117 to 150 MiB while the memory in use rose 4 MiB.
    // Fixing the limit also fixes the size of free room kept at the heap's
    // top, which the frames' short-lived blocks would then keep giving back
    // and taking again: 4 MiB of it stays.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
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
