#pragma once

#include "maze/Direction.h"

class MazeModel;

namespace maze {

// The seven drags the level-1 tutorial allows, one per step (steps 0 to 6): the
// maze of level 1 must take the marker from the start gate to the finish gate
// with exactly these corridor runs.
constexpr int kTutorialStepCount = 7;
constexpr int kTutorialDirections[kTutorialStepCount] = {DIR_DOWN, DIR_DOWN,  DIR_DOWN, DIR_RIGHT,
                                                         DIR_DOWN, DIR_RIGHT, DIR_UP};

// Plays the tutorial's runs from the start gate: true when each run is possible
// from where the previous one ended, none but the last ends on the finish gate,
// and the last one does. Uses the model's run arrays.
bool followsTutorialWalk(MazeModel& model);

}  // namespace maze
