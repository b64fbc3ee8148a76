// levelbuilder: writes generated mazes of one size class as level files.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "maze/LevelBuilder.h"
#include "maze/LevelTable.h"
#include "maze/MazeModel.h"
#include "maze/TutorialWalk.h"

namespace {

// Turns the command line into LevelBuilder options and a MazeModel set to the wanted level, then
// has the builder write the files and prints a line for each. Options are read left to right into
// their fields, numbers through parseNumber, which checks their range. The exit status is 0 when
// the full count was written, 1 when the folder cannot be made or files are lacking, and 2 for a
// wrong command line.
void printHelp(FILE* out) {
    // This text is a printf format: "%%03d" comes out as "%03d", and the three "%d" take the
    // arguments at the end in order, so text and arguments must change together.
    std::fprintf(out,
                 "Usage: levelbuilder --level L [options]\n"
                 "\n"
                 "Generates random perfect mazes of the size class of level L and writes each\n"
                 "to the next free \"level%%03d.dat\" of the output folder. A maze is made again\n"
                 "while its finish cannot be reached, its route is longer than %d cells or it\n"
                 "holds a corridor run longer than %d cells.\n"
                 "\n"
                 "Options:\n"
                 "  --level L      level number (1-1000) whose size class to build (required)\n"
                 "  --count N      number of files to write (default 5)\n"
                 "  --out DIR      output folder (default: the working directory; created if missing)\n"
                 "  --first N      file number to start the search for a free name at (default 1)\n"
                 "  --seed N       seed base instead of the clock, for reproducible content\n"
                 "  --whole        also make again mazes that leave a cell untouched (a closed box)\n"
                 "  --tutorial     build the level-1 tutorial maze: seven runs (down, down, down,\n"
                 "                 right, down, right, up) from the start gate, each going on along\n"
                 "                 the route and crossing at most %d cells, the last onto the finish\n"
                 "  --max-attempts N  mazes to try per file before giving up (default 10000000)\n"
                 "  --help         this text\n"
                 "\n"
                 "Prints one line per file: its name, route length, longest corridor run,\n"
                 "mazes tried and the seed of the maze written.\n",
                 Stack<MazeCell>::kCapacity, MazeModel::kRunCapacity, maze::kTutorialLongestRun);
}

// Takes the text only when the whole of it is a decimal number within low and high, both included.
// On failure value keeps what it held. A null text, from an option that ends the command line, is
// refused like an empty one.
bool parseNumber(const char* text, long long low, long long high, long long& value) {
    if (text == nullptr || *text == '\0') return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // For "12x" end stops at the 'x', and for "abc" at the 'a', so both are refused.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// Returns the exit status so that main can report and leave in one statement. A null arg, as when
// an option's value is missing, leaves out the colon and the value.
int usageError(const char* message, const char* arg) {
    std::fprintf(stderr, "levelbuilder: %s%s%s\n", message, arg ? ": " : "", arg ? arg : "");
    std::fprintf(stderr, "Try 'levelbuilder --help'.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // 0 lies below the levels accepted, so it still means "not given" after the loop.
    long long level = 0;
    long long first = 1;
    LevelBuilder::Options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Null after the last argument. An option that uses the value steps over it with its own
        // ++i: in "--count 7 --whole", i goes from 1 to 2 there and the loop moves on to 3.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        // Met in reading order: a wrong option before it ends the program first, and "--out
        // --help" takes it as a folder name.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            printHelp(stdout);
            return 0;
        } else if (std::strcmp(arg, "--level") == 0) {
            if (!parseNumber(value, level_table::kFirstLevel, level_table::kLastLevel, level))
                return usageError("--level needs a level number from 1 to 1000", value);
            ++i;
        } else if (std::strcmp(arg, "--count") == 0) {
            if (!parseNumber(value, 1, 100000, number))
                return usageError("--count needs a number from 1 to 100000", value);
            // The cast loses nothing, as the range check stops at 100000.
            options.count = static_cast<int>(number);
            ++i;
        } else if (std::strcmp(arg, "--out") == 0) {
            if (value == nullptr || *value == '\0') return usageError("--out needs a folder", nullptr);
            options.folder = value;
            ++i;
        } else if (std::strcmp(arg, "--first") == 0) {
            if (!parseNumber(value, 1, 99999, first))
                return usageError("--first needs a number from 1 to 99999", value);
            ++i;
        } else if (std::strcmp(arg, "--seed") == 0) {
            if (!parseNumber(value, INT32_MIN, INT32_MAX, number))
                return usageError("--seed needs a 32-bit number", value);
            // A flag of its own tells a given seed from none, so 0 can be used as a seed too.
            options.fixedSeed = true;
            options.seedBase = number;
            ++i;
        } else if (std::strcmp(arg, "--max-attempts") == 0) {
            if (!parseNumber(value, 1, 1000000000000LL, number))
                return usageError("--max-attempts needs a positive number", value);
            options.maxAttempts = number;
            ++i;
        } else if (std::strcmp(arg, "--whole") == 0) {
            options.requireWholeMaze = true;
        } else if (std::strcmp(arg, "--tutorial") == 0) {
            options.requireTutorialWalk = true;
        } else {
            return usageError("unknown option", arg);
        }
    }
    if (level == 0) return usageError("--level is required", nullptr);
    // An empty folder name has nothing to create and goes on to the builder as it is.
    if (!options.folder.empty() && !engine::makeDirectories(options.folder)) {
        std::fprintf(stderr, "levelbuilder: cannot create %s\n", options.folder.c_str());
        return 1;
    }

    MazeModel model;
    // The level is set before the size line below reads the model's columns and rows.
    model.setLevel(static_cast<int>(level));
    model.nextLevelFileNumber = static_cast<int>(first);
    std::printf("size class %d: %d x %d cells\n", level_table::sizeClass(static_cast<int>(level)),
                model.columns, model.rows);

    LevelBuilder builder(options);
    // The callback gets the report of a file and prints its line, turning the file number into its
    // name.
    const int written = builder.build(model, [](const LevelBuilder::FileReport& r) {
        std::printf("%s route %d longest run %d attempts %d seed %d\n",
                    MazeModel::levelFileName(r.fileNumber).c_str(), r.routeLength, r.longestRun, r.attempts,
                    r.seed);
        std::fflush(stdout);
    });
    // Fewer files than asked for counts as failure, so a script can tell from the status.
    if (written < options.count) {
        std::fprintf(stderr, "levelbuilder: wrote %d of %d files\n", written, options.count);
        return 1;
    }
    return 0;
}
