/*
 * Holds the rules of a play as plain functions over PlayState, with no drawing or scene access. A
 * play begins with newPlay, the clock, darkness, move and torch functions then change the state as
 * events arrive, and finishOutcome turns the final state into a result. The functions report
 * through return values what has just happened, and the caller does the showing. The direction and
 * ping rules of the race need no PlayState and work on their arguments alone.
 */
#include "play/PlayRules.h"

#include <cmath>
#include <cstdio>

#include "maze/LevelTable.h"
#include "records/ShownTime.h"

namespace play_rules {

PlayState newPlay(int mode, bool race, int level, int darkStage) {
    PlayState state;
    state.mode = mode;
    state.race = race;
    state.level = level;
    state.darkStage = darkStage;
    // The limits come from the maze level, also in dark mode, where darkStage is a separate
    // number. They are copied into the state so that later rules need no table.
    const LevelInfo& info = level_table::forLevel(level);
    state.timeLimit = info.timeLimit;
    state.threeStarRatio = info.threeStarRatio;
    state.twoStarRatio = info.twoStarRatio;
    return state;
}

float limitFraction(int timeLimit, float ratio) {
    // Kept in float on purpose: widening the ratio to double carries its
    // binary error (0.3f is 0.30000001) into the product instead of rounding
    // it away, so whole-second thresholds come out a hair above or below.
    const float product = float(timeLimit) * ratio;
    return product;
}

// Rounded down because the clock counts whole seconds and tickStageClock tests for equality: a
// limit of 50 with a ratio of 0.25 gives 12.5, which becomes 12.
int thresholdSecond(int timeLimit, float ratio) {
    return int(std::floor(limitFraction(timeLimit, ratio)));
}

int stageGrade(int elapsedSeconds, int timeLimit, float threeStarRatio, float twoStarRatio) {
    // The clock's whole seconds are exact as floats; the comparison is strict,
    // so a clear on a whole-second threshold has lost the star.
    const float seconds = float(elapsedSeconds);
    // With a limit of 100 and ratios of 0.25 and 0.5, a clear at 24 seconds gives 2, at 25 gives 1
    // and at 50 gives 0.
    if (seconds < limitFraction(timeLimit, threeStarRatio)) return 2;
    if (seconds < limitFraction(timeLimit, twoStarRatio)) return 1;
    return 0;
}

int stageGrade(const PlayState& state) {
    return stageGrade(state.elapsedSeconds, state.timeLimit, state.threeStarRatio, state.twoStarRatio);
}

// Advances the clock by one second, so it must be called once per second. Each flag is an equality
// test and is therefore raised on a single tick: with a limit of 60, timeOver is set at 60 and no
// longer at 61. Several flags can be set on the same tick when their thresholds coincide.
StageClockTick tickStageClock(PlayState& state) {
    const int second = ++state.elapsedSeconds;
    StageClockTick tick;
    tick.alarm = second == thresholdSecond(state.timeLimit, kAlarmRatio);
    tick.threeStarsLost = second == thresholdSecond(state.timeLimit, state.threeStarRatio);
    tick.twoStarsLost = second == thresholdSecond(state.timeLimit, state.twoStarRatio);
    tick.timeOver = second == state.timeLimit;
    return tick;
}

ClockReading readClock(float seconds) {
    // Range-checked before it becomes digits (ShownTime).
    const ShownTime shown = ShownTime::of(seconds);
    ClockReading reading;
    reading.minutes = shown.minutes;
    reading.seconds = shown.seconds;
    reading.hundredths = shown.hundredths;
    return reading;
}

std::string clockWhole(const ClockReading& reading) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", reading.minutes, reading.seconds);
    return text;
}

// Brings its own leading dot, so it can follow clockWhole directly: 1 minute, 5 seconds and 7
// hundredths read 01:05 and .07.
std::string clockFraction(const ClockReading& reading) {
    char text[32];
    std::snprintf(text, sizeof text, ".%02d", reading.hundredths);
    return text;
}

void tickTimeAttack(PlayState& state, float dt) {
    state.timeAttackTime += dt;
}

// The order of the tests decides: a race or time attack never waits for an ad, and an ad already
// shown takes precedence over the interval. Otherwise the stage number counts, the dark stage in
// dark mode, and multiples of kFullAdInterval get the ad first.
ResultOverlay resultOverlay(const PlayState& state) {
    if (state.race || state.mode == GameMode::TIME_ATTACK) return ResultOverlay::ShowNow;
    if (state.fullAdShown) return ResultOverlay::Scheduled;
    const int number = state.mode == GameMode::DARK ? state.darkStage : state.level;
    return number % kFullAdInterval != 0 ? ResultOverlay::ShowNow : ResultOverlay::ShowAfterAd;
}

// Moves darkAlpha by the share of the fade that dt covers, stops it at 0 or 1 and clears the flag
// there. A fade-out goes first: if both flags are set, the fade-in waits until it has ended.
void stepDarkness(PlayState& state, float dt) {
    if (state.darkFadeOut) {
        state.darkAlpha -= dt / kDarkFadeOutSeconds;
        if (state.darkAlpha <= 0) {
            state.darkAlpha = 0;
            state.darkFadeOut = false;
        }
    } else if (state.darkFadeIn) {
        state.darkAlpha += dt / kDarkFadeInSeconds;
        if (state.darkAlpha > 1) {
            state.darkAlpha = 1;
            state.darkFadeIn = false;
        }
    }
}

