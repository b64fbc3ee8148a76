#include "play/PlayRules.h"

#include <cmath>
#include <cstdio>

#include "maze/LevelTable.h"

namespace PlayRules {

PlayState newPlay(int mode, bool race, int level, int darkStage) {
    PlayState state;
    state.mode = mode;
    state.race = race;
    state.level = level;
    state.darkStage = darkStage;
    const LevelInfo& info = LevelTable::forLevel(level);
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

int thresholdSecond(int timeLimit, float ratio) {
    return int(std::floor(limitFraction(timeLimit, ratio)));
}

int stageGrade(int elapsedSeconds, int timeLimit, float threeStarRatio, float twoStarRatio) {
    // The clock's whole seconds are exact as floats; the comparison is strict,
    // so a clear on a whole-second threshold has lost the star.
    const float seconds = float(elapsedSeconds);
    if (seconds < limitFraction(timeLimit, threeStarRatio)) return 2;
    if (seconds < limitFraction(timeLimit, twoStarRatio)) return 1;
    return 0;
}

int stageGrade(const PlayState& state) {
    return stageGrade(state.elapsedSeconds, state.timeLimit, state.threeStarRatio, state.twoStarRatio);
}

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
    const int whole = int(std::floor(seconds));
    ClockReading reading;
    reading.minutes = whole / 60;
    reading.seconds = whole % 60;
    reading.hundredths = int(std::floor(std::fmod(seconds, 1.0f) * 100.0f));
    return reading;
}

std::string clockWhole(const ClockReading& reading) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", reading.minutes, reading.seconds);
    return text;
}

std::string clockFraction(const ClockReading& reading) {
    char text[32];
    std::snprintf(text, sizeof text, ".%02d", reading.hundredths);
    return text;
}

void tickTimeAttack(PlayState& state, float dt) {
    state.timeAttackTime += dt;
}

ResultOverlay resultOverlay(const PlayState& state) {
    if (state.race || state.mode == GameMode::TIME_ATTACK) return ResultOverlay::ShowNow;
    if (state.fullAdShown) return ResultOverlay::Scheduled;
    const int number = state.mode == GameMode::DARK ? state.darkStage : state.level;
    return number % kFullAdInterval != 0 ? ResultOverlay::ShowNow : ResultOverlay::ShowAfterAd;
}

FinishOutcome finishOutcome(const PlayState& state, bool won, int minimumMoves, int moveLimit) {
    FinishOutcome outcome;
    outcome.won = won;
    if (state.race) {
        outcome.kind = FinishOutcome::Race;
        return outcome;
    }
    switch (state.mode) {
        case GameMode::DARK:
            // Dark-mode hook: a won dark play gets its torches, moves, points,
            // perfect clear and cleared dark stage here, from the budget.
            outcome.kind = FinishOutcome::DarkMode;
            (void)minimumMoves;
            (void)moveLimit;
            break;
        case GameMode::TIME_ATTACK:
            outcome.kind = FinishOutcome::TimeAttack;
            outcome.timeAttackTime = state.timeAttackTime;
            break;
        default:
            outcome.kind = FinishOutcome::Stage;
            outcome.clearedLevel = won ? state.level : 0;
            outcome.clearGrade = won ? stageGrade(state) : -1;
            outcome.clearTime = state.elapsedSeconds;
            break;
    }
    return outcome;
}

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
            return false;
    }
}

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

}  // namespace PlayRules
