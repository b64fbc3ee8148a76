// The mixer and its device-less outputs, on Ogg Vorbis fixtures encoded by the
// tests, checked on the samples it mixes.
#include "engine/platform/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AudioOutput.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "tests/platform/OggFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TonePower.h"

using engine::Mixer;
using testing_support::TempDir;

namespace {

// Default output rate in frames per second. A frame is one left and one right sample, so one
// second is 44100 frames but 88200 values in a rendered vector.
constexpr int kRate = 44100;

using testing_support::tonePower;

// Peak over both channels. The range is in frames, half open, and a negative end means the end of
// the buffer: from 1000 to 2000 looks at samples 2000 to 3999. Samples are widened to int before
// abs, so -32768 gives 32768 instead of overflowing.
int largestSample(const std::vector<int16_t>& s, long from = 0, long to = -1) {
    if (to < 0) to = long(s.size() / 2);
    int m = 0;
    for (long i = 2 * from; i < 2 * to; ++i) m = std::max(m, std::abs(int(s[size_t(i)])));
    return m;
}

// Gives each test a temporary folder of freshly encoded sounds as the sole search path, so names
// passed to the mixer resolve there and nowhere else.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FileUtils is one instance shared by the whole process, so its paths are kept here and
        // put back in TearDown. Otherwise later tests would search a deleted folder.
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
        // Arguments of tone are frequency, amplitude, length in seconds and rate. The mono files
        // are at 22050 Hz, so rendering at 44100 or 48000 has to convert the rate as well.
        put("a440.ogg", ogg_fixture::tone(440, 0.2, 1.0, 22050), 1, 22050);
        put("b1000.ogg", ogg_fixture::tone(1000, 0.2, 1.0, 22050), 1, 22050);
        // Two channels with a different tone on each: 500 Hz left, 1500 Hz right. A swapped or
        // merged channel shows up as the wrong tone on a side.
        put("stereo.ogg", ogg_fixture::tone(500, 0.3, 2.0, 44100, 2, 1500), 2, 44100);
        put("short.ogg", ogg_fixture::tone(700, 0.3, 0.1, 22050), 1, 22050);
    }
    // A test may leave a sink that refers to its own local vector. It is removed here, before
    // another test can log into a vector that is gone.
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
    }
    // The assertion returns from this helper only, not from its caller. It marks the test as
    // failed, but the lines after the call still run.
    void put(const std::string& name, const std::vector<float>& frames, int channels, int rate) {
        ASSERT_TRUE(engine::writeFileAtomic(dir_.file(name), ogg_fixture::encode(frames, channels, rate)));
    }
    void putBytes(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(engine::writeFileAtomic(dir_.file(name), bytes));
    }
    std::string bytes(const std::string& name) {
        std::vector<uint8_t> d;
        (void)engine::readWholeFile(dir_.file(name), d);
        return std::string(d.begin(), d.end());
    }
    // Pulls the given number of frames through the mixer and returns them interleaved. Mixer state
    // carries over between calls, so successive renders of one mixer form a continuous signal.
    static std::vector<int16_t> render(Mixer& m, long frames, int rate = kRate) {
        std::vector<int16_t> out(size_t(frames) * 2);
        // In buffers of an odd size, as devices pull.
        for (long at = 0; at < frames;) {
            // The last buffer takes what is left: 1000 frames are pulled as 333, 333, 333 and 1.
            // Buffer ends therefore fall at odd places in the sounds and fades.
            const int n = int(std::min<long>(frames - at, 333));
            m.render(out.data() + 2 * at, n, rate);
            at += n;
        }
        return out;
    }

    TempDir dir_;
    std::vector<std::string> saved_;
};

