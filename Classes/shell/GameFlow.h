#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

// Scene changes that arrive from outside a scene (the host's bridge messages)
// or that cross subsystems (overlays and popups leaving for the main menu or
// opening a new play). The owners of those scenes install the real actions;
// until then a placeholder runs and logs.
namespace game_flow {

using Action = std::function<void()>;
using SceneFactory = std::function<engine::RefPtr<engine::Scene>()>;

// "Start a race play": switch the play state to network play and replace the
// running scene with a new play scene. nullptr restores the placeholder.
void setStartRacePlay(Action action);
// Runs the installed action now (engine thread).
void startRacePlay();
// Runs it once at the start of the next frame, through the engine thread queue.
// Scheduled once: a call while a start is still queued adds nothing (logged).
void scheduleStartRacePlay();

// "Replace the running scene with the main menu". Without an installed action
// the running scene is replaced with a new scene of the start-scene factory
// (the scene the runner started from), or nothing changes when there is none.
void setGoToMainMenu(Action action);
void goToMainMenu();

// The scene the runner started from, built again by goToMainMenu's placeholder.
void setStartScene(SceneFactory factory);

// "Replace the running scene with a new play scene" built from the play state
// as it stands. Without an installed action only a log line is written.
void setOpenPlayScene(Action action);
void openPlayScene();

// The time-attack draw shared by every path that starts a new time-attack
// play: seeds the 48-bit generator with the current time in seconds, sets the
// level to 501 + (draw mod 500), and draws again for the start side (odd: the
// start gate, even: the finish gate).
void drawTimeAttackLevel();

// Puts every hook back to its placeholder (tests).
void resetHooks();

}  // namespace game_flow
