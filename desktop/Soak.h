#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace desktop {

// Which stages and dark stages a soak plays, in that order; 0 to 0 plays none.
struct SoakPlan {
    int firstStage = 1, lastStage = 1000;
    int firstDark = 1, lastDark = 600;
    int plays() const;
};

// "A-B" (or "N" for one, "0" for none) within 1..max; false when malformed.
bool parseSoakRange(const std::string& text, int max, int& first, int& last);

// Frame times in a fixed histogram (1 microsecond steps up to 0.1 s, above
// that one bucket), so that keeping them never allocates during a run.
class FrameTimes {
public:
    FrameTimes();
    void add(double seconds);
    uint64_t count() const { return count_; }
    // The time below which the fraction `p` (0-1) of the frames lies (the
    // upper edge of its bucket); 0 without frames.
    double percentile(double p) const;
    double max() const { return max_; }

private:
    std::vector<uint64_t> buckets_;
    uint64_t count_ = 0;
    double max_ = 0;
};

// Resident memory of this process, from /proc/self/status (KiB; 0 if unknown),
// and what the allocator has handed out and not had back.
struct MemoryUse {
    long rssKiB = 0;
    long peakKiB = 0;
    long heapKiB = 0;
    long heapFreeKiB = 0;  // freed, kept by the allocator inside its arenas
};
MemoryUse readMemoryUse();

// The record as the data directory's save files hold it: the key-value store's
// clear levels, the grade bytes of "leveldata.dat" and the points of
// "darkmodedata.dat". Missing files or keys read as a fresh record.
struct StoredRecord {
    int clearLevel = 0;
    int clearLevelDark = 0;
    std::vector<uint8_t> grades;      // 1000 bytes, stage 1000 in byte 0
    std::vector<int32_t> darkPoints;  // 600 values
};
StoredRecord readStoredRecord(const std::string& dataDir);

// Plays a run of stages and then a run of dark stages one after the other in
// this process, each by the route robot: the first of each run opened as its
// stage list opens it, every further one by the result overlay's next button.
// After each play it checks that the result overlay appeared with a win, that
// the play was the stage it should be, and that the save files recorded it
// (clear level and grade, dark clear level and points) without losing anything
// stored before. It keeps the frame times and the resident memory for a
// report. A play that does not end within its time, is lost, or records
// nothing counts as a failure and the soak goes on with the next one.
class Soak {
public:
    // 0 down, 1 move, 2 up, in design points, through the touch path of a finger.
    using Touch = std::function<void(int phase, engine::Vec2 at)>;
    // One frame of the robot; true when its walk has ended.
    using Walk = std::function<bool()>;

    Soak(const SoakPlan& plan, std::string dataDir, Touch touch, Walk walk);

    // After each frame, with the frame's CPU time (this thread) and wall time.
    // False once every play is done.
    bool afterFrame(double cpuSeconds, double wallSeconds);

    int failures() const { return failures_; }
    int playsDone() const { return playsDone_; }
    // Every play of the plan has been played.
    bool finished() const { return number_ < 0 && playsDone_ == plan_.plays(); }
    // The closing lines: plays, failures, memory, frame times, wall time.
    void report();
    // Memory stayed flat after the first hundred plays of each run (stages,
    // dark stages): a new way to play brings its own pictures, GL state and
    // shader variants, which the first hundred of its plays settle.
    bool memoryFlat() const;

    // Seconds of game time a play may take before it counts as never ending.
    static constexpr double kPlayLimitSeconds = 420;
    // Seconds the result overlay stays before the next play (its stars and
    // flashes have all run by then).
    static constexpr double kResultSeconds = 2.2;
    // Growth of the resident memory allowed between the 100th play of a run and its end.
    static constexpr long kFlatToleranceKiB = 8 * 1024;

private:
    enum class Phase { Open, Playing, Result, Leaving };
    struct RunMemory {
        int plays = 0;
        long after100KiB = 0;
        long endKiB = 0;
    };
    static bool runFlat(const RunMemory& run);

    bool openFirst();
    void startPlay();
    void checkResult();
    void next();
    void fail(const std::string& why);
    std::string playName() const;

    SoakPlan plan_;
    std::string dataDir_;
    Touch touch_;
    Walk walk_;

    Phase phase_ = Phase::Open;
    bool dark_ = false;    // playing the dark run
    int number_ = 0;       // stage or dark stage of the current play
    long frames_ = 0;      // frames of the current phase
    long playFrames_ = 0;  // frames from the new play to its result overlay
    bool walkEnded_ = false;
    bool playFailed_ = false;
    bool buttonDown_ = false;  // the next button is held
    bool reopened_ = false;    // the play was opened directly after the button failed
    const void* leavingScene_ = nullptr;
    StoredRecord before_;

    int playsDone_ = 0;
    int failures_ = 0;
    FrameTimes cpu_, wall_;
    long rssAfter100_ = 0;
    long rssEnd_ = 0;
    long heapAfter100_ = 0;
    long heapEnd_ = 0;
    RunMemory runs_[2];  // stages, dark stages
    double startedAt_ = 0;
    bool reported_ = false;
};

}  // namespace desktop
