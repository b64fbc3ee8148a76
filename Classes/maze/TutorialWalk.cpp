#include "maze/TutorialWalk.h"

#include <cstdlib>

#include "engine/platform/Random.h"
#include "maze/Direction.h"
#include "maze/MazeModel.h"

namespace maze {

std::vector<std::vector<MazeCell>> tutorialRuns(MazeModel& model) {
    std::vector<std::vector<MazeCell>> runs;
    const MazePoint start = model.findStart();
    Character me;
    me.column = static_cast<int>(start.column);
    me.row = static_cast<int>(start.row);
    const MazeCube* startCube = model.cell(me.column, me.row);
    if (startCube == nullptr || !startCube->isStart) return runs;

    for (int step = 0; step < kTutorialStepCount; ++step) {
        int direction = kTutorialDirections[step];
        model.findNextJunction(me, direction);
        std::vector<MazeCell> run;
        for (int i = 0; i < model.runLength; ++i)
            run.emplace_back(model.runColumn[i], model.runRow[i], model.runDirection[i]);
        runs.push_back(run);
        if (run.empty()) break;
        me.column = run.back().column;
        me.row = run.back().row;
        if (model.cell(me.column, me.row)->isFinish) break;
    }
    return runs;
}

bool followsTutorialWalk(MazeModel& model) {
    model.routeLength = 0;
    model.route.clear();
    model.searchRoot();
    if (model.routeLength <= 0) return false;
    const std::vector<std::vector<MazeCell>> runs = tutorialRuns(model);
    if (static_cast<int>(runs.size()) != kTutorialStepCount) return false;
    // The route from the bottom of the stack (the start gate) up.
    int along = 0;
    for (int step = 0; step < kTutorialStepCount; ++step) {
        const std::vector<MazeCell>& run = runs[static_cast<size_t>(step)];
        if (run.empty() || static_cast<int>(run.size()) > kTutorialLongestRun) return false;
        for (const MazeCell& cell : run) {
            ++along;
            if (along >= model.route.count()) return false;
            const MazeCell next = model.route.get(along);
            if (next.column != cell.column || next.row != cell.row) return false;
        }
        const bool atFinish = model.cell(run.back().column, run.back().row)->isFinish;
        if (atFinish != (step == kTutorialStepCount - 1)) return false;
    }
    return along == model.route.count() - 1;
}

namespace {

struct Spot {
    int column, row;
};

Spot stepFrom(Spot s, int direction) {
    return Spot{s.column + columnStep(direction), s.row + rowStep(direction)};
}

void openWall(MazeCube& cube, int direction) {
    switch (direction) {
        case DIR_UP:
            cube.wallUp = false;
            break;
        case DIR_DOWN:
            cube.wallDown = false;
            break;
        case DIR_LEFT:
            cube.wallLeft = false;
            break;
        case DIR_RIGHT:
            cube.wallRight = false;
            break;
        default:
            break;
    }
}

// Opens the walls between a cell and its neighbour in `direction`.
void carve(MazeModel& model, Spot from, int direction) {
    const Spot to = stepFrom(from, direction);
    openWall(*model.cell(from.column, from.row), direction);
    openWall(*model.cell(to.column, to.row), oppositeDirection(direction));
}

int randomBelow(int n) {
    return static_cast<int>(engine::random48().next() % n);
}

// Draws the route's cells: the start gate, then the cells of each run. The
// moves of a run are its drag's direction and right turns (a right run may
// also bend down); the last run, upwards, ends on the first cell of the last
// column it reaches. Empty when the draw ran into a wall or its own cells.
std::vector<Spot> drawRoute(const MazeModel& model, std::vector<int>& runEnds) {
    std::vector<bool> used(static_cast<size_t>(model.columns * model.rows), false);
    auto isFree = [&](Spot s) {
        return s.column >= 0 && s.column < model.columns && s.row >= 0 && s.row < model.rows &&
               !used[static_cast<size_t>(s.column * model.rows + s.row)];
    };
    std::vector<Spot> route;
    auto enter = [&](Spot s) {
        used[static_cast<size_t>(s.column * model.rows + s.row)] = true;
        route.push_back(s);
    };
    // The first run goes down: the start gate stands in the upper part.
    enter(Spot{0, model.rows / 2 + randomBelow(model.rows - model.rows / 2)});
    runEnds.clear();
    for (int step = 0; step < kTutorialStepCount; ++step) {
        const int drag = kTutorialDirections[step];
        const bool last = step == kTutorialStepCount - 1;
        const int length = last ? kTutorialLongestRun : 2 + randomBelow(5);
        int direction = drag;
        for (int i = 0; i < length; ++i) {
            if (i > 0) {
                // On in the same direction, or turn right (or down, on a right run).
                const int turn = drag == DIR_RIGHT ? DIR_DOWN : DIR_RIGHT;
                if (randomBelow(100) < 35) direction = direction == drag ? turn : drag;
            }
            const Spot next = stepFrom(route.back(), direction);
            if (!isFree(next)) return {};
            enter(next);
            if (last && next.column == model.columns - 1) {
                runEnds.push_back(static_cast<int>(route.size()) - 1);
                return route;
            }
        }
        if (last) return {};  // the last run did not reach the last column
        runEnds.push_back(static_cast<int>(route.size()) - 1);
    }
    return {};
}

int directionBetween(Spot a, Spot b) {
    for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
        const Spot s = stepFrom(a, d);
        if (s.column == b.column && s.row == b.row) return d;
    }
    return DIR_NONE;
}

// The generator's random walk from `from` into untouched cells, restarting
// from the cells it carved in the order it carved them.
void growFrom(MazeModel& model, Spot from) {
    std::vector<Spot> carved;
    size_t readIndex = 0;
    Spot here = from;
    for (;;) {
        const int way = model.getRandomPath(here.column, here.row);
        // Generator values: 1 up, 2 right, 3 down, 4 left, 0 stuck.
        static const int kDirectionOf[5] = {DIR_NONE, DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_LEFT};
        if (way >= 1 && way <= 4) {
            carve(model, here, kDirectionOf[way]);
            here = stepFrom(here, kDirectionOf[way]);
            carved.push_back(here);
            continue;
        }
        if (readIndex >= carved.size()) return;
        here = carved[readIndex++];
    }
}

}  // namespace

