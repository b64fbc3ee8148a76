// The AAudio output over the stand-in libaaudio.so (tests/platform/aaudio):
// the stream it opens, what its callbacks deliver, and its error paths.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/android/AAudioOutput.h"
#include "tests/platform/OggFixture.h"
#include "tests/platform/aaudio/AAudioStandIn.h"
#include "tests/support/TempDir.h"
#include "tests/support/TonePower.h"

using engine::AAudioOutput;
using engine::Mixer;

namespace {

constexpr int32_t kUnavailable = -889;  // AAUDIO_ERROR_UNAVAILABLE
constexpr int32_t kNoService = -881;    // AAUDIO_ERROR_NO_SERVICE
constexpr int32_t kStarted = 4, kPaused = 6;

// Polls every 5 ms, because the awaited changes happen on the stream's threads. The condition is
// tested before the first sleep, so one that already holds costs no time.
bool waitFor(const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The last `frames` frames the stream opened last has played.
std::vector<int16_t> lastPlayed(int64_t frames) {
    // The stream may play on between the two calls. The second is limited to the range worked out
    // from this total, so the buffer is large enough: with 10000 frames played and 4800 wanted, it
    // copies from 5200 on.
    const int64_t total = standin_lastFrames(nullptr, 0, 0);
    const int64_t from = std::max<int64_t>(0, total - frames);
    std::vector<int16_t> out(size_t(total - from) * 2);
    standin_lastFrames(out.data(), from, total - from);
    return out;
}

using testing_support::tonePower;

// The 1 kHz music is what comes out, at the stream's rate.
void expectTheTone(int rate) {
    // Waits for more than 9600 frames, 0.2 s at 48000 Hz, and then judges the last 4800, which
    // leaves the beginning of a new stream out of the measurement.
    ASSERT_TRUE(waitFor([] { return standin_lastFrames(nullptr, 0, 0) > 9600; }))
        << "the stream plays nothing";
    const std::vector<int16_t> s = lastPlayed(4800);
    // Comparing with 1300 and 770 Hz tells a tone from noise, and also checks the rate: a mix made
    // for 48000 Hz but measured at 44100 would have its peak near 919 Hz, not at 1000.
    EXPECT_GT(tonePower(s, 1000, rate), 100 * tonePower(s, 1300, rate)) << "at " << rate << " Hz";
    EXPECT_GT(tonePower(s, 1000, rate), 100 * tonePower(s, 770, rate)) << "at " << rate << " Hz";
}

class AAudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin_reset();
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
        // A mono file at 22050 Hz matches neither the rate nor the two channels of the streams, so
        // the mixer has to convert both.
        ASSERT_TRUE(engine::writeFileAtomic(
            dir_.file("tone.ogg"), ogg_fixture::encode(ogg_fixture::tone(1000, 0.4, 1.0, 22050), 1, 22050)));
        engine::setLogSink([this](const std::string& l) {
            // The output may log from the thread that reports a lost device while the test reads
            // lines().
            std::lock_guard<std::mutex> lock(linesMutex_);
            lines_ += l + "\n";
        });
        mixer_.playBackgroundMusic("tone.ogg", true);
    }
    void TearDown() override {
        EXPECT_EQ(standin_openStreams(), 0) << "a stream was left open";
        EXPECT_EQ(standin_misuse(), 0) << "the output made a call AAudio forbids";
        standin_reset();
        // The sink captures this fixture, so it is taken out before the fixture is gone.
        engine::setLogSink(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
    }
    std::string lines() {
        std::lock_guard<std::mutex> lock(linesMutex_);
        return lines_;
    }

    testing_support::TempDir dir_;
    std::vector<std::string> saved_;
    std::mutex linesMutex_;
    std::string lines_;
    // Declared last and so destroyed first, while the directory with its music file still exists.
    Mixer mixer_;
};

TEST_F(AAudioOutputTest, PlaysTheMixInTheDevicesBurstsAtItsRateOnAAudiosThread) {
    standin_setDevice(48000, 192);
    std::mutex m;
    std::set<std::thread::id> threads;
    std::set<int> sizes, rates;
    {
        // The output lives in an inner scope: its destruction ends the callbacks before the sets,
        // which the observer holds by reference, are judged.
        std::unique_ptr<AAudioOutput> out = AAudioOutput::open(mixer_);
        ASSERT_NE(out, nullptr) << lines();
        out->setObserver([&](const int16_t*, int frames, int rate) {
            std::lock_guard<std::mutex> lock(m);
            threads.insert(std::this_thread::get_id());
            sizes.insert(frames);
            rates.insert(rate);
        });
        EXPECT_TRUE(out->isStreaming());
        EXPECT_EQ(out->sampleRate(), 48000);
        EXPECT_EQ(out->framesPerBurst(), 192);
        EXPECT_EQ(standin_lastState(), kStarted);
        expectTheTone(48000);
        EXPECT_NE(lines().find("AAudio at 48000 Hz, 192 frames a burst"), std::string::npos) << lines();
    }
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "pulled on the caller's thread";
    EXPECT_EQ(sizes, std::set<int>{192});
    EXPECT_EQ(rates, std::set<int>{48000});
}

// A missing library gives no output object at all, unlike a refused stream, which gives an object
// that can try again.
TEST_F(AAudioOutputTest, WithoutTheLibraryItSaysSoInOneLineAndThereIsNoOutput) {
    EXPECT_EQ(AAudioOutput::open(mixer_, "libaaudio-absent.so"), nullptr);
    EXPECT_NE(
        lines().find(
            "audio: libaaudio-absent.so not found (AAudio needs Android 8.0 or later), sound is silent"),
        std::string::npos)
        << lines();
    EXPECT_EQ(standin_opens(), 0);
}

TEST_F(AAudioOutputTest, AStreamThatCannotBeOpenedIsSilenceAndTheForegroundTriesAgain) {
    standin_failNextOpens(1, kUnavailable);
    std::unique_ptr<AAudioOutput> out = AAudioOutput::open(mixer_);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->isStreaming());
    EXPECT_EQ(out->sampleRate(), 0);
    EXPECT_EQ(standin_opens(), 0);
    EXPECT_NE(lines().find("cannot open an AAudio stream (AAUDIO_ERROR_UNAVAILABLE), sound is silent"),
              std::string::npos)
        << lines();
    // Going to the background and back is what sets off the new attempt. The count of 1 is that
    // attempt alone, since the refused one is not counted.
    out->pause();
    out->resume();
    EXPECT_TRUE(out->isStreaming());
    EXPECT_EQ(standin_opens(), 1);
    expectTheTone(48000);
}

