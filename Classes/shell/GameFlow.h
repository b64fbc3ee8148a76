#pragma once

#include <functional>

// Scene changes that arrive from outside the scenes (the host's bridge
// messages). The menus install the real actions; until then a placeholder logs.
namespace GameFlow {

using Action = std::function<void()>;

// "Start a race play": switch the play state to network play and replace the
// running scene with a new play scene. nullptr restores the placeholder.
void setStartRacePlay(Action action);
// Runs the installed action now (engine thread).
void startRacePlay();
// Runs it once at the start of the next frame, through the engine thread queue.
void scheduleStartRacePlay();

}  // namespace GameFlow
