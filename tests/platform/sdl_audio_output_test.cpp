// The desktop output on SDL's audio device, with SDL's dummy driver (it pulls
// like a sound card, in real time, and plays nothing).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/sdl/SdlAudioOutput.h"
#include "tests/platform/OggFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TonePower.h"

namespace {

using testing_support::tonePower;

TEST(SdlAudioOutput, PullsTheMixOnSdlsThreadAtTheDevicesRateAndFallsSilentInTheBackground) {
    testing_support::TempDir dir;
    const auto saved = engine::FileUtils::getInstance()->getSearchPaths();
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    ASSERT_TRUE(engine::writeFileAtomic(
        dir.file("tone.ogg"), ogg_fixture::encode(ogg_fixture::tone(1000, 0.4, 1.0, 22050), 1, 22050)));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Mixer mixer;
    std::unique_ptr<engine::SdlAudioOutput> out = engine::SdlAudioOutput::open(mixer);
    if (!out) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
    std::mutex m;
    std::vector<int16_t> heard;
    std::set<std::thread::id> threads;
    int rate = 0;
    // This runs on the thread that pulls the mix, so the lock guards what it shares with the test.
    // Frames are stereo: a count of 512 appends 1024 samples.
    out->setObserver([&](const int16_t* frames, int count, int r) {
        std::lock_guard<std::mutex> lock(m);
        heard.insert(heard.end(), frames, frames + 2 * count);
        threads.insert(std::this_thread::get_id());
        rate = r;
    });
    auto heardFrames = [&] {
        std::lock_guard<std::mutex> lock(m);
        return heard.size() / 2;
    };
    // Polls because the device pulls in real time; the five-second limit turns a stalled device
    // into a failure instead of a hang.
    auto waitFor = [&](size_t frames) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (heardFrames() < frames && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return heardFrames() >= frames;
    };
    // Needs at least that many frames already heard, or the range would start before the buffer.
    // It returns a copy, so the device can keep appending while the test analyses it.
    auto last = [&](size_t frames) {
        std::lock_guard<std::mutex> lock(m);
        return std::vector<int16_t>(heard.end() - long(2 * frames), heard.end());
    };

    mixer.playBackgroundMusic("tone.ogg", true);
    ASSERT_TRUE(waitFor(size_t(out->sampleRate()) / 4)) << "the device pulls nothing";
    EXPECT_EQ(rate, out->sampleRate());
    std::vector<int16_t> s = last(4096);
    // Nothing plays at 1300 Hz, so it serves as the noise floor; comparing the two keeps the check
    // independent of volume.
    EXPECT_GT(tonePower(s, 1000, rate), 100 * tonePower(s, 1300, rate));

    // The background: the mixer pauses everything; the device goes on pulling silence.
    mixer.pauseBackgroundMusic();
    mixer.pauseAllEffects();
    EXPECT_EQ(mixer.playEffect("tone.ogg"), 0u);
    const size_t at = heardFrames();
    // Audio mixed before the pause may still arrive, so the wait is longer than the part checked.
    // At 44100 Hz with 1024-frame buffers it is 11025 + 2048 frames, of which only the last 5512
    // must be zero.
    ASSERT_TRUE(waitFor(at + size_t(rate) / 4 + size_t(out->bufferFrames()) * 2));
    s = last(size_t(rate) / 8);
    for (int16_t v : s) ASSERT_EQ(v, 0) << "sound in the background";
    mixer.resumeBackgroundMusic();
    mixer.resumeAllEffects();
    const size_t back = heardFrames();
    ASSERT_TRUE(waitFor(back + size_t(rate) / 4 + size_t(out->bufferFrames()) * 2));
    s = last(4096);
    EXPECT_GT(tonePower(s, 1000, rate), 100 * tonePower(s, 1300, rate)) << "no music after the return";

    // Closed before the lock is taken: an observer call still running needs the mutex to finish.
    out.reset();
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    engine::FileUtils::getInstance()->setSearchPaths(saved);
}

}  // namespace
