// The runner played headless with the capture output (--audio-out) and its
// call log (--audio-log), and what it mixed checked sample by sample against
// the game's own sound files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/OggVorbis.h"
#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempDir.h"

namespace {

using runner_process::readFile;
using runner_process::runRunner;

constexpr int kRate = 44100;        // the null output's rate
constexpr int kFrameSamples = 735;  // one 1/60 s frame at that rate: one output buffer
constexpr int kTolerance = 2;       // rounding of float to 16 bits, in steps
const int kRamp = int(std::ceil(engine::Mixer::kRampSeconds * kRate)) + 2;

struct Capture {
    std::vector<int16_t> left, right;
    size_t size() const { return left.size(); }
};

bool readWav(const std::string& path, Capture& out) {
    const std::string d = readFile(path);
    if (d.size() < 44 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 8, "WAVEfmt ") != 0) return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
               uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); };
    if (u16(20) != 1 || u16(22) != 2 || u32(24) != uint32_t(kRate) || u16(34) != 16) return false;
    const uint32_t bytes = u32(40);
    if (d.compare(36, 4, "data") != 0 || 44 + size_t(bytes) > d.size()) return false;
    for (size_t at = 44; at + 4 <= 44 + size_t(bytes); at += 4) {
        out.left.push_back(int16_t(u16(at)));
        out.right.push_back(int16_t(u16(at + 2)));
    }
    return true;
}

struct Call {
    long frame = 0;
    long sample = 0;
    std::string what;  // "effect sound/ogg/x.ogg", "playBgm ...", "pauseBgm", ...
};

std::vector<Call> readCalls(const std::string& path) {
    std::vector<Call> calls;
    std::istringstream in(readFile(path));
    std::string word;
    Call c;
    while (in >> word >> c.frame >> word >> c.sample) {
        std::getline(in, c.what);
        c.what.erase(0, c.what.find_first_not_of(' '));
        calls.push_back(c);
    }
    return calls;
}

// A sound file of the game as the mixer hears it at 44100 Hz: the files are
// mono 22050 Hz, so every second output frame lies halfway between two of
// the file's frames.
struct Sound {
    engine::SoundClip clip;
    bool loop = false;
    // Full scale 1; output frame `j` after the sound started.
    double at(long j) const {
        const long n = long(clip.frames());
        auto s = [&](long i) -> double {
            if (loop) return clip.samples[size_t(i % n)];
            return i < n ? clip.samples[size_t(i)] : 0.0;
        };
        return j % 2 == 0 ? s(j / 2) : (s(j / 2) + s(j / 2 + 1)) / 2;
    }
    long outputFrames() const { return long(clip.frames()) * 2; }
};

Sound loadSound(const std::string& stem, bool loop) {
    Sound s;
    s.loop = loop;
    std::vector<uint8_t> data;
    const std::string path = std::string(std::getenv("GAME_ASSETS_DIR")) + "/sound/ogg/" + stem + ".ogg";
    EXPECT_TRUE(engine::readWholeFile(path, data)) << path;
    std::string error;
    EXPECT_TRUE(engine::decodeOggVorbis(data.data(), data.size(), s.clip, error)) << path << ": " << error;
    EXPECT_EQ(s.clip.rate, kRate / 2) << path;
    EXPECT_EQ(s.clip.channels, 1) << path;
    return s;
}

int16_t asSample(double v) {
    return int16_t(v * 32767.0);
}

