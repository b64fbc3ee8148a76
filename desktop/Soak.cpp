// Sections: frame times; memory, files; the soak.

#include "Soak.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"
#include "overlays/GameoverLayer.h"
#include "play/GameScene.h"
#include "play/PlayLauncher.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"

namespace desktop {

namespace {

// Turns frame counts into game time, so the limits below depend on frames drawn and not on the
// clock: the 420 s play limit is about 25200 frames, the 2.2 s result wait about 132.
constexpr double kFrame = 1.0 / 60;
constexpr double kBucketSeconds = 1e-6;
constexpr size_t kBuckets = 100000;  // up to 0.1 s
// Where the result overlay of a won stage or dark stage puts its next button.
const engine::Vec2 kNextButton(370, 125);
// Frames the next button may take to bring the new play.
constexpr long kLeaveFrames = 120;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

// Looks through the direct children of the running scene and returns the first that is a
// GameScene; null while there is no scene or the scene holds no play.
GameScene* runningPlay() {
    engine::Scene* scene = runningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* play = dynamic_cast<GameScene*>(child.get())) return play;
    return nullptr;
}

// Accepts null, so the result of runningPlay() can be passed in unchecked.
bool showsResult(GameScene* play) {
    return play && play->getChildByTag(GameScene::kResultLayerTag);
}

double mib(long kib) {
    return double(kib) / 1024;
}

// Stage n's byte in "leveldata.dat" (stage 1000 uses byte 0).
int gradeByte(int stage) {
    // The wrap keeps the index inside the 1000 grade bytes: stage 999 gives 999, while stage 1000
    // would be one past the end.
    return stage == kStageCount ? 0 : stage;
}

}  // namespace

int SoakPlan::plays() const {
    // Both ends of a range count, so 1-1000 and 1-600 make 1600 plays. The test for a first number
    // above 0 makes 0-0 count as none instead of one.
    return (lastStage >= firstStage && firstStage > 0 ? lastStage - firstStage + 1 : 0) +
           (lastDark >= firstDark && firstDark > 0 ? lastDark - firstDark + 1 : 0);
}

// Writes first and last on success alone; after a refusal the caller's values are unchanged.
bool parseSoakRange(const std::string& text, int max, int& first, int& last) {
    auto number = [](const std::string& s, int& out) {
        // At most six digits keeps atoi within int. The digit test refuses signs and spaces, and
        // also "1-2-3", whose second part is "2-3"; the empty test refuses "-5" and "5-".
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::atoi(s.c_str());
        return true;
    };
    // Handled before the range check, which refuses anything below 1; "00" and "0-0" are therefore
    // malformed.
    if (text == "0") {
        first = last = 0;
        return true;
    }
    const size_t dash = text.find('-');
    int a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!number(text, a)) return false;
        b = a;
    } else if (!number(text.substr(0, dash), a) || !number(text.substr(dash + 1), b)) {
        return false;
    }
    if (a < 1 || b < a || b > max) return false;
    first = a;
    last = b;
    return true;
}

// ---------------------------------------------------------------- frame times

FrameTimes::FrameTimes() : buckets_(kBuckets + 1, 0) {}

void FrameTimes::add(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 and cannot
    // reach the conversion to an index.
    if (!(seconds >= 0)) seconds = 0;
    const double slot = seconds / kBucketSeconds;
    // The limit is tested while the slot is still a double, since converting a value too large for
    // size_t is undefined. A frame of 0.25 s gives slot 250000 and lands in the extra last bucket,
    // index 100000.
    buckets_[slot >= double(kBuckets) ? kBuckets : size_t(slot)] += 1;
    ++count_;
    max_ = std::max(max_, seconds);
}

double FrameTimes::percentile(double p) const {
    if (count_ == 0) return 0;
    // The rank of the wanted frame, rounded up: p 0.5 of 5 frames gives the 3rd. At least 1,
    // because rank 0 would be met by the first bucket even when it is empty.
    const uint64_t rank = std::max<uint64_t>(1, uint64_t(std::ceil(p * double(count_))));
    uint64_t seen = 0;
    for (size_t i = 0; i < kBuckets; ++i) {
        seen += buckets_[i];
        // A bucket's upper edge can lie above every time recorded in it, so the longest frame caps
        // the answer.
        if (seen >= rank) return std::min(max_, double(i + 1) * kBucketSeconds);
    }
    // The rank falls among the frames of 0.1 s and more, which share one bucket; the longest of
    // them is the one value known there.
    return max_;
}