TEST_F(AAudioOutputTest, ALostDeviceIsReplacedByAStreamOnTheNewOne) {
    struct Case {
        const char* name;
        int failingReopens;  // attempts that fail before one succeeds
    } cases[] = {{"reopened at once", 0}, {"reopened after two refusals", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the counters back to 0 for each case, which the exact count of two opens below
        // relies on.
        standin_reset();
        standin_setDevice(48000, 192);
        std::unique_ptr<AAudioOutput> out = AAudioOutput::open(mixer_);
        ASSERT_NE(out, nullptr);
        expectTheTone(48000);

        // Headphones plugged in: another device, another rate and burst.
        standin_setDevice(44100, 96);
        // The new device and its refusals are in place before the disconnect, because the error
        // callback may start reopening at once on its own thread.
        standin_failNextOpens(c.failingReopens, kNoService);
        standin_disconnect();
        // The first stream and its replacement make two; refused attempts do not count, so the
        // number is the same in both cases.
        ASSERT_TRUE(waitFor([&] { return standin_opens() == 2 && out->isStreaming(); })) << lines();
        EXPECT_EQ(out->sampleRate(), 44100);
        EXPECT_EQ(out->framesPerBurst(), 96);
        EXPECT_EQ(standin_openStreams(), 1) << "the lost stream was not closed";
        EXPECT_EQ(standin_lastRate(), 44100);
        expectTheTone(44100);
        EXPECT_NE(lines().find("the AAudio stream was lost (AAUDIO_ERROR_DISCONNECTED), opening a new one"),
                  std::string::npos)
            << lines();
        // Done before the next round's standin_reset(), which needs the streams closed and would
        // clear the misuse count unchecked.
        out.reset();
        EXPECT_EQ(standin_openStreams(), 0);
        EXPECT_EQ(standin_misuse(), 0);
    }
}

TEST_F(AAudioOutputTest, TheBackgroundLetsTheDeviceGoAndTheForegroundTakesItBack) {
    std::unique_ptr<AAudioOutput> out = AAudioOutput::open(mixer_);
    ASSERT_NE(out, nullptr);
    expectTheTone(48000);
    mixer_.pauseBackgroundMusic();
    out->pause();
    EXPECT_EQ(standin_lastState(), kPaused);
    const int64_t played = standin_lastFrames(nullptr, 0, 0);
    // At 4 ms a burst, some 25 callbacks would fall into this time if the stream were still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(standin_lastFrames(nullptr, 0, 0), played) << "callbacks go on in the background";

    // The device changes while the game is away: nothing is opened until it comes back.
    standin_disconnect();
    // Nothing is supposed to happen here, so there is no condition to wait for; the fixed time
    // gives an unwanted reopening the chance to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(standin_opens(), 1);
    out->resume();
    mixer_.resumeBackgroundMusic();
    // Checked without waiting: the new stream has to be open by the time resume() returns.
    EXPECT_EQ(standin_opens(), 2);
    EXPECT_TRUE(out->isStreaming());
    expectTheTone(48000);

    // An ordinary pause and return keeps the stream.
    out->pause();
    out->resume();
    EXPECT_EQ(standin_opens(), 2);
    EXPECT_EQ(standin_lastState(), kStarted);
}

}  // namespace