bool makeTutorialMaze(MazeModel& model) {
    constexpr int kRouteDraws = 5000;
    auto untouched = [&](Spot s) {
        const MazeCube* cube = model.cell(s.column, s.row);
        return cube != nullptr && cube->getWallCount() == 4;
    };
    std::vector<int> runEnds;
    std::vector<Spot> route;
    std::vector<std::pair<Spot, int>> sideWays;  // (run end, direction) of each end's first side way
    for (int draw = 0; draw < kRouteDraws && sideWays.empty(); ++draw) {
        route = drawRoute(model, runEnds);
        if (route.empty()) continue;
        // Each run end needs a side way into a cell off the route, or the run
        // would go on through it.
        std::vector<bool> onRoute(static_cast<size_t>(model.columns * model.rows), false);
        for (const Spot& s : route) onRoute[static_cast<size_t>(s.column * model.rows + s.row)] = true;
        for (int end : runEnds) {
            const Spot at = route[static_cast<size_t>(end)];
            std::vector<int> free;
            for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
                const Spot s = stepFrom(at, d);
                if (s.column >= 0 && s.column < model.columns && s.row >= 0 && s.row < model.rows &&
                    !onRoute[static_cast<size_t>(s.column * model.rows + s.row)])
                    free.push_back(d);
            }
            if (free.empty()) {
                sideWays.clear();
                break;
            }
            sideWays.emplace_back(at, free[static_cast<size_t>(randomBelow(static_cast<int>(free.size())))]);
        }
        if (runEnds.size() < 2) sideWays.clear();
    }
    if (sideWays.empty()) return false;

    for (size_t i = 0; i + 1 < route.size(); ++i)
        carve(model, route[i], directionBetween(route[i], route[i + 1]));
    model.cell(route.front().column, route.front().row)->isStart = true;
    model.cell(route.back().column, route.back().row)->isFinish = true;

    // The last run ends on the finish gate, not on a junction.
    sideWays.pop_back();
    // Every run end takes its side way first (two ends may share a neighbour:
    // the second then finds it taken and gets none, which the walk's check
    // refuses); then the rest of the grid grows from those side cells, and from
    // the start gate and the run ends wherever untouched cells are left.
    std::vector<Spot> seeds;
    for (const auto& way : sideWays) {
        const Spot s = stepFrom(way.first, way.second);
        if (!untouched(s)) continue;
        carve(model, way.first, way.second);
        seeds.push_back(s);
    }
    for (const Spot& s : seeds) growFrom(model, s);
    std::vector<Spot> roots{route.front()};
    for (size_t i = 0; i + 1 < runEnds.size(); ++i) roots.push_back(route[static_cast<size_t>(runEnds[i])]);
    for (const Spot& root : roots) {
        for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
            const Spot s = stepFrom(root, d);
            if (!untouched(s)) continue;
            carve(model, root, d);
            growFrom(model, s);
        }
    }
    return true;
}

}  // namespace maze