class RunnerAudioTest : public ::testing::Test {
protected:
    // One headless fixed-step run; the capture and the call log are read back.
    void run(const std::string& name, const std::string& script, std::vector<std::string> extra) {
        dir_ = tmp_.file(name + "/");
        EXPECT_TRUE(engine::makeDirectories(dir_));
        ASSERT_TRUE(engine::writeFileAtomic(dir_ + "script.txt", script));
        std::vector<std::string> args = {"--headless",  "--fixed-dt",        "--data-dir",  dir_ + "data",
                                         "--script",    dir_ + "script.txt", "--audio-out", dir_ + "out.wav",
                                         "--audio-log", dir_ + "calls.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        const int rc = runRunner(args, dir_ + "log.txt");
        ASSERT_EQ(rc, 0) << readFile(dir_ + "log.txt");
        ASSERT_TRUE(readWav(dir_ + "out.wav", capture_)) << "no readable capture";
        calls_ = readCalls(dir_ + "calls.txt");
        ASSERT_FALSE(calls_.empty());
        for (const Call& c : calls_)
            EXPECT_EQ(c.sample, c.frame * kFrameSamples)
                << "the null output follows the frame clock: " << c.what;
    }

    const Call* find(const std::string& what, size_t from = 0) const {
        for (size_t i = from; i < calls_.size(); ++i)
            if (calls_[i].what == what) return &calls_[i];
        return nullptr;
    }

    // Output frames [from, to) equal `expected(j)` (full scale 1) within rounding, on both channels.
    template <class F>
    void expectSamples(long from, long to, F expected, const char* what) const {
        ASSERT_LE(to, long(capture_.size())) << what;
        long bad = 0, first = -1;
        for (long j = from; j < to; ++j) {
            const int e = asSample(expected(j));
            if (std::abs(capture_.left[size_t(j)] - e) > kTolerance ||
                std::abs(capture_.right[size_t(j)] - e) > kTolerance) {
                if (first < 0) first = j;
                ++bad;
            }
        }
        EXPECT_EQ(bad, 0) << what << ": " << bad << " frames of [" << from << ", " << to
                          << ") differ, first at " << first << " ("
                          << (first >= 0 ? capture_.left[size_t(first)] : 0) << " instead of "
                          << (first >= 0 ? asSample(expected(first)) : 0) << ")";
    }

    void expectSilence(long from, long to, const char* what) const {
        expectSamples(
            from, to, [](long) { return 0.0; }, what);
    }

    testing_support::TempDir tmp_;
    std::string dir_;
    Capture capture_;
    std::vector<Call> calls_;
};

TEST_F(RunnerAudioTest, FootstepsStartInTheBufferOfTheirFrameOverTheMusic) {
    run("walk", "until play\nwalk\nwait 0.5\nquit\n", {"--play", "stage", "1"});
    const Sound bgm = loadSound("bgm", true), step = loadSound("cursor_move", false);
    const Call* music = find("playBgm sound/ogg/bgm.ogg loop");
    ASSERT_NE(music, nullptr);
    auto musicAt = [&](long j) { return j < music->sample ? 0.0 : bgm.at(j - music->sample); };

    // Where the footstep itself first rises above 200 steps.
    long rise = 0;
    while (rise < step.outputFrames() && std::fabs(step.at(rise)) * 32767 <= 200) ++rise;
    ASSERT_LT(rise, step.outputFrames());

    std::vector<long> steps;
    for (const Call& c : calls_)
        if (c.what == "effect sound/ogg/cursor_move.ogg") steps.push_back(c.sample);
    ASSERT_GE(steps.size(), 5u) << "the walk laid too few footmarks";
    int checked = 0;
    long quietUntil = 0;  // before the first footstep: music only
    for (size_t k = 0; k < steps.size(); ++k) {
        const long s = steps[k];
        // A footstep after a pause in the walk (the one before has died away).
        if (k == 0 || s - steps[k - 1] > step.outputFrames() + kFrameSamples) {
            SCOPED_TRACE("footstep at sample " + std::to_string(s));
            expectSamples(std::max(quietUntil, s - 2 * kFrameSamples), s, musicAt,
                          "music alone before the step");
            long onset = s - 2 * kFrameSamples;
            while (onset < long(capture_.size()) &&
                   std::abs(capture_.left[size_t(onset)] - asSample(musicAt(onset))) <= 200)
                ++onset;
            EXPECT_GE(onset - s, 0) << "the footstep sounds before it was asked for";
            EXPECT_LT(onset - s, kFrameSamples) << "the footstep starts later than the buffer of its frame";
            EXPECT_NEAR(onset - s, rise, 2) << "the footstep's first samples are not where the file has them";
            ++checked;
        }
        quietUntil = s + step.outputFrames() + 2;
    }
    EXPECT_GE(checked, 2);
}

TEST_F(RunnerAudioTest, MusicLoopsWithoutAGapOrAClick) {
    run("loop", "wait 16.5\nquit\n", {"--play", "stage", "1"});
    const Sound bgm = loadSound("bgm", true);
    const Call* music = find("playBgm sound/ogg/bgm.ogg loop");
    ASSERT_NE(music, nullptr);
    const long start = music->sample, loopAt = start + bgm.outputFrames();
    ASSERT_GT(long(capture_.size()), loopAt + kRate / 2) << "the run ended before the loop point";
    for (const Call& c : calls_) ASSERT_EQ(c.what.rfind("effect", 0), std::string::npos) << c.what;

    // Every frame, through the loop point and half a second past it, is the file's own.
    expectSamples(
        start, loopAt + kRate / 2, [&](long j) { return bgm.at(j - start); }, "looped music");

    // No step between neighbouring frames across the loop is larger than the
    // largest the file has anywhere, its end-to-start step included.
    double fileStep = 0;
    const long n = long(bgm.clip.frames());
    for (long i = 0; i < n; ++i)
        fileStep = std::max(
            fileStep, std::fabs(double(bgm.clip.samples[size_t((i + 1) % n)]) - bgm.clip.samples[size_t(i)]));
    int largest = 0;
    for (long j = loopAt - 2000; j < loopAt + 2000; ++j)
        largest = std::max(largest, std::abs(capture_.left[size_t(j + 1)] - capture_.left[size_t(j)]));
    EXPECT_LE(largest, int(fileStep * 32767) + kTolerance) << "a click at the loop point";
}

TEST_F(RunnerAudioTest, TwoEffectsMixBackgroundSilencesAndResumeContinues) {
    // The hint button plays "button" and "used_item" in the same frame.
    const std::string script =
        "until play\ntap 380 680\nwait 1\nbackground\nwait 1\nforeground\nwait 1\nquit\n";
    run("pause", script, {"--play", "stage", "1"});
    const Sound bgm = loadSound("bgm", true), button = loadSound("button", false),
                used = loadSound("used_item", false);
    const Call* music = find("playBgm sound/ogg/bgm.ogg loop");
    const Call* pressed = find("effect sound/ogg/button.ogg");
    const Call* hint = find("effect sound/ogg/used_item.ogg");
    const Call* paused = find("pauseBgm");
    const Call* resumed = find("resumeBgm");
    ASSERT_TRUE(music && pressed && hint && paused && resumed);
    ASSERT_EQ(pressed->sample, hint->sample);
    ASSERT_NE(find("pauseEffects"), nullptr);
    const long start = music->sample;

    // Never at or past full scale, anywhere.
    for (size_t j = 0; j < capture_.size(); ++j)
        ASSERT_TRUE(std::abs(capture_.left[j]) < 32767 && std::abs(capture_.right[j]) < 32767) << "at " << j;

    // Both effects are in the mix: what is there beside the music is both
    // files at once (least squares over the effects' span), not one of them.
    {
        const long from = hint->sample, to = from + std::max(button.outputFrames(), used.outputFrames());
        double bb = 0, uu = 0, bu = 0, rb = 0, ru = 0;
        for (long j = from; j < to; ++j) {
            const double r = capture_.left[size_t(j)] / 32767.0 - bgm.at(j - start);
            const double b = button.at(j - from), u = used.at(j - from);
            bb += b * b, uu += u * u, bu += b * u, rb += r * b, ru += r * u;
        }
        const double det = bb * uu - bu * bu;
        ASSERT_GT(det, 0);
        const double a = (rb * uu - ru * bu) / det, c = (ru * bb - rb * bu) / det;
        EXPECT_GT(a, 0.6) << "the button sound is missing from the mix";
        EXPECT_GT(c, 0.6) << "the hint sound is missing from the mix";
        EXPECT_LT(a, 1.1);
        EXPECT_LT(c, 1.1);
    }

    // Background: silence from the end of the fade until the return.
    expectSamples(
        paused->sample - kFrameSamples, paused->sample, [&](long j) { return bgm.at(j - start); },
        "music before the pause");
    expectSilence(paused->sample + kRamp, resumed->sample, "in the background");

    // Back in the foreground the music goes on from where it stopped: the
    // frames after the fade-in are the file's, shifted by the time spent
    // away, less the few frames of the fade-out.
    const long away = resumed->sample - paused->sample;
    long best = -1;
    for (long fade = 0; fade <= kRamp && best < 0; ++fade) {
        bool same = true;
        for (long j = resumed->sample + kRamp; j < resumed->sample + kRamp + 2000 && same; ++j)
            same =
                std::abs(capture_.left[size_t(j)] - asSample(bgm.at(j - start - away + fade))) <= kTolerance;
        if (same) best = fade;
    }
    ASSERT_GE(best, 0) << "after the return the music is not the continuation of where it stopped";
    expectSamples(
        resumed->sample + kRamp, long(capture_.size()),
        [&](long j) { return bgm.at(j - start - away + best); }, "music after the return");

    // The same script mixes the same samples again.
    const std::string first = readFile(dir_ + "out.wav");
    run("pause-again", script, {"--play", "stage", "1"});
    EXPECT_TRUE(first == readFile(dir_ + "out.wav"))
        << "a fixed-step run mixed other samples the second time";
}

TEST_F(RunnerAudioTest, TheSettingsSoundSwitchSilencesEverythingAndBringsBackTheTitleMusic) {
    // From the stage list back to the main menu, past the daily gift, into
    // the settings: sound off, close (no button sound with sound off), open
    // again, sound on.
    const std::string script =
        "frames 5\nback\nwait 1\ntap 240 100\nwait 1\ntap 450 690\nwait 0.5\n"
        "tap 240 430\nwait 1\ntap 447 547\nwait 0.5\ntap 450 690\nwait 0.5\n"
        "tap 240 430\nwait 1.5\nquit\n";
    run("settings", script, {"--stages"});
    const Sound title = loadSound("title", true), button = loadSound("button", false);
    const Call* first = find("playBgm sound/ogg/title.ogg loop");
    ASSERT_NE(first, nullptr);
    const Call* off = find("stopEffects");
    ASSERT_NE(off, nullptr);
    ASSERT_EQ(calls_[size_t(off - calls_.data()) - 1].what, "stopBgm") << "switching off stops the music too";
    const Call* on = find("playBgm sound/ogg/title.ogg loop", size_t(first - calls_.data()) + 1);
    ASSERT_NE(on, nullptr) << "switching on does not start the title music";
    ASSERT_NE(find("effect sound/ogg/button.ogg", size_t(off - calls_.data())), nullptr);
    for (size_t i = size_t(off - calls_.data()) + 1; i < calls_.size() && &calls_[i] != on; ++i)
        EXPECT_TRUE(calls_[i].sample == on->sample) << "asked for with sound off: " << calls_[i].what;

    // Switched off: music and effects stop at once, and it stays silent
    // while buttons are pressed, until the switch goes on again.
    EXPECT_NE(capture_.left[size_t(off->sample - 1)], 0) << "nothing was playing before the switch";
    expectSilence(off->sample + kRamp, on->sample, "with sound off");
    // Switched on: the title music from its start, under the button sound.
    expectSamples(
        on->sample + button.outputFrames() + 2, long(capture_.size()),
        [&](long j) { return title.at(j - on->sample); }, "the title music after switching on");
}

}  // namespace