TEST_F(MixerTest, TonesComeOutAtTheOutputRateOnBothChannels) {
    // For the 22050 Hz effect these rates are a plain copy, a doubling and a ratio that is not
    // whole. For the 44100 Hz stereo file the first one is a halving.
    for (int rate : {22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        Mixer m;
        EXPECT_NE(m.playEffect("b1000.ogg"), 0u);
        std::vector<int16_t> s = render(m, rate / 2, rate);
        // Measuring starts 1/20 s in, to keep the beginning of the sound out of the result. At
        // 44100 Hz that is frames 2205 to 22050.
        const long from = rate / 20, to = rate / 2;
        EXPECT_GT(tonePower(s, from, to, 1000, rate), 100 * tonePower(s, from, to, 1250, rate));
        EXPECT_GT(tonePower(s, from, to, 1000, rate), 100 * tonePower(s, from, to, 800, rate));
        for (long i = 0; i < to; ++i)
            ASSERT_EQ(s[size_t(2 * i)], s[size_t(2 * i + 1)]) << "mono on both sides";

        // A stereo file keeps its sides apart.
        Mixer st;
        // The last argument of tonePower picks the side. Each side must be dominated by its own
        // tone and must hardly contain the other's.
        st.playBackgroundMusic("stereo.ogg", true);
        s = render(st, rate / 2, rate);
        EXPECT_GT(tonePower(s, from, to, 500, rate, 0), 100 * tonePower(s, from, to, 1500, rate, 0));
        EXPECT_GT(tonePower(s, from, to, 1500, rate, 1), 100 * tonePower(s, from, to, 500, rate, 1));
    }
}

// Two mixers play one effect each and a third plays both. The third must equal the sum of the
// first two, sample by sample.
TEST_F(MixerTest, EffectsAtOnceAreAddedNotReplaced) {
    Mixer a, b, both;
    a.playEffect("a440.ogg");
    b.playEffect("b1000.ogg");
    both.playEffect("a440.ogg");
    both.playEffect("b1000.ogg");
    const long n = kRate / 2;
    std::vector<int16_t> sa = render(a, n), sb = render(b, n), s = render(both, n);
    // Guards against silence, for which the sum below would hold trivially. An amplitude of 0.2
    // peaks near 6553, so 4000 leaves room for encoding loss.
    ASSERT_GT(largestSample(sa), 4000);
    ASSERT_GT(largestSample(sb), 4000);
    // Each of the three renders is rounded to whole samples on its own, hence the tolerance of 2.
    // The two tones together peak near 0.4 of full scale, and this comparison needs the limiter to
    // leave that level unchanged.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(s[i], sa[i] + sb[i], 2) << "at " << i / 2;
}

TEST_F(MixerTest, LoudSoundsTogetherNeverReachFullScaleAndAllStayAudible) {
    // Four effects and the music, at 0.97 each, could add up to 4.85 times full scale. The
    // frequencies differ so that each sound can be found again in the mix.
    const double hz[] = {300, 650, 1100, 1700};
    for (double f : hz)
        put("loud" + std::to_string(int(f)) + ".ogg", ogg_fixture::tone(f, 0.97, 1.0, 22050), 1, 22050);
    put("loudmusic.ogg", ogg_fixture::tone(2500, 0.97, 1.0, 22050), 1, 22050);
    Mixer m;
    m.playBackgroundMusic("loudmusic.ogg", true);
    for (double f : hz) ASSERT_NE(m.playEffect("loud" + std::to_string(int(f)) + ".ogg"), 0u);
    std::vector<int16_t> s = render(m, kRate / 2);
    // Both bounds matter: staying below 32767 shows that nothing is clipped at the top, staying
    // above 30000 shows that the mix is not simply turned down.
    EXPECT_LT(largestSample(s), 32767);
    EXPECT_GT(largestSample(s), 30000) << "the limiter should bend, not halve";
    for (double f : hz) EXPECT_GT(tonePower(s, 2000, kRate / 2, f, kRate), 0.02) << f << " Hz is lost";
    EXPECT_GT(tonePower(s, 2000, kRate / 2, 2500, kRate), 0.02) << "the music is lost";
}

TEST_F(MixerTest, MusicLoopsOrEndsAndReportsWhetherItPlays) {
    Mixer m;
    m.playBackgroundMusic("short.ogg", false);
    // True as soon as the call returns, before a single frame has been pulled.
    EXPECT_TRUE(m.isBackgroundMusicPlaying());
    render(m, kRate / 5);  // 0.2 s: the 0.1 s file has ended
    // A further small pull after the file has run out, so that the end has been met by the mixer
    // before the state is asked for.
    render(m, 16);
    EXPECT_FALSE(m.isBackgroundMusicPlaying());

    m.playBackgroundMusic("short.ogg", true);
    std::vector<int16_t> s = render(m, kRate);
    EXPECT_TRUE(m.isBackgroundMusicPlaying());
    // The last 2000 frames of one second lie in about the tenth round of the 0.1 s file. Its peak
    // is near 9830, so 5000 tells sound from silence.
    EXPECT_GT(largestSample(s, kRate - 2000, kRate), 5000) << "the loop died after one round";
    m.pauseBackgroundMusic();
    EXPECT_FALSE(m.isBackgroundMusicPlaying());
    m.resumeBackgroundMusic();
    EXPECT_TRUE(m.isBackgroundMusicPlaying());
    // Asking again for the same music starts it again.
    m.playBackgroundMusic("short.ogg", true);
    EXPECT_TRUE(m.isBackgroundMusicPlaying());
    m.stopBackgroundMusic();
    EXPECT_FALSE(m.isBackgroundMusicPlaying());
    s = render(m, 2000);
    // The first 1000 frames after the stop may still hold the fade. From there on the output must
    // be exactly zero, not merely quiet.
    EXPECT_EQ(largestSample(s, 1000, 2000), 0);
}

TEST_F(MixerTest, PausedSoundsHoldTheirPlaceAndGoOnAfterResume) {
    // The 1 s effect sounds for its whole length, however long it is held.
    Mixer straight, held;
    straight.playEffect("a440.ogg");
    held.playEffect("a440.ogg");
    held.playBackgroundMusic("b1000.ogg", true);
    held.stopBackgroundMusic();
    // The uninterrupted effect serves as reference: one second of tone, then silence. The held
    // mixer is compared with it after the pause.
    std::vector<int16_t> ref = render(straight, kRate * 2);
    std::vector<int16_t> a = render(held, kRate / 4);
    held.pauseAllEffects();
    held.pauseBackgroundMusic();
    EXPECT_EQ(held.playEffect("b1000.ogg"), 0u) << "a one-shot asked for while paused is not kept";
    // Music asked for while the music is paused must stay silent too, which the check of the quiet
    // stretch covers together with the effect.
    held.playBackgroundMusic("b1000.ogg", true);  // waits at its start
    std::vector<int16_t> quiet = render(held, kRate / 2);
    EXPECT_EQ(largestSample(quiet, 400, kRate / 2), 0) << "paused, yet sounding";
    held.resumeAllEffects();
    // Stopped before the next pull, so the waiting music does not mix into the samples compared
    // with the reference.
    held.stopBackgroundMusic();
    std::vector<int16_t> b = render(held, kRate * 2);
    // After the fades, the rest of the effect is the rest of the file.
    const long fade = long(Mixer::kRampSeconds * kRate) + 2;
    // The effect may move on by up to one fade while it is being paused, so the exact resume
    // position is searched for. With an offset of k frames, frame i after the resume must equal
    // frame 11025 + k + i of the reference.
    long best = -1;
    for (long k = 0; k <= fade && best < 0; ++k) {
        bool same = true;
        // Comparison starts after the fade-in, where the gain is back to full, and runs over 2000
        // frames of the left channel.
        for (long i = fade; i < fade + 2000 && same; ++i)
            same = std::abs(b[size_t(2 * i)] - ref[size_t(2 * (kRate / 4 + k + i))]) <= 2;
        if (same) best = k;
    }
    EXPECT_GE(best, 0) << "resume did not go on where the effect stopped";
    (void)a;
}

TEST_F(MixerTest, StopsAndVolumeChangesFadeWithoutAClick) {
    Mixer m;
    m.playBackgroundMusic("a440.ogg", true);
    m.playEffect("b1000.ogg");
    std::vector<int16_t> before = render(m, kRate / 4);
    // The largest jump between neighbouring left samples while both tones sound at full volume. A
    // click would be a jump larger than the tones make by themselves.
    int toneStep = 0;
    for (long i = 1000; i < kRate / 4; ++i)
        toneStep = std::max(toneStep, std::abs(before[size_t(2 * i)] - before[size_t(2 * i - 2)]));
    m.setEffectsVolume(0.25f);
    m.setBackgroundMusicVolume(0.0f);
    std::vector<int16_t> s = render(m, kRate / 4);
    // The step across the boundary between the two renders counts too: a volume applied at once
    // would jump exactly there.
    int step = std::abs(s[0] - before[before.size() - 2]);
    for (long i = 1; i < kRate / 4; ++i)
        step = std::max(step, std::abs(s[size_t(2 * i)] - s[size_t(2 * i - 2)]));
    EXPECT_LE(step, toneStep + 2);
    // With the music at zero only the effect remains: 0.25 * 0.2 * 32767 is about 1638. The window
    // opens an eighth of a second in, after the ramp.
    EXPECT_NEAR(largestSample(s, kRate / 8, kRate / 4), 0.25 * 0.2 * 32767, 300) << "effects at a quarter";
    m.stopAllEffects();
    s = render(m, kRate / 4);
    // The effect is only half through its one second here, so the silence comes from the stop and
    // not from the end of the file.
    EXPECT_EQ(largestSample(s, 400, kRate / 4), 0);
}

TEST_F(MixerTest, EffectsAreDecodedOnceAndAtMostMaxEffectsSound) {
    Mixer m;
    // Eight more than can sound together. Each call must still return an id that is not zero and
    // differs from the one before.
    const int many = Mixer::maxEffects() + 8;
    unsigned last = 0;
    for (int i = 0; i < many; ++i) {
        const unsigned id = m.playEffect("a440.ogg");
        ASSERT_NE(id, 0u);
        ASSERT_NE(id, last);
        last = id;
    }
    // Nothing has been rendered yet, so decoding belongs to the call and not to the pull. Repeated
    // requests for a name share one cache entry.
    EXPECT_EQ(m.cachedEffectCount(), 1u);
    render(m, 100);
    EXPECT_EQ(m.playingEffectCount(), Mixer::maxEffects());
    m.playEffect("short.ogg");
    EXPECT_EQ(m.cachedEffectCount(), 2u);
    // Two seconds outlast the one second effects, so finished effects must have given up their
    // places.
    render(m, kRate * 2);
    EXPECT_EQ(m.playingEffectCount(), 0);
}

TEST_F(MixerTest, MissingOrDamagedFilesLogOneLineAndPlayNothing) {
    const std::string good = bytes("a440.ogg");
    std::string corrupt = good;
    // XOR with a nonzero value changes each of these 64 bytes for certain. The beginning of the
    // file stays intact, so it opens and fails later.
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5a);
    putBytes("empty.ogg", "");
    putBytes("garbage.ogg", std::string(3000, 'x'));
    putBytes("headers.ogg", good.substr(0, good.size() / 8));
    putBytes("middle.ogg", corrupt);
    // The length is given because the literal contains zero bytes, at which the string would
    // otherwise end.
    putBytes("riff.ogg", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    struct Case {
        const char* name;
        bool musicStarts;  // the headers are fine: the damage shows only while it plays
    } cases[] = {{"absent.ogg", false},  {"empty.ogg", false}, {"garbage.ogg", false},
                 {"headers.ogg", false}, {"middle.ogg", true}, {"riff.ogg", false}};
    // One mixer goes through the whole table, so a bad file that spoils its state would show in
    // the cases after it.
    Mixer m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        m.playBackgroundMusic("stereo.ogg", true);
        m.playBackgroundMusic(c.name, true);
        if (!c.musicStarts) {
            EXPECT_FALSE(m.isBackgroundMusicPlaying()) << "the earlier music must stop";
        }
        EXPECT_EQ(m.playEffect(c.name), 0u);
        // Asked twice on purpose: the second request must fail as well, without adding a line to
        // the log.
        EXPECT_EQ(m.playEffect(c.name), 0u);
        render(m, kRate);
        m.playBackgroundMusic(c.name, true);
        // A full second is rendered after each request for music, so damage halfway through the
        // file is reached during playback too.
        render(m, kRate);
        m.stopBackgroundMusic();
        EXPECT_EQ(lines.size(), 1u) << "one line per file, whatever is asked of it";
        for (const auto& l : lines) EXPECT_NE(l.find(c.name), std::string::npos) << l;
        // The mixer plays on.
        ASSERT_NE(m.playEffect("short.ogg"), 0u);
        EXPECT_GT(largestSample(render(m, kRate / 20)), 1000);
    }
    // Only short.ogg was decoded whole. Files that failed must not take up a place in the cache.
    EXPECT_EQ(m.cachedEffectCount(), 1u);
}

