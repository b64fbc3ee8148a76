#pragma once

#include "records/GameMode.h"

// Opens a play directly, as the main menu would: writes the play state and
// replaces the running scene (or starts the director) with a new play scene.
//   stage mode:  the given level (clamped to 1..1000), start at the start gate;
//   time attack: a random level 501..1000 drawn as every time-attack draw is
//                (the level is ignored), then the start gate, as the menu sets it;
//   dark mode:   `level` is the dark stage (clamped to 1..600), which plays the
//                maze DARK_MODE_LEVEL[stage - 1] from the start gate.
// Returns false when the mode is not playable this way or the scene could not
// be built.
[[nodiscard]] bool openPlay(GameMode::Type mode, int level);

// Writes the play state for such a play without changing the scene; false for
// modes that do not open this way. GameScene::createScene() then builds it.
[[nodiscard]] bool preparePlay(GameMode::Type mode, int level);

// Replaces the running scene with a new play scene built from the play state
// (or starts the director with it). False when the scene could not be built.
[[nodiscard]] bool showNewPlayScene();

// Makes the overlays' and popups' "open a new play scene" (retry, next,
// restart) and the host's race start build a GameScene. Called once at launch.
void installPlaySceneFlow();
