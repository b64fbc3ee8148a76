#pragma once

#include <vector>

#include "maze/Direction.h"
#include "maze/MazeCell.h"

class MazeModel;

namespace maze {

// The seven drags the level-1 tutorial allows, one per step (steps 0 to 6): the
// maze of level 1 must take the marker from the start gate to the finish gate
// with exactly these corridor runs.
constexpr int kTutorialStepCount = 7;
constexpr int kTutorialDirections[kTutorialStepCount] = {DIR_DOWN, DIR_DOWN,  DIR_DOWN, DIR_RIGHT,
                                                         DIR_DOWN, DIR_RIGHT, DIR_UP};
// Most cells one tutorial run may cross: at 0.1 s a cell it ends within a second.
constexpr int kTutorialLongestRun = 10;

// The corridor runs the tutorial's drags make from the start gate, one per step
// (the cells each run enters, in order), as far as they go: the list stops
// after a refused drag (an empty run) or a run onto the finish gate. Empty
// when the start gate is missing. Uses the model's run arrays.
std::vector<std::vector<MazeCell>> tutorialRuns(MazeModel& model);

// True when the tutorial's runs lead along the route to the finish: every run
// goes on along the route from where the previous one ended (so none enters a
// cell already visited or leaves the route), crosses at most
// kTutorialLongestRun cells, and only the seventh ends on the finish gate.
// Searches the route (searchRoot) first.
bool followsTutorialWalk(MazeModel& model);

// Carves, into a grid that initMaze() has just closed, a perfect maze that
// carries the tutorial's runs: a random route of seven runs in the tutorial's
// directions (bending right or on in their own direction, never left or back,
// each ending on a junction), then the rest of the grid grown from the ends of
// the runs with the generator's random walk. Draws from engine::random48(). False, with the
// grid left as it is, when no such route fits the geometry in a few thousand
// draws; the maze may still leave cells untouched or fail the walk's check, so
// callers check it (followsTutorialWalk).
[[nodiscard]] bool makeTutorialMaze(MazeModel& model);

}  // namespace maze