// ---------------------------------------------------------------- memory, files

MemoryUse readMemoryUse() {
    MemoryUse use;
    std::vector<uint8_t> data;
    if (!engine::readWholeFile("/proc/self/status", data)) return use;
    std::istringstream in(std::string(data.begin(), data.end()));
    std::string line;
    while (std::getline(in, line)) {
        // The number starts after the six characters of the label; atol skips the blanks before it
        // and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0) use.rssKiB = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) use.peakKiB = std::atol(line.c_str() + 6);
    }
    const struct mallinfo2 heap = mallinfo2();
    // Blocks mapped on their own are counted in hblkhd and not in uordblks, so both are needed for
    // the memory in use.
    use.heapKiB = long((heap.uordblks + heap.hblkhd) / 1024);
    use.heapFreeKiB = long(heap.fordblks / 1024);
    return use;
}

StoredRecord readStoredRecord(const std::string& dataDir) {
    StoredRecord record;
    // Sized and zeroed before any file is read, so a missing or short file leaves zeros and
    // callers can index every stage.
    record.grades.assign(kStageCount, 0);
    record.darkPoints.assign(kDarkStageCount, 0);
    // An empty directory stays empty, which keeps the paths relative; adding a slash would point
    // them at the file system's root.
    const std::string dir = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
    std::vector<uint8_t> data;
    if (engine::readWholeFile(dir + engine::UserDefault::fileName(), data)) {
        // Lines "TYPE<tab>KEY<tab>VALUE".
        std::istringstream in(std::string(data.begin(), data.end()));
        std::string line;
        while (std::getline(in, line)) {
            // The closing tab in the prefix keeps this test from matching the clearLeveldarkmode
            // line too. The prefix is 13 characters long, the one below 21, and the value follows.
            if (line.rfind("i\tclearLevel\t", 0) == 0) record.clearLevel = std::atoi(line.c_str() + 13);
            if (line.rfind("i\tclearLeveldarkmode\t", 0) == 0)
                record.clearLevelDark = std::atoi(line.c_str() + 21);
        }
    }
    if (engine::readWholeFile(dir + PlayerInfo::levelDataFile(), data))
        std::copy_n(data.begin(), std::min(data.size(), record.grades.size()), record.grades.begin());
    if (engine::readWholeFile(dir + PlayerInfo::darkModeDataFile(), data)) {
        // Takes whole 4-byte values and drops a cut-off tail: a file of 10 bytes fills two
        // entries.
        for (size_t i = 0; i < record.darkPoints.size() && 4 * i + 3 < data.size(); ++i) {
            // Builds the value lowest byte first, whatever the machine's byte order: bytes 44, 1,
            // 0, 0 give 44 + 256 = 300.
            const uint32_t v = uint32_t(data[4 * i]) | uint32_t(data[4 * i + 1]) << 8 |
                               uint32_t(data[4 * i + 2]) << 16 | uint32_t(data[4 * i + 3]) << 24;
            std::memcpy(&record.darkPoints[i], &v, sizeof v);
        }
    }
    return record;
}

// ---------------------------------------------------------------- the soak

Soak::Soak(const SoakPlan& plan, std::string dataDir, Touch touch, Walk walk)
    : plan_(plan), dataDir_(std::move(dataDir)), touch_(std::move(touch)), walk_(std::move(walk)) {}

std::string Soak::playName() const {
    return (dark_ ? "dark stage " : "stage ") + std::to_string(number_);
}

// Counts and logs the first reason per play; later ones are dropped until playFailed_ is cleared,
// by startPlay() or by the timeout in afterFrame().
void Soak::fail(const std::string& why) {
    if (playFailed_) return;
    playFailed_ = true;
    ++failures_;
    ENGINE_LOG_ERROR("soak: FAILED %s: %s", playName().c_str(), why.c_str());
}

