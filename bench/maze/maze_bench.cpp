// Route search, corridor runs and generation on the largest maze (37 x 49).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "MazeFixtures.h"
#include "engine/platform/Random.h"
#include "maze/MazeModel.h"

namespace {

// A generated 37 x 49 maze with a fixed seed.
void generated(MazeModel& m, long seed) {
    m.setLevel(1000);
    engine::random48().seed(seed);
    m.initMaze();
    m.makeMaze();
}

void BM_SearchRoot_Generated(benchmark::State& state) {
    MazeModel m;
    generated(m, 2026);
    for (auto _ : state) {
        m.route.init();
        m.routeLength = 0;
        m.searchRoot();
        benchmark::DoNotOptimize(m.routeLength);
    }
    state.counters["route"] = m.routeLength;
}
BENCHMARK(BM_SearchRoot_Generated);

// Worst case for the stack: one corridor through every cell, finish on the
// 1000th cell, so the route fills the stack exactly.
void BM_SearchRoot_FullStack(benchmark::State& state) {
    MazeModel m;
    maze_test::buildSerpentine(m, 37, 49, 999);
    for (auto _ : state) {
        m.route.init();
        m.routeLength = 0;
        m.searchRoot();
        benchmark::DoNotOptimize(m.routeLength);
    }
    state.counters["route"] = m.routeLength;
}
BENCHMARK(BM_SearchRoot_FullStack);

// The longest run of the generated maze (from a gate, junction or dead end).
void BM_FindNextJunction_Generated(benchmark::State& state) {
    MazeModel m;
    generated(m, 2026);
    Character me;
    int open = DIR_NONE;
    int longest = 0;
    for (int c = 0; c < m.columns; ++c) {
        for (int r = 0; r < m.rows; ++r) {
            const MazeCube* cube = m.cell(c, r);
            if (cube->getWallCount() == 2 && !cube->isStart && !cube->isFinish) continue;
            for (int d = DIR_UP; d <= DIR_RIGHT; ++d) {
                const int length = m.corridorRunLength(c, r, d);
                if (length > longest) {
                    longest = length;
                    me.column = c;
                    me.row = r;
                    open = d;
                }
            }
        }
    }
    for (auto _ : state) {
        int direction = open;
        m.findNextJunction(me, direction);
        benchmark::DoNotOptimize(m.runLength);
    }
    state.counters["cells"] = m.runLength;
}
BENCHMARK(BM_FindNextJunction_Generated);

// The longest run there is: 100 cells, cut at the run arrays.
void BM_FindNextJunction_Capped(benchmark::State& state) {
    MazeModel m;
    maze_test::buildSerpentine(m, 37, 49, 1812);
    Character me;
    for (auto _ : state) {
        int direction = DIR_UP;
        m.findNextJunction(me, direction);
        benchmark::DoNotOptimize(m.runLength);
    }
    state.counters["cells"] = m.runLength;
}
BENCHMARK(BM_FindNextJunction_Capped);

// 100 mazes of the largest class, as the level builder makes them.
void BM_Generate100(benchmark::State& state) {
    MazeModel m;
    m.setLevel(1000);
    long seed = 1;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            engine::random48().seed(seed++);
            m.initMaze();
            m.makeMaze();
            benchmark::DoNotOptimize(m.cell(36, 48)->wallUp);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Generate100)->Unit(benchmark::kMillisecond);

// The same with the builder's checks on each maze (route search, longest run).
void BM_Generate100_Checked(benchmark::State& state) {
    MazeModel m;
    m.setLevel(1000);
    long seed = 1;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            engine::random48().seed(seed++);
            m.route.clear();
            m.routeLength = 0;
            m.initMaze();
            m.makeMaze();
            m.searchRoot();
            benchmark::DoNotOptimize(m.longestCorridorRun());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Generate100_Checked)->Unit(benchmark::kMillisecond);

}  // namespace
