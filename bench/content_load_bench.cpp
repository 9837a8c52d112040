// Loading every balance table of the packed sample content from disk: what the front-end pays
// once, on the agreement or logo screen, before the menu appears. Target: at most 10 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gamedata/game_raw_data.h"
#include "platform/engine/file_utils.h"

namespace {

void BM_LoadAllTables(benchmark::State& state) {
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({std::string(GRENDMOOR_CONTENT_DIR) + "/"});
    for (auto _ : state) {
        GameRawData data;
        benchmark::DoNotOptimize(data.battalionList.data());
        if (data.towerList.empty() || data.battalionList.empty()) {
            state.SkipWithError("the packed tables did not load");
            break;
        }
    }
    files->setSearchPaths(saved);
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

}  // namespace