// Also stops a running fade-in, leaving darkAlpha at the value it had reached. The spent flash
// later costs the flash bonus and the perfect result in finishOutcome.
void useFlash(PlayState& state) {
    state.flashAvailable = false;
    state.darkFadeIn = false;
}

void startDarkFadeOut(PlayState& state) {
    state.darkFadeOut = true;
    state.darkAlpha = 0;
}

void startDarkFadeIn(PlayState& state) {
    state.darkFadeIn = true;
}

std::string moveCounterText(int moveCount, int moveLimit) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", moveCount, moveLimit);
    return text;
}

bool countMove(PlayState& state, int moveLimit) {
    ++state.moveCount;
    // An equality test on a count that only rises, so with a fixed limit the warning comes once,
    // on the move that leaves exactly kWarningMovesLeft.
    return moveLimit - state.moveCount == kWarningMovesLeft;
}

bool movesUsedUp(const PlayState& state, int moveLimit) {
    return state.moveCount >= moveLimit;
}

bool torchLightShown(const PlayState& state, int torch, bool placed) {
    // Torches are numbered from 0, so the number used is also the index of the next one. After one
    // torch is placed, torch 0 stays lit as placed and torch 1 is lit as next.
    return placed || state.torchesUsed == torch;
}

bool torchAvailable(const PlayState& state) {
    return state.torchesUsed < kTorchCount;
}

// Only answers whether a drop would count; placeTorch does the counting.
bool torchDropPlaced(const PlayState& state, bool onTopArea) {
    return torchAvailable(state) && !onTopArea;
}

bool placeTorch(PlayState& state) {
    // Refusing here keeps torchesUsed from passing kTorchCount, which also bounds the deduction
    // from the torch bonus.
    if (!torchAvailable(state)) return false;
    ++state.torchesUsed;
    return true;
}

bool darkStageHasGuides(int darkStage) {
    return darkStage >= 1 && darkStage <= kLastGuidedDarkStage;
}

FinishOutcome finishOutcome(const PlayState& state, bool won, int minimumMoves, int moveLimit) {
    FinishOutcome outcome;
    outcome.won = won;
    // Tested before the mode, so a race gives a race outcome whatever mode the state carries.
    if (state.race) {
        outcome.kind = FinishOutcome::Kind::Race;
        return outcome;
    }
    switch (state.mode) {
        case GameMode::DARK: {
            outcome.kind = FinishOutcome::Kind::DarkMode;
            if (!won) break;  // a lost dark play records nothing
            outcome.torchesUsed = state.torchesUsed;
            // A play can not take fewer moves than the fewest that reach the
            // goal; a count below it is raised to it.
            outcome.moveCount = state.moveCount <= minimumMoves ? minimumMoves : state.moveCount;
            const int flashBonus = state.flashAvailable ? kFlashBonus : 0;
            const int torchBonus = kTorchBonusAll - kTorchBonusStep * state.torchesUsed;
            outcome.perfect =
                outcome.moveCount <= minimumMoves && state.torchesUsed == 0 && state.flashAvailable;
            // For example, 20 moves of a limit of 30 with the flash kept and two torches used give
            // 10 + kFlashBonus + kTorchBonusAll - 2 * kTorchBonusStep.
            outcome.points = (moveLimit - outcome.moveCount) + flashBonus + torchBonus;
            outcome.clearedDarkStage = state.darkStage;
            break;
        }
        case GameMode::TIME_ATTACK:
            outcome.kind = FinishOutcome::Kind::TimeAttack;
            outcome.timeAttackTime = state.timeAttackTime;
            break;
        default:
            outcome.kind = FinishOutcome::Kind::Stage;
            // A lost stage gives level 0 and grade -1, which keeps it apart from a slow clear,
            // whose grade is 0.
            outcome.clearedLevel = won ? state.level : 0;
            outcome.clearGrade = won ? stageGrade(state) : -1;
            outcome.clearTime = state.elapsedSeconds;
            break;
    }
    return outcome;
}

// Compares exact quarter turns in either sense, so -90 and 270 both give 2. Any other angle, such
// as 45 in the middle of a turn, gives 1 like an unturned marker.
int directionForRotation(float degrees) {
    if (degrees == 270.0f || degrees == -90.0f) return 2;
    if (degrees == 90.0f || degrees == -270.0f) return 4;
    if (degrees == 180.0f || degrees == -180.0f) return 3;
    return 1;
}

bool rotationForDirection(int direction, float& degrees) {
    switch (direction) {
        case 1:
            degrees = 0.0f;
            return true;
        case 2:
            degrees = 270.0f;
            return true;
        case 3:
            degrees = 180.0f;
            return true;
        case 4:
            degrees = 90.0f;
            return true;
        default:
            // An unknown code leaves degrees untouched, and receiveEnemyCoordinate then keeps the
            // marker's rotation.
            return false;
    }
}

// Decides one ping check without changing anything; the caller sends the probe and raises the
// silence count. A new probe goes out only after the last one was answered, and until then each
// check counts as silence.
PingCheck checkPing(bool playing, bool answered, int latency) {
    PingCheck check;
    if (!playing) return check;
    if (answered) {
        check.sendProbe = true;
        return check;
    }
    check.countSilence = true;
    check.opponentGone = latency >= kPingSilenceLimit;  // the count after this second is above it
    return check;
}

}  // namespace play_rules
