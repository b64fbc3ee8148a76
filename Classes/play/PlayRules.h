#pragma once

#include <cstdint>
#include <string>

#include "records/GameMode.h"

// The rules of one play as plain data and free functions: the stage clock and
// its star thresholds, the stage grade, the time-attack clock, the full-screen
// ad of every tenth stage and the outcome of the finish. GameScene holds one
// PlayState, asks these functions what happens and does the drawing, the
// sounds and the recording itself.
//
// Dark mode and the two-player race slot in here: their state is part of
// PlayState and their outcomes are kinds of FinishOutcome. The dark-mode rules
// (the darkness's fades, the move budget's warning and end, which torch lights
// show, where a torch may drop, the points and the perfect clear) are below;
// the race's (direction codes both ways, the ping check) are at the end.

// What a play is and where its clocks stand.
struct PlayState {
    int32_t mode = GameMode::STAGE;  // GameMode::Type
    bool race = false;               // a two-player race (mode STAGE or DARK)
    int32_t level = 1;               // maze level number
    int32_t darkStage = 1;           // dark-mode stage number (dark mode only)

    // Stage clock and grading, from the level table.
    int32_t timeLimit = 0;
    float threeStarRatio = 0;
    float twoStarRatio = 0;
    int32_t elapsedSeconds = 0;  // whole seconds of the stage clock

    float timeAttackTime = 0;  // seconds of the open time-attack clock

    bool fullAdShown = false;  // the full-screen ad of this finish has been asked for

    // Dark-mode state; the move budget (minimumMoves, moveLimit) is the maze
    // model's.
    int32_t moveCount = 0;
    int32_t torchesUsed = 0;
    bool flashAvailable = true;
    // The darkness: its opacity from 0 (lit) to 1 (dark) and its fades.
    float darkAlpha = 0;
    bool darkFadeIn = false;
    bool darkFadeOut = false;
};

namespace play_rules {

// Fraction of the time limit at which the alarm sounds.
constexpr float kAlarmRatio = 0.88f;
// Every stage (and dark stage) whose number is a multiple of this shows the
// full-screen ad before the result.
constexpr int kFullAdInterval = 10;
// Seconds between the ad request and the result overlay.
constexpr float kFullAdDelay = 0.4f;

// A new play of `mode` on `level` with the clock values of the level's table row.
PlayState newPlay(int mode, bool race, int level, int darkStage);

// The product of a time limit and a ratio, in the precision of the ratio (float):
// 0.3f x 120 is 36 and 0.48f x 150 is 72, where double arithmetic would give
// 36.0000014 and 71.9999984 and move the threshold by a second.
float limitFraction(int timeLimit, float ratio);
// The second at which a ratio's threshold falls: the whole part of limitFraction.
int thresholdSecond(int timeLimit, float ratio);

// Stage grade of a clear after `elapsedSeconds`: 2 (three stars) below
// threeStarRatio x timeLimit, else 1 (two stars) below twoStarRatio x timeLimit,
// else 0; real-number comparisons with the products of limitFraction.
int stageGrade(int elapsedSeconds, int timeLimit, float threeStarRatio, float twoStarRatio);
int stageGrade(const PlayState& state);

// What one tick of the stage clock brings on the new second.
struct StageClockTick {
    bool alarm = false;           // the alarm sounds, the clock icon pulses
    bool threeStarsLost = false;  // the three-star marker dims
    bool twoStarsLost = false;    // the two-star marker dims
    bool timeOver = false;        // the one-star marker dims, the stage is lost
};
// Advances the stage clock by one second.
StageClockTick tickStageClock(PlayState& state);

// The time-attack clock split for its display.
struct ClockReading {
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};
ClockReading readClock(float seconds);
// "%02d:%02d" of the minutes and seconds; ".%02d" of the hundredths.
std::string clockWhole(const ClockReading& reading);
std::string clockFraction(const ClockReading& reading);
// Advances the time-attack clock by a frame.
void tickTimeAttack(PlayState& state, float dt);

// How the result overlay follows a finish, asked each frame until it is shown.
enum class ResultOverlay {
    ShowNow,      // add the overlay in this frame
    ShowAfterAd,  // ask for the full-screen ad and add the overlay kFullAdDelay later
    Scheduled,    // the ad has been asked for; the scheduled call adds the overlay
};
// Race and time attack show it at once; stage and dark mode show it at once
// unless the stage (dark stage) number is a multiple of kFullAdInterval, whose
// ad goes out once per play (see fullAdShown).
ResultOverlay resultOverlay(const PlayState& state);

// ---------------------------------------------------------------- dark mode

// Seconds from the building of a dark play to the start of the darkness's fade-in.
constexpr float kDarkStartDelay = 1.2f;
// The fade-in takes this long from lit to dark, the fade-out from dark to lit.
constexpr float kDarkFadeInSeconds = 4.0f;
constexpr float kDarkFadeOutSeconds = 3.0f;
// The flash: the white screen shows this long, then the darkness is gone and
// comes back (fades in again) kFlashDarkAgain seconds after the flash.
constexpr float kFlashWhiteSeconds = 0.1f;
constexpr float kFlashDarkAgain = 6.0f;
// Soft-light scales of "mask.png" at each light.
constexpr float kMarkerLightScale = 4.2f;
constexpr float kGateLightScale = 1.7f;
constexpr float kTorchLightScale = 3.1f;
constexpr int kTorchCount = 3;
// Moves left when the counter starts to blink.
constexpr int kWarningMovesLeft = 3;
// Dark stages whose play shows the item guides.
constexpr int kLastGuidedDarkStage = 3;
// Points of a dark clear.
constexpr int kFlashBonus = 100;
constexpr int kTorchBonusAll = 90;   // no torch used
constexpr int kTorchBonusStep = 30;  // less per torch used

// One frame of the darkness's fades: a fade-out (dt / 3 a second, down to 0,
// where it ends) goes before a fade-in (dt / 4, up to 1, where it ends).
void stepDarkness(PlayState& state, float dt);
// The flash: the darkness's fade-in stops (the scheduled fade-out and the
// later fade-in take over), the flash is spent.
void useFlash(PlayState& state);
// The fade-out after the flash: the maze is lit at once.
void startDarkFadeOut(PlayState& state);
void startDarkFadeIn(PlayState& state);

// "%d/%d" of the moves made and allowed.
std::string moveCounterText(int moveCount, int moveLimit);
// Counts one move (a run of at least one cell); true when it leaves exactly
// kWarningMovesLeft moves, the moment the warning starts.
bool countMove(PlayState& state, int moveLimit);
// The moves are used up (checked after the goal test of a run).
bool movesUsedUp(const PlayState& state, int moveLimit);

// Whether the light of torch i (0-2) is drawn: once placed, and also the next
// one to be placed, whose light waits at the top right corner of the screen.
bool torchLightShown(const PlayState& state, int torch, bool placed);
// A torch can still be dragged from the row (the cursor shows).
bool torchAvailable(const PlayState& state);
// A torch dropped now is placed: one is left and the drop is not on the top
// display area.
bool torchDropPlaced(const PlayState& state, bool onTopArea);
// Places the next torch; false (nothing changes) when none is left.
bool placeTorch(PlayState& state);
// Dark stages 1 to 3 show the item guides.
bool darkStageHasGuides(int darkStage);

// What the finish of a play records.
struct FinishOutcome {
    enum class Kind {
        Race,        // tell the host (15); the outcome of a race comes from it
        DarkMode,    // points and perfect clear of a won dark play (see below)
        TimeAttack,  // offer the time as a best time, stop the clock
        Stage,       // clear level, grade, clear time; stop the clock and the bar
    };
    Kind kind = Kind::Stage;
    bool won = false;

