// Flow fields at stage load: every field of a large walled map with all eight road-block groups,
// one field on the largest grid whose walls the map format can still place (255 x 255), and every
// field of the largest map of the packed sample content.

#include <benchmark/benchmark.h>

#include <vector>

#include "battle/rules/path_map.h"
#include "battle/rules/stage_loader.h"
#include "battle/rules/stage_paths.h"
#include "platform/engine/file_utils.h"

namespace {

// 60 x 40 cells: staggered wall bars with gaps, a road-block rectangle per group across the gaps.
_SquareGrid largeMap() {
    _SquareGrid grid;
    grid.init(60, 40);
    for (int bar = 0; bar < 8; ++bar) {
        const int x = 5 + bar * 7;
        if (bar % 2 == 0)
            grid.add_rect(x, 0, 2, 32);
        else
            grid.add_rect(x, 8, 2, 32);
        grid.add_blockRect(bar, x - 2, bar % 2 == 0 ? 32 : 0, 2, 8);
    }
    grid.add_rect(20, 15, 6, 4);
    return grid;
}

void BM_AllFlowFieldsOfALargeMap(benchmark::State& state) {
    const _SquareGrid grid = largeMap();
    const std::vector<GridCell> portals{GridCell(30, 20), GridCell(45, 5)};
    const std::vector<GridCell> goals{GridCell(0, 0), GridCell(0, 39), GridCell(59, 39)};
    // Every single group, all groups at once and none: the masks squads may carry.
    std::vector<int> masks;
    for (int g = 0; g < 8; ++g) masks.push_back(1 << g);
    masks.push_back(255);
    masks.push_back(0);
    PahtFinder finder;
    size_t fields = 0;
    for (auto _ : state) {
        PathMap pathMap;
        computeFlowFields(pathMap, grid, finder, portals, goals, masks);
        fields = pathMap.size();
        benchmark::DoNotOptimize(pathMap);
    }
    state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_AllFlowFieldsOfALargeMap)->Unit(benchmark::kMillisecond);

void BM_OneFieldOnTheLargestGrid(benchmark::State& state) {
    _SquareGrid grid;
    grid.init(255, 255);
    for (int x = 10; x < 250; x += 20) grid.add_rect(x, x % 40 == 10 ? 0 : 5, 3, 250);
    grid.add_blockRect(0, 0, 100, 255, 3);
    PahtFinder finder;
    for (auto _ : state) {
        PathData field;
        finder.breadth_first_search(grid, GridCell(0, 0), field, 1);
        benchmark::DoNotOptimize(field);
    }
}
BENCHMARK(BM_OneFieldOnTheLargestGrid)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The sample map with the most cells, read from the packed content as the battle reads it.
bool largestSampleMap(StageData& largest) {
    engine::FileUtils::getInstance()->setSearchPaths({GRENDMOOR_CONTENT_DIR});
    int best = 0;
    int bestCells = -1;
    for (int map = 1;; ++map) {
        StageData candidate;
        if (!loadMapData(candidate, map, nullptr)) break;
        if (candidate.gridWidth * candidate.gridHeight > bestCells) {
            best = map;
            bestCells = candidate.gridWidth * candidate.gridHeight;
        }
    }
    return best > 0 && loadMapData(largest, best, nullptr);
}

void BM_AllFlowFieldsOfTheLargestSampleMap(benchmark::State& state) {
    StageData stage;
    if (!largestSampleMap(stage)) {
        state.SkipWithError("no packed sample maps");
        return;
    }
    _SquareGrid grid;
    setupPathGrid(grid, stage);
    // Every road-block mask a squad can carry on its own, all groups at once and none.
    std::vector<int> masks;
    for (int g = 0; g < 8; ++g) masks.push_back(1 << g);
    masks.push_back(255);
    masks.push_back(0);
    PahtFinder finder;
    size_t fields = 0;
    for (auto _ : state) {
        PathMap pathMap;
        computeStageFlowFields(pathMap, grid, finder, stage, masks);
        fields = pathMap.size();
        benchmark::DoNotOptimize(pathMap);
    }
    state.counters["fields"] = static_cast<double>(fields);
    state.counters["cells"] = static_cast<double>(stage.gridWidth * stage.gridHeight);
}
BENCHMARK(BM_AllFlowFieldsOfTheLargestSampleMap)->Unit(benchmark::kMillisecond);

}  // namespace