bool Soak::openFirst() {
    const bool stages = plan_.firstStage > 0 && plan_.lastStage >= plan_.firstStage;
    const bool darks = plan_.firstDark > 0 && plan_.lastDark >= plan_.firstDark;
    if (!stages && !darks) return false;
    dark_ = !stages;
    number_ = dark_ ? plan_.firstDark : plan_.firstStage;
    startedAt_ = nowSeconds();
    engine::log("soak: %d plays (stages %d-%d, dark stages %d-%d)", plan_.plays(), plan_.firstStage,
                plan_.lastStage, plan_.firstDark, plan_.lastDark);
    // Taken before openPlay(), so that afterFrame() can tell the new play's scene from the one
    // being left.
    leavingScene_ = runningScene();
    reopened_ = true;  // opened directly: nothing to fall back on
    if (!openPlay(dark_ ? GameMode::DARK : GameMode::STAGE, number_)) fail("the play did not open");
    phase_ = Phase::Leaving;
    frames_ = 0;
    return true;
}

void Soak::startPlay() {
    phase_ = Phase::Playing;
    frames_ = 0;
    walkEnded_ = false;
    playFailed_ = false;
    // Saves still queued from the play before must reach the disk first, or they would be missing
    // from the baseline that checkResult() compares with.
    engine::drainSaves();
    before_ = readStoredRecord(dataDir_);
}

void Soak::checkResult() {
    GameManager* gm = GameManager::Instance();
    if (!gm->isWin()) return fail("the play was lost");
    const GameMode::Type mode = dark_ ? GameMode::DARK : GameMode::STAGE;
    if (gm->getGameMode() != mode) return fail("the play ran in mode " + std::to_string(gm->getGameMode()));
    const int played = dark_ ? gm->getCUrrentLevelDarkMode() : gm->getCurrentLevel();
    if (played != number_) return fail("the play was number " + std::to_string(played));
    // A dark stage borrows its maze from a level listed in the table, where dark stage n is entry
    // n - 1.
    if (dark_ && gm->getCurrentLevel() != DARK_MODE_LEVEL[number_ - 1])
        return fail("the maze was level " + std::to_string(gm->getCurrentLevel()));

    // What is on disk once the save writer has written what the play saved.
    engine::drainSaves();
    const StoredRecord after = readStoredRecord(dataDir_);
    // Compares every stage, not just the one played, so a save that damages another stage's entry
    // is noticed.
    for (size_t i = 0; i < after.grades.size(); ++i)
        if (after.grades[i] < before_.grades[i]) return fail("a stored grade went down");
    for (size_t i = 0; i < after.darkPoints.size(); ++i)
        if (after.darkPoints[i] < before_.darkPoints[i]) return fail("stored dark points went down");
    const int result = gm->getClearGrade();
    if (!dark_) {
        // Replaying an early stage must not lower the clear level: with 40 stored, stage 5 still
        // needs 40, and stage 41 needs 41.
        if (after.clearLevel < std::max(number_, before_.clearLevel))
            return fail("the stored clear level is " + std::to_string(after.clearLevel));
        // Grades 0 to 2 are stored one higher, as 1 to 3, which leaves 0 for a stage without a
        // grade. A larger stored value passes, since an earlier play may have done better.
        if (result < 0 || result > 2 || after.grades[size_t(gradeByte(number_))] < result + 1)
            return fail("grade " + std::to_string(result) + " stored as " +
                        std::to_string(after.grades[size_t(gradeByte(number_))]));
    } else {
        if (after.clearLevelDark < std::max(number_, before_.clearLevelDark))
            return fail("the stored dark clear level is " + std::to_string(after.clearLevelDark));
        if (result <= 0 || after.darkPoints[size_t(number_ - 1)] < result)
            return fail(std::to_string(result) + " points stored as " +
                        std::to_string(after.darkPoints[size_t(number_ - 1)]));
    }
    engine::log("soak: %s cleared, %s %d, %ld frames", playName().c_str(), dark_ ? "points" : "grade", result,
                playFrames_);
}

