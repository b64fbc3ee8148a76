/*
 * Plays short generated WAV files and an Ogg file through the SDL player on the dummy driver, and
 * checks what the player reports, since nothing is listened to. The fixture writes two sine tones
 * and a damaged file into a temporary folder, points the shared search paths there and opens a new
 * player for each test. The tests then follow music through its states, push effects past the
 * initial channels, and count cached effects and log lines. A test is skipped when no device
 * opens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/sdl/SdlAudioPlayer.h"
#include "tests/support/TempDir.h"

using engine::SdlAudioPlayer;
using testing_support::TempDir;

namespace {

// Low byte first, as WAV requires, whatever the host's byte order: 0x1234 is written as 34 12.
void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM WAV file with a sine tone.
std::string sineWav(double seconds, int rate = 22050) {
    const uint32_t samples = uint32_t(seconds * rate);
    std::string s = "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 36 for the rest of the headers plus
    // two per sample. Two seconds at 22050 Hz are 44100 samples, giving 88236.
    put32(s, 36 + samples * 2);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, uint32_t(rate));
    put32(s, uint32_t(rate) * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, samples * 2);
    // Each sample goes through int16_t first, because converting a negative double straight to an
    // unsigned type is undefined.
    for (uint32_t i = 0; i < samples; ++i)
        put16(s, uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate))));
    return s;
}

class SdlAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        ASSERT_TRUE(engine::makeDirectories(dir_.file("sound/wav")));
        ASSERT_TRUE(engine::writeFileAtomic(dir_.file("sound/wav/long.wav"), sineWav(2.0)));
        ASSERT_TRUE(engine::writeFileAtomic(dir_.file("sound/wav/short.wav"), sineWav(0.2)));
        // The explicit length of 16 keeps the zero bytes; without it the string would end after
        // five characters. No format or data chunk follows the WAVE mark.
        ASSERT_TRUE(engine::writeFileAtomic(dir_.file("sound/wav/broken.wav"),
                                            std::string("RIFF\x10\0\0\0WAVEjunk", 16)));
        engine::FileUtils::getInstance()->setSearchPaths({dir_.path(), PLATFORM_TEST_DATA_DIR});
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        player_ = SdlAudioPlayer::open();
        if (!player_) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
    }
    void TearDown() override {
        // Also runs after a skipped SetUp, when the player is null and the reset does nothing.
        player_.reset();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    TempDir dir_;
    std::vector<std::string> savedPaths_;
    std::unique_ptr<SdlAudioPlayer> player_;
};

TEST_F(SdlAudioPlayerTest, LoopedMusicPausesResumesAndStops) {
    player_->playBackgroundMusic("sound/wav/long.wav", true);
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    player_->pauseBackgroundMusic();
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
    player_->resumeBackgroundMusic();
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    // Asking again for the same music starts it again from the cached file.
    player_->playBackgroundMusic("sound/wav/long.wav", true);
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    player_->stopBackgroundMusic();
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioPlayerTest, OggMusicAndEffectsDecode) {
    player_->playBackgroundMusic("beep.ogg", true);
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    EXPECT_NE(player_->playEffect("beep.ogg"), 0u);
    EXPECT_EQ(player_->cachedEffectCount(), 1u);
}

TEST_F(SdlAudioPlayerTest, OverlappingEffectsGetChannelsAndShareOneDecodedChunk) {
    // Eight more than the initial channels, so the player has to add some. The two-second file
    // keeps the early effects sounding while the later ones start.
    const int kEffects = SdlAudioPlayer::initialChannels() + 8;
    std::vector<unsigned> ids;
    for (int i = 0; i < kEffects; ++i) ids.push_back(player_->playEffect("sound/wav/long.wav"));
    for (int i = 0; i < kEffects; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(ids[i], 0u);
        if (i > 0) {
            EXPECT_NE(ids[i], ids[i - 1]);
        }
    }
    EXPECT_GE(player_->channelCount(), kEffects);
    EXPECT_LE(player_->channelCount(), SdlAudioPlayer::maxChannels());
    EXPECT_EQ(player_->cachedEffectCount(), 1u);

    player_->playBackgroundMusic("sound/wav/long.wav", true);
    player_->pauseAllEffects();
    player_->pauseBackgroundMusic();
    player_->resumeAllEffects();
    player_->resumeBackgroundMusic();
    EXPECT_TRUE(player_->isBackgroundMusicPlaying());
    player_->stopAllEffects();
    EXPECT_NE(player_->playEffect("sound/wav/short.wav"), 0u);
    // Stopping the effects does not empty the cache: the long chunk is still counted beside the
    // short one.
    EXPECT_EQ(player_->cachedEffectCount(), 2u);
}

TEST_F(SdlAudioPlayerTest, MissingOrBrokenFilesPlayNothingAndLog) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    struct Case {
        const char* name;
    } cases[] = {{"sound/wav/absent.wav"}, {"sound/wav/broken.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // Valid music plays first, so the check below proves that the failed request stopped it.
        player_->playBackgroundMusic("sound/wav/long.wav", true);
        player_->playBackgroundMusic(c.name, true);
        EXPECT_FALSE(player_->isBackgroundMusicPlaying()) << "the earlier music must stop";
        EXPECT_EQ(player_->playEffect(c.name), 0u);
        // Zero although long.wav has just played: music does not count as a cached effect, and a
        // failed load leaves no entry.
        EXPECT_EQ(player_->cachedEffectCount(), 0u);
        EXPECT_GE(lines.size(), 2u);
    }
    // The sink holds a reference to the local lines, so it must be removed before they go out of
    // scope.
    engine::setLogSink(nullptr);
}

}  // namespace
