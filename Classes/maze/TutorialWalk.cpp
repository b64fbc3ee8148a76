#include "maze/TutorialWalk.h"

#include "maze/MazeModel.h"

namespace maze {

bool followsTutorialWalk(MazeModel& model) {
    const MazePoint start = model.findStart();
    Character me;
    me.column = static_cast<int>(start.column);
    me.row = static_cast<int>(start.row);
    const MazeCube* startCube = model.cell(me.column, me.row);
    if (startCube == nullptr || !startCube->isStart) return false;

    for (int step = 0; step < kTutorialStepCount; ++step) {
        int direction = kTutorialDirections[step];
        model.findNextJunction(me, direction);
        if (model.runLength == 0) return false;
        me.column = model.runColumn[model.runLength - 1];
        me.row = model.runRow[model.runLength - 1];
        const bool atFinish = model.cell(me.column, me.row)->isFinish;
        if (atFinish != (step == kTutorialStepCount - 1)) return false;
    }
    return true;
}

}  // namespace maze
