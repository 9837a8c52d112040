// The auto-played battle of the longest packed sample stage: stage 3 at the easy level (its
// battle runs about 420 s of battle time, the longest of every stage, level and speed), played
// on the engine's clock in frames of 1/60 s as fast as it goes. The counter is battle seconds
// per wall second.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/battle/scene/auto_battle.h"

namespace {

constexpr int kLongestStage = 2;  // 0-based: stage 3
constexpr int kLevel = 0;
constexpr uint32_t kSeed = 20260301;
constexpr double kBattleBound = 3600.0;

void BM_AutoPlayedLongestBattle(benchmark::State& state) {
    // The saves the battle writes go to memory where the machine has it: the figure is the
    // battle's, not the disk's flushes.
    const std::filesystem::path memory("/dev/shm");
    std::error_code error;
    const std::filesystem::path root =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    std::string dir = (root / "grendmoor-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no writable directory");
        return;
    }
    double battleSeconds = 0.0;
    double wallSeconds = 0.0;
    {
        auto_battle::Runner runner(GRENDMOOR_CONTENT_DIR, dir + "/");
        for (auto _ : state) {
            state.PauseTiming();
            const bool ready = runner.start(kLongestStage, kLevel, 0, kSeed);
            state.ResumeTiming();
            if (!ready) {
                state.SkipWithError("stage cannot be loaded");
                break;
            }
            const auto begin = std::chrono::steady_clock::now();
            const auto_battle::Outcome outcome = runner.playToEnd(kBattleBound);
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            battleSeconds += outcome.battleSeconds;
            if (!outcome.ended) state.SkipWithError("the battle did not end");
        }
    }
    std::filesystem::remove_all(dir);
    state.counters["battle_s_per_wall_s"] = wallSeconds > 0.0 ? battleSeconds / wallSeconds : 0.0;
}
BENCHMARK(BM_AutoPlayedLongestBattle)->Unit(benchmark::kMillisecond);

}  // namespace
