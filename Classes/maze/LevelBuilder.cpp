/*
 * Makes level files in two nested loops: one pass per file, and within it one maze per attempt
 * until acceptable() agrees. Each attempt seeds the shared random generator, closes the grid,
 * carves it and searches the route, and later steps rely on that order. Accepted mazes are queued
 * in a single batch, which is committed once after the last file.
 */
#include "maze/LevelBuilder.h"

#include <cstdlib>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "maze/MazeModel.h"
#include "maze/TutorialWalk.h"

int32_t LevelBuilder::seedFor(int64_t base, int n, int64_t attempt) {
    // Unsigned addition keeps an overflow well defined: base 2147483647 with n = 1 and attempt = 1
    // gives 2147483649, which is returned as -2147483647.
    const uint64_t sum =
        static_cast<uint64_t>(base) + static_cast<uint64_t>(n) + static_cast<uint64_t>(attempt);
    // Wraps like the 32-bit sum it is.
    return static_cast<int32_t>(static_cast<uint32_t>(sum & 0xffffffffu));
}

bool LevelBuilder::acceptable(MazeModel& model, int& longestRun) const {
    if (model.routeLength <= 0) return false;
    longestRun = model.longestCorridorRun();
    if (longestRun > MazeModel::kRunCapacity) return false;
    if (options_.requireWholeMaze && model.untouchedCellCount() > 0) return false;
    if (options_.requireTutorialWalk && !maze::followsTutorialWalk(model)) return false;
    return true;
}

int LevelBuilder::build(MazeModel& model, const std::function<void(const FileReport&)>& onFile) {
    engine::AtomicFileBatch batch;
    int written = 0;
    for (int n = 1; n <= options_.count; ++n) {
        model.routeLength = 0;
        model.route.clear();
        FileReport report;
        bool found = false;
        while (!found && report.attempts < options_.maxAttempts) {
            // attempts_ runs on across files and goes into the seed, while report.attempts starts
            // again for each file and is held to maxAttempts. With seedBase 100 the first maze
            // gets seed 100 + 1 + 1 = 102 and, if it is rejected, the next gets 103.
            ++attempts_;
            ++report.attempts;
            int64_t base = options_.seedBase;
            if (!options_.fixedSeed) {
                // The base is the clock in whole milliseconds: 5250000 microseconds give 5 x 1000
                // + 250 = 5250.
                const int64_t micros = engine::clock().nowMicros();
                base = (micros / 1000000) * 1000 + (micros % 1000000) / 1000;
            }
            report.seed = seedFor(base, n, attempts_);
            engine::random48().seed(report.seed);
            model.routeLength = 0;
            model.route.clear();
            // makeMaze() enters only cells with four walls, so the walls opened by a rejected maze
            // must be closed again first.
            model.initMaze();
            if (options_.requireTutorialWalk) {
                // A random maze almost never carries the walk: build one around it.
                if (!maze::makeTutorialMaze(model)) continue;
            } else {
                model.makeMaze();
            }
            model.searchRoot();
            found = acceptable(model, report.longestRun);
        }
        // Running out of attempts ends the building, but the files queued so far are still
        // committed below.
        if (!found) break;
        report.routeLength = model.routeLength;
        // The files are synced together at the end, then the folder once.
        report.fileNumber = model.writeMapfile(options_.folder, &batch);
        if (report.fileNumber == 0) break;
        ++written;
        if (onFile) onFile(report);
    }
    // onFile has already run for each queued file by now, so a report means queued, and only the
    // return value tells whether the commit succeeded.
    if (!batch.commit()) return 0;
    return written;
}