    // Stage mode.
    int32_t clearedLevel = 0;  // level to record as cleared, 0 when none
    int32_t clearGrade = -1;   // grade when won, -1 when lost
    int32_t clearTime = 0;     // elapsed seconds

    // Time attack.
    float timeAttackTime = 0;

    // Dark mode, filled by the dark-mode rule of a won play: the torches used,
    // the move count as recorded, a perfect clear and the points, and the dark
    // stage to record as cleared (0 when none). A lost dark play records nothing.
    int32_t torchesUsed = 0;
    int32_t moveCount = 0;
    bool perfect = false;
    int32_t points = 0;
    int32_t clearedDarkStage = 0;
};
// The outcome of ending `state` as won or lost. The dark-mode budget comes
// from the maze model (`minimumMoves`, `moveLimit`).
FinishOutcome finishOutcome(const PlayState& state, bool won, int minimumMoves, int moveLimit);

// --- the two-player race ---------------------------------------------------

// The direction code sent for the own marker's rotation in clockwise degrees:
// 270 or -90 is 2 (left), 90 or -270 is 4 (right), 180 or -180 is 3 (down),
// every other rotation 1 (up).
int directionForRotation(float degrees);
// The rotation of the opponent's marker for a reported direction code, or
// false for a code outside 1-4 (the marker keeps its rotation).
bool rotationForDirection(int direction, float& degrees);

// Seconds of ping silence the opponent is allowed: the check that finds the
// count above this drops the opponent and wins the race.
constexpr int kPingSilenceLimit = 30;
// Seconds between two ping checks.
constexpr float kPingInterval = 1.0f;

// What one ping check does, from the play state's ping bookkeeping.
struct PingCheck {
    bool sendProbe = false;     // send the next probe (78) and clear the answer flag
    bool countSilence = false;  // one more second without an answer
    bool opponentGone = false;  // the silence is over the limit: the opponent left
};
// `playing`: a play is running; `answered`: the last probe was answered;
// `latency`: seconds of silence counted so far.
PingCheck checkPing(bool playing, bool answered, int latency);

}  // namespace play_rules
