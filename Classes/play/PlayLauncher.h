#pragma once

#include "records/GameMode.h"

// Opens a play directly, as the main menu would: writes the play state and
// replaces the running scene (or starts the director) with a new play scene.
//   stage mode:  the given level (clamped to 1..1000), start at the start gate;
//   time attack: a random level 501..1000 drawn as every time-attack draw is
//                (the level is ignored), then the start gate, as the menu sets it.
// Returns false when the mode is not playable this way or the scene could not
// be built.
bool openPlay(GameMode::Type mode, int level);

// The time-attack draw: seeds the 48-bit generator with the current time in
// seconds, returns 501 + (lrand48() mod 500) and sets the start side from the
// next draw (odd: start gate, even: finish gate).
int drawTimeAttackLevel();