TEST_F(MixerTest, CallsWhileNoOutputPullsAreFoldedIntoTheStateTheyLeave) {
    // A phone whose stream could not be opened: the game goes on calling.
    Mixer m;
    // The loop makes 5000 effect requests, 50 music requests alternating between two files and 17
    // volume changes, with no render in between.
    for (int i = 0; i < 5000; ++i) {
        m.playEffect("short.ogg");
        if (i % 100 == 0) m.playBackgroundMusic(i % 200 == 0 ? "a440.ogg" : "b1000.ogg", true);
        if (i % 300 == 0) m.setEffectsVolume(0.5f);
    }
    m.playBackgroundMusic("stereo.ogg", true);  // the last word
    m.pauseAllEffects();
    m.resumeAllEffects();
    std::vector<int16_t> s = render(m, kRate / 2);
    EXPECT_LE(m.playingEffectCount(), Mixer::maxEffects());
    // Skips the first 0.1 s, the length of short.ogg, so the measurement falls on the music. The
    // 440 and 1000 Hz tones belong to the music requested earlier and must not be heard.
    const long from = kRate / 10, to = kRate / 2;
    EXPECT_GT(tonePower(s, from, to, 500, kRate, 0), 100 * tonePower(s, from, to, 440, kRate, 0))
        << "the music last asked for plays, alone";
    EXPECT_GT(tonePower(s, from, to, 500, kRate, 0), 100 * tonePower(s, from, to, 1000, kRate, 0));
    EXPECT_TRUE(m.isBackgroundMusicPlaying());
}

