#pragma once

#include <functional>
#include <string>

// Music tracks; each is played looped.
struct BGM_LIST {
    enum data {
        TITLE = 0,
        BGM = 1,
        SINGLE_STAGE = 2,
        DARK_BGM = 3,
        DARK_STAGE_BGM = 4,
    };
};

// One-shot sound effects.
struct SOUND_LIST {
    enum data {
        CURSOR_MOVE = 0,
        INGAME_TIME_ALARM = 1,
        STAGE_STAR = 2,
        USED_ITEM = 3,
        HINT_ITEM_OUT = 4,
        WARNING_POPUP = 5,
        INTRO_MULTI = 6,
        WIN_AND_CLEAR = 7,
        BUTTON = 8,
        HINT_CHECK = 9,
        DARK_LIGHT_ITEM = 10,
        DARK_FRESH_ITEM = 11,
    };
};

// Turns symbolic music and effect values into files under "sound/ogg/" and
// plays them on the engine's audio player, obeying the player's sound switch.
// With sound off nothing plays, but the requested music is still remembered so
// that the scene's music can be started again when sound comes back on.
class SoundManager {
public:
    // Answers whether sound is on. Without one installed, the player record's
    // switch decides (PlayerInfo::isSound()); tests install their own.
    using SoundSwitch = std::function<bool()>;

    static SoundManager* Instance();

    // Stops the music that is playing (always, also for the same track),
    // remembers `music`, and when sound is on starts its file looped.
    void playBgm(int music);
    // Plays the effect's file once when sound is on; effects may overlap.
    void playSound(int effect);
    // Stops the music and every effect.
    void stopAllSound();
    // The music last requested by playBgm.
    int getBgmType() const { return bgmType_; }

    void setSoundSwitch(SoundSwitch soundSwitch);
    bool isSoundOn() const;

    // "sound/ogg/<stem>.ogg"; "" for a value outside the table.
    static std::string bgmPath(int music);
    static std::string soundPath(int effect);
    // The file stem of the table, or "" outside it.
    static const char* bgmStem(int music);
    static const char* soundStem(int effect);

private:
    SoundManager() = default;

    int bgmType_ = BGM_LIST::TITLE;
    SoundSwitch soundSwitch_;
};
