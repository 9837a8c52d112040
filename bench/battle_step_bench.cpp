// One whole fixed battle step (every part and the removal sweeps) on the largest stage of the
// packed sample content, with 300 live enemies, 40 built towers (two of each of the twenty basic
// kinds) along the routes and about 200 projectiles in flight. The state stays steady: enemies
// have hit points too high to die and are replaced, outside the timing, when they leave; the
// towers' reload is set outside the timing so that their fire keeps the projectiles near 200.
// Target: a median step of at most 50 us (the counter median_us).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/rules/tower_back_ground_info.h"
#include "battle/units/bullet.h"
#include "battle/units/tower.h"
#include "bench/sample_battle.h"

namespace {

constexpr size_t kLiveEnemies = 300;
constexpr int kTowers = 40;
constexpr int kBasicKinds = 20;
constexpr size_t kProjectiles = 200;

// Towers on cells spread evenly over the cells the enemies walk, so every tower has targets.
std::vector<std::unique_ptr<TowerBackGroundInfo>> buildTowers(StageSolver* solver) {
    std::set<std::pair<int, int>> seen;
    std::vector<GridCell> walked;
    for (Enemy* enemy : solver->enemyList) {
        for (const GridCell& c : enemy->waypoints) {
            if (seen.emplace(static_cast<int>(c.x), static_cast<int>(c.y)).second) walked.push_back(c);
        }
    }
    std::vector<std::unique_ptr<TowerBackGroundInfo>> bases;
    if (walked.empty()) return bases;
    const float cell = static_cast<float>(solver->stageData->cellSize);
    for (int i = 0; i < kTowers; ++i) {
        const GridCell& c = walked[static_cast<size_t>(i) * walked.size() / kTowers];
        bases.push_back(std::make_unique<TowerBackGroundInfo>(c.x, c.y, TowerBackGroundInfo::kTowerBase, 0.0f));
        solver->addTower(i % kBasicKinds, c.x * cell + cell / 2, c.y * cell + cell / 2, bases.back().get());
        if (!solver->towerList.empty() && solver->towerList.back()->base == bases.back().get())
            solver->towerList.back()->constructEnd();
    }
    return bases;
}

void BM_FullStepOf300Enemies40Towers200Projectiles(benchmark::State& state) {
    bench_battle::SampleBattle battle;
    // Hit points a million times the record's: no enemy dies in the run.
    if (!battle.open(1e6f)) {
        state.SkipWithError("the sample battle did not start");
        battle.close();
        return;
    }
    StageSolver* solver = battle.solver;
    battle.refill(kLiveEnemies);
    std::vector<std::unique_ptr<TowerBackGroundInfo>> bases = buildTowers(solver);
    // Until the projectiles first reach their goal.
    for (int i = 0; i < 3000 && solver->bulletList.size() < kProjectiles; ++i) {
        bench_battle::steerFire(solver, kProjectiles);
        solver->onTimerTower(StageSolver::kFixedStep);
        solver->onTimerBullet(StageSolver::kFixedStep);
        solver->checkBullet();
        engine::ReleasePool::instance().drain();
    }

    const float dt = StageSolver::kFixedStep;
    std::vector<double> micros;
    double bullets = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // StageSolver::runStep, part by part.
        solver->onTimerHero(dt);
        solver->stageTimer(dt);
        solver->onTimerEnemy(dt);
        solver->onTimerTower(dt);
        solver->onTimerBullet(dt);
        solver->onTimerSkill(dt);
        solver->onTimerAuto(dt);
        solver->checkEnemy();
        solver->checkTower();
        solver->checkBullet();
        solver->checkSkill();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        bullets += static_cast<double>(solver->bulletList.size());
        battle.refill(kLiveEnemies);
        bench_battle::steerFire(solver, kProjectiles);
        state.ResumeTiming();
    }
    bench_battle::reportStepTimes(state, micros);
    state.counters["enemies"] = static_cast<double>(solver->enemyList.size());
    state.counters["towers"] = static_cast<double>(solver->towerList.size());
    state.counters["projectiles"] = micros.empty() ? 0.0 : bullets / static_cast<double>(micros.size());
    battle.close();
}
BENCHMARK(BM_FullStepOf300Enemies40Towers200Projectiles)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