TEST_F(MixerTest, FrameClockMixesEachFramesSoundOnItsOwnThreadIntoTheCapture) {
    // Starts at full amplitude (a cosine), so its first sample shows where it starts.
    std::vector<float> click = ogg_fixture::tone(1000, 0.5, 0.2, 22050);
    for (size_t i = 0; i < click.size(); ++i)
        click[i] = float(0.5 * std::cos(2 * M_PI * 1000 * double(i) / 22050));
    put("click.ogg", click, 1, 22050);
    const std::string wav = dir_.file("capture.wav");
    Mixer m;
    std::thread::id puller;
    {
        // The inner scope destroys the output before the test looks at the thread id and the
        // capture file. The mixer is declared outside it because the output pulls from it.
        engine::NullAudioOutput out(m, kRate);
        out.setCapture(engine::WavWriter::create(wav, kRate));
        out.setObserver([&](const int16_t*, int, int rate) {
            puller = std::this_thread::get_id();
            EXPECT_EQ(rate, kRate);
        });
        for (int frame = 0; frame < 60; ++frame) {
            // Requested before the advance of the same frame, so the sound belongs in buffer
            // number 7, which starts at audio frame 7 * 735 = 5145.
            if (frame == 7) m.playEffect("click.ogg");
            out.advance(1.0 / 60);
            // The count is exact right after advance returns, so the call has to wait until the
            // other thread has pulled its buffer.
            EXPECT_EQ(out.framesPulled(), uint64_t(frame + 1) * 735) << "the frames of 1/60 s at 44100 Hz";
        }
    }
    EXPECT_NE(puller, std::this_thread::get_id());
    // A default id would mean that the observer never ran, which the check above would not notice.
    EXPECT_NE(puller, std::thread::id());
    const std::string d = bytes("capture.wav");
    // 44 bytes of WAV header, then 60 buffers of 735 frames, 44100 in all, at 4 bytes a frame.
    ASSERT_EQ(d.size(), 44u + 44100u * 4);
    // Left sample of a frame, put together from little-endian bytes. The casts to uint8_t keep a
    // negative low byte from spreading its sign over the high one.
    auto sample = [&](size_t frame) {
        return int16_t(uint8_t(d[44 + 4 * frame]) | uint8_t(d[45 + 4 * frame]) << 8);
    };
    for (size_t i = 0; i < 7 * 735; ++i) ASSERT_EQ(sample(i), 0) << i;
    // The cosine starts at 0.5 of full scale, about 16383. The margin down to 15000 allows for
    // encoding loss, but not for a late start or a fade-in.
    EXPECT_GT(sample(7 * 735), 15000) << "the effect starts at the first frame of the buffer after its frame";
}

