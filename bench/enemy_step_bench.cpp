// The enemy part of one fixed battle step (StageSolver::onTimerEnemy) with 300 live enemies on
// the largest stage of the packed sample content: land and sky kinds, with and without skills,
// some slowed and poisoned, spread along their routes. Enemies that leave the map are replaced
// outside the timing, so 300 stay live. Target: a median step of at most 30 us (the counter
// median_us; the benchmark's own time includes pausing the clock around the refill).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/sample_battle.h"

namespace {

constexpr size_t kLiveEnemies = 300;

void BM_EnemyStepOf300LiveEnemies(benchmark::State& state) {
    bench_battle::SampleBattle battle;
    if (!battle.open()) {
        state.SkipWithError("the sample battle did not start");
        battle.close();
        return;
    }
    battle.refill(kLiveEnemies);
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        battle.solver->onTimerEnemy(StageSolver::kFixedStep);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        battle.refill(kLiveEnemies);
        state.ResumeTiming();
    }
    bench_battle::reportStepTimes(state, micros);
    state.counters["cells"] = battle.cells;
    state.counters["enemies"] = static_cast<double>(battle.solver->enemyList.size());
    battle.close();
}
BENCHMARK(BM_EnemyStepOf300LiveEnemies)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