// Closes the current play, won or failed, then records memory and starts the following one. Each
// call counts one play, and finished() relies on that count matching the plan.
void Soak::next() {
    ++playsDone_;
    const MemoryUse memory = readMemoryUse();
    rssEnd_ = memory.rssKiB;
    if (playsDone_ == 100) {
        rssAfter100_ = memory.rssKiB;
        heapAfter100_ = memory.heapKiB;
    }
    heapEnd_ = memory.heapKiB;
    RunMemory& run = runs_[dark_ ? 1 : 0];
    // Each run takes its own baseline at its 100th play, while rssAfter100_ above counts plays
    // across both runs.
    if (++run.plays == 100) run.after100KiB = memory.rssKiB;
    run.endKiB = memory.rssKiB;
    if (playsDone_ % 100 == 0)
        engine::log(
            "soak: %d plays, %d failures, resident %.1f MiB (peak %.1f MiB), heap in use %.1f MiB, free in "
            "the heap %.1f MiB",
            playsDone_, failures_, mib(memory.rssKiB), mib(memory.peakKiB), mib(memory.heapKiB),
            mib(memory.heapFreeKiB));

    const bool lastOfRun = dark_ ? number_ >= plan_.lastDark : number_ >= plan_.lastStage;
    const bool darkFollows = !dark_ && plan_.firstDark > 0 && plan_.lastDark >= plan_.firstDark;
    if (lastOfRun && !darkFollows) {
        phase_ = Phase::Open;
        number_ = -1;  // done
        return;
    }
    // The button leads on within a run and needs a result overlay to press; after a failed play,
    // or at the change to the dark run, the play is opened directly.
    const bool byButton = !lastOfRun && !playFailed_ && showsResult(runningPlay());
    leavingScene_ = runningScene();
    phase_ = Phase::Leaving;
    frames_ = 0;
    reopened_ = !byButton;
    if (lastOfRun) {
        // The dark run opens as the dark-mode stage list opens a stage.
        dark_ = true;
        number_ = plan_.firstDark;
        if (!openPlay(GameMode::DARK, number_)) fail("the play did not open");
    } else if (byButton) {
        ++number_;
        touch_(0, kNextButton);  // lifted in the next frame
        buttonDown_ = true;
    } else {
        ++number_;
        if (!openPlay(dark_ ? GameMode::DARK : GameMode::STAGE, number_)) fail("the play did not open");
    }
}

bool Soak::afterFrame(double cpuSeconds, double wallSeconds) {
    // A negative number marks the soak as done, so further calls add no frame times.
    if (number_ < 0) return false;
    cpu_.add(cpuSeconds);
    wall_.add(wallSeconds);
    ++frames_;
    switch (phase_) {
        case Phase::Open:
            if (!openFirst()) {
                number_ = -1;
                return false;
            }
            return true;
        case Phase::Leaving: {
            // The finger went down in next(), at the end of the previous frame; lifting it here
            // gives the game one frame with the button held.
            if (buttonDown_) {
                touch_(2, kNextButton);
                buttonDown_ = false;
            }
            GameScene* play = runningPlay();
            // The old play can still be running for some frames, so a new one counts once the
            // scene has changed and no result overlay stands in it.
            if (play && runningScene() != leavingScene_ && !showsResult(play)) {
                startPlay();
            } else if (frames_ > kLeaveFrames) {
                // The flag may still be set from the previous play or a failed opening, and would
                // swallow this failure.
                playFailed_ = false;
                fail("no new play " + std::to_string(kLeaveFrames) + " frames after " +
                     (reopened_ ? "opening it" : "the next button"));
                if (reopened_) {
                    number_ = -1;  // the plays cannot be opened at all: give up
                    break;
                }
                // Open the play directly instead.
                reopened_ = true;
                leavingScene_ = runningScene();
                frames_ = 0;
                if (!openPlay(dark_ ? GameMode::DARK : GameMode::STAGE, number_))
                    fail("the play did not open");
            }
            break;
        }
        case Phase::Playing: {
            GameScene* play = runningPlay();
            // Looked at before the robot moves, so once the overlay is up the walk is not called
            // again for this play.
            if (showsResult(play)) {
                playFrames_ = frames_;
                phase_ = Phase::Result;
                frames_ = 0;
                break;
            }
            if (!walkEnded_ && walk_()) {
                walkEnded_ = true;
                // A walk that ends with the game finished is fine: the overlay may take more
                // frames to appear, and the time limit below still covers that wait.
                if (!GameManager::Instance()->isFinishGame()) {
                    fail("the robot stopped before the goal");
                    next();
                    break;
                }
            }
            if (double(frames_) * kFrame > kPlayLimitSeconds) {
                fail("no result overlay after " + std::to_string(int(kPlayLimitSeconds)) + " s");
                next();
            }
            break;
        }
        case Phase::Result:
            if (double(frames_) * kFrame >= kResultSeconds) {
                // Checked when the overlay has stood a while, so that a save
                // written off the engine thread has landed too.
                checkResult();
                next();
            }
            break;
    }
    // Reached when next() has closed the last play or when opening a play was given up; the report
    // is written in that same frame.
    if (number_ < 0) {
        report();
        return false;
    }
    return true;
}

