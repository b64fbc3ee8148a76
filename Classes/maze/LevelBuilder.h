#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class MazeModel;

// Generates mazes of the model's current geometry and writes each to the next
// free level file. A maze is generated again (with the next seed) while its
// finish cannot be reached, its route does not fit the route stack, or it holds
// a corridor run longer than the run arrays; optionally also while it leaves an
// untouched cell. For the level-1 tutorial (requireTutorialWalk) each maze is
// built around the tutorial's runs (maze::makeTutorialMaze) instead, and made
// again until the runs lead along the route to the finish, each within a
// second (maze::followsTutorialWalk).
class LevelBuilder {
public:
    struct Options {
        int count = 5;           // files to write
        std::string folder;      // where they go ("" = working directory)
        bool fixedSeed = false;  // seed from `seedBase` instead of the clock
        int64_t seedBase = 0;
        bool requireWholeMaze = false;  // reject mazes that leave an untouched cell
        bool requireTutorialWalk = false;
        int64_t maxAttempts = 10000000;  // per file; then building stops
    };

    // What one written file holds.
    struct FileReport {
        int fileNumber = 0;
        int routeLength = 0;
        int longestRun = 0;
        int attempts = 0;  // mazes generated for this file
        int32_t seed = 0;  // the seed of the maze written
    };

    explicit LevelBuilder(Options options) : options_(std::move(options)) {}

    // Builds options.count files; calls `onFile` after each. Returns the number
    // written (fewer when a file could not be written or attempts ran out).
    int build(MazeModel& model, const std::function<void(const FileReport&)>& onFile = nullptr);

    // The seed of attempt `attempt` for file n: base + n + attempt as a 32-bit
    // signed sum, where base is the clock's seconds x 1000 + microseconds / 1000
    // or the fixed seed base.
    static int32_t seedFor(int64_t base, int n, int64_t attempt);

    // Total mazes generated so far (the counter is never reset).
    int64_t attempts() const { return attempts_; }

private:
    // Also gives the maze's longest corridor run, worked out once per maze.
    bool acceptable(MazeModel& model, int& longestRun) const;

    Options options_;
    int64_t attempts_ = 0;
};