TEST_F(MixerTest, EngineCallsWhileTheOutputPullsInRealTime) {
    Mixer m;
    // Declared after the mixer and therefore destroyed before it, so the pulling thread does not
    // outlive what it pulls from.
    engine::NullAudioOutput out(m, 48000, engine::NullAudioOutput::Clock::RealTime, 64);
    // The fixed seed repeats the order of the calls. How many are made still depends on the clock.
    std::mt19937 rng(5);
    const char* files[] = {"a440.ogg", "b1000.ogg", "short.ogg", "stereo.ogg", "absent.ogg"};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
        const char* f = files[rng() % 5];
        switch (rng() % 8) {
            case 0:
                m.playBackgroundMusic(f, rng() % 2 == 0);
                break;
            case 1:
                m.stopBackgroundMusic();
                break;
            case 2:
                m.pauseAllEffects();
                m.pauseBackgroundMusic();
                break;
            case 3:
                m.resumeAllEffects();
                m.resumeBackgroundMusic();
                break;
            case 4:
                m.stopAllEffects();
                break;
            case 5:
                m.setEffectsVolume(float(rng() % 100) / 100);
                break;
            // Values 6 and 7 both land here, so a quarter of the draws start an effect. One of the
            // five names does not exist, which brings the failure path into the mix.
            default:
                m.playEffect(f);
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The output must go on pulling after the storm of calls: a tenth of a
    // second of sound more, however slowly a loaded machine lets its thread run.
    const auto target = out.framesPulled() + 48000u / 10;
    // Only an upper limit for a stalled output. The loop ends as soon as 4800 more frames, 0.1 s
    // at 48000 Hz, have been pulled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.framesPulled() < target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(out.framesPulled(), target) << "the output stopped pulling";
}

}  // namespace