bool Soak::runFlat(const RunMemory& run) {
    // A run of 100 plays or fewer has no growth to measure and passes. Otherwise up to 8192 KiB is
    // allowed: from 120000 KiB, an end of 128192 passes and 128193 fails. Shrinking passes too.
    return run.plays <= 100 || run.endKiB - run.after100KiB <= kFlatToleranceKiB;
}

bool Soak::memoryFlat() const {
    return runFlat(runs_[0]) && runFlat(runs_[1]);
}

void Soak::report() {
    // Makes a second call harmless, so a caller may ask for the report after afterFrame() has
    // already written it.
    if (reported_) return;
    reported_ = true;
    const MemoryUse memory = readMemoryUse();
    const double wall = startedAt_ > 0 ? nowSeconds() - startedAt_ : 0;
    engine::log("soak: %d plays, %d failures, %.1f s, %llu frames", playsDone_, failures_, wall,
                static_cast<unsigned long long>(cpu_.count()));
    // The baselines are set at the 100th play; before that they are 0 and a difference would be
    // meaningless.
    if (playsDone_ >= 100)
        engine::log(
            "soak: resident memory: peak %.1f MiB, after 100 plays %.1f MiB, at the end %.1f MiB "
            "(%+.1f MiB); heap in use after 100 plays %.1f MiB, at the end %.1f MiB (%+.1f MiB)",
            mib(memory.peakKiB), mib(rssAfter100_), mib(rssEnd_), mib(rssEnd_ - rssAfter100_),
            mib(heapAfter100_), mib(heapEnd_), mib(heapEnd_ - heapAfter100_));
    else
        engine::log("soak: resident memory: peak %.1f MiB, at the end %.1f MiB", mib(memory.peakKiB),
                    mib(rssEnd_));
    for (int i = 0; i < 2; ++i) {
        const RunMemory& run = runs_[i];
        if (run.plays <= 100) continue;
        engine::log(
            "soak: %s: resident after their first 100 plays %.1f MiB, at their end %.1f MiB (%+.1f MiB)%s",
            i ? "dark stages" : "stages", mib(run.after100KiB), mib(run.endKiB),
            mib(run.endKiB - run.after100KiB), runFlat(run) ? "" : ", FAILED: not flat");
    }
    auto ms = [](double s) { return s * 1000; };
    engine::log("soak: frame CPU time ms: p50 %.3f p95 %.3f p99 %.3f max %.3f", ms(cpu_.percentile(0.5)),
                ms(cpu_.percentile(0.95)), ms(cpu_.percentile(0.99)), ms(cpu_.max()));
    engine::log("soak: frame wall time ms: p50 %.3f p95 %.3f p99 %.3f max %.3f", ms(wall_.percentile(0.5)),
                ms(wall_.percentile(0.95)), ms(wall_.percentile(0.99)), ms(wall_.max()));
    if (!memoryFlat())
        engine::log(
            "soak: FAILED resident memory grew by more than %.1f MiB after the first 100 plays of a run",
            mib(kFlatToleranceKiB));
    // Covers a soak that gave up or is reported while plays remain; without this test a run cut
    // short with no failed play could end as passed.
    if (!finished()) ENGINE_LOG_ERROR("soak: FAILED stopped after %d of %d plays", playsDone_, plan_.plays());
    engine::log(failures_ == 0 && memoryFlat() && finished() ? "soak: passed" : "soak: failed");
}

}  // namespace desktop
