// The mixer with the game's own sound files.
//
//   MixMusicAndFourEffects/RATE  CPU per second of sound: the play music and
//       four effects sounding all the time (each started again as it ends),
//       mixed in 512-frame buffers at RATE.
//   RequestToFirstSample        wall time from playEffect() on the calling
//       (engine) thread to the output's thread mixing the buffer that holds
//       the effect's first sample, on the null output pulling 256-frame
//       buffers at 48000 Hz in real time (a device's 5.3 ms buffer).
//   RequestToFirstSampleFrameClock  the same on the frame clock of headless
//       runs: frames between the start of the frame's buffer and the first
//       sample (the counter), and the wall time of the frame's advance().
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/platform/AudioOutput.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Mixer.h"
#include "tests/support/TempDir.h"

namespace {

void useGameAssets() {
    engine::FileUtils::getInstance()->setSearchPaths({testing_support::assetsDir() + "/"});
    engine::setLogToStderr(false);
}

const char* const kEffects[] = {"sound/ogg/cursor_move.ogg", "sound/ogg/button.ogg",
                                "sound/ogg/used_item.ogg", "sound/ogg/win_and_clear.ogg"};

void MixMusicAndFourEffects(benchmark::State& state) {
    useGameAssets();
    const int rate = int(state.range(0));
    engine::Mixer mixer;
    mixer.playBackgroundMusic("sound/ogg/bgm.ogg", true);
    std::vector<int16_t> buffer(512 * 2);
    for (const char* e : kEffects) mixer.playEffect(e);
    for (auto _ : state) {
        for (int done = 0; done < rate; done += 512) {
            // Effects that ended start again, so that four always sound.
            if (mixer.playingEffectCount() < 4)
                for (int i = mixer.playingEffectCount(); i < 4; ++i) mixer.playEffect(kEffects[i]);
            mixer.render(buffer.data(), 512, rate);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetLabel("CPU per 1 s of sound");
}
BENCHMARK(MixMusicAndFourEffects)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

void RequestToFirstSample(benchmark::State& state) {
    useGameAssets();
    engine::Mixer mixer;
    engine::NullAudioOutput out(mixer, 48000, engine::NullAudioOutput::Clock::RealTime, 256);
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> waiting{false};
    std::atomic<int64_t> heardAt{0};
    out.setObserver([&](const int16_t* frames, int count, int) {
        if (!waiting.load(std::memory_order_acquire)) return;
        for (int i = 0; i < 2 * count; ++i)
            if (frames[i] != 0) {
                heardAt.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
                waiting.store(false, std::memory_order_release);
                return;
            }
    });
    mixer.playEffect("sound/ogg/button.ogg");  // decoded and kept before timing
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double worst = 0;
    for (auto _ : state) {
        mixer.stopAllEffects();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // silence again
        // A request at a random point of the output's buffer period.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 5333));
        waiting.store(true, std::memory_order_release);
        const auto asked = Clock::now();
        mixer.playEffect("sound/ogg/button.ogg");
        while (waiting.load(std::memory_order_acquire)) std::this_thread::yield();
        const double seconds =
            std::chrono::duration<double>(Clock::duration(heardAt.load()) - asked.time_since_epoch()).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(RequestToFirstSample)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void RequestToFirstSampleFrameClock(benchmark::State& state) {
    useGameAssets();
    engine::Mixer mixer;
    engine::NullAudioOutput out(mixer, 44100);
    std::atomic<int64_t> offset{-1};
    bool looking = false;
    out.setObserver([&](const int16_t* frames, int count, int) {
        if (!looking) return;
        for (int i = 0; i < count; ++i)
            if (frames[2 * i] != 0) {
                offset = i;
                return;
            }
    });
    mixer.playEffect("sound/ogg/button.ogg");
    for (int i = 0; i < 60; ++i) out.advance(1.0 / 60);
    int64_t worst = 0;
    for (auto _ : state) {
        mixer.stopAllEffects();
        for (int i = 0; i < 2; ++i) out.advance(1.0 / 60);
        looking = true;
        offset = -1;
        mixer.playEffect("sound/ogg/button.ogg");
        out.advance(1.0 / 60);  // the frame in which it was asked for
        looking = false;
        worst = std::max<int64_t>(worst, offset.load());
    }
    state.counters["worst_offset_frames"] = double(worst);
}
BENCHMARK(RequestToFirstSampleFrameClock)->Unit(benchmark::kMicrosecond);

}  // namespace
