// A whole 20-wave battle played as fast as it goes: the sample stage "bench20" (the extra stage
// row 30 of the packed sample content, with a 20-wave easy mode), basic towers built by a plan
// as the waves come, and the engine's frame loop (Director::mainLoop, virtual time) stepping the
// battle screen's timer, the actions and their call-backs (deaths, end animations, freeze
// pictures) until the battle has ended and its last pictures are gone. Target: at least 2000
// times real time (the counter sim_seconds_per_wall_second).

#include <benchmark/benchmark.h>

#include <chrono>

#include "battle/rules/stage_data.h"
#include "battle/rules/tower_back_ground_info.h"
#include "bench/sample_battle.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"

namespace {

constexpr int kBenchStage = 30;
constexpr float kFrame = 1.0f / 60.0f;
// No battle of the stage lasts this long; a run that does is reported as an error.
constexpr double kMaxSimulatedSeconds = 3600.0;

// The plan: from this wave on, the base of that index gets a tower of that kind (a later entry
// for the same base replaces its tower, as an upgrade would).
struct Build {
    int wave;
    int base;
    int kind;
};
constexpr Build kPlan[] = {
    {0, 0, tower_kind_archer},   {0, 1, tower_kind_bomb},      {0, 2, tower_kind_magician}, {0, 3, tower_kind_cold},
    {2, 4, tower_kind_bowman},   {2, 5, tower_kind_midbomb},   {2, 6, tower_kind_mage},     {2, 7, tower_kind_ice},
    {4, 8, tower_kind_hunter},   {4, 9, tower_kind_bigbomb},   {4, 10, tower_kind_sorcerer}, {4, 11, tower_kind_frozen},
    {6, 0, tower_kind_musket},   {6, 1, tower_kind_flame},     {6, 2, tower_kind_wizard},   {6, 3, tower_kind_blizzard},
    {8, 4, tower_kind_ranger},   {8, 5, tower_kind_multibomb}, {8, 6, tower_kind_warlock},  {8, 7, tower_kind_alchemist},
};

void buildDue(StageSolver* solver, int wave, size_t& next) {
    const float cell = static_cast<float>(solver->stageData->cellSize);
    const auto& bases = solver->stageData->towerPointList;
    while (next < std::size(kPlan) && kPlan[next].wave <= wave) {
        const Build& build = kPlan[next++];
        if (build.base < 0 || static_cast<size_t>(build.base) >= bases.size() || !bases[build.base]) continue;
        TowerBackGroundInfo* base = bases[build.base];
        if (base->tower) {
            solver->removeTower(base->tower);
            solver->checkTower();
        }
        solver->addTower(build.kind, base->x * cell + cell / 2, base->y * cell + cell / 2, base);
    }
}

void BM_Whole20WaveBattle(benchmark::State& state) {
    if (!bench_battle::openApp()) {
        state.SkipWithError("the app did not open");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    double simulated = 0.0, wall = 0.0;
    int waves = 0, won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlayScene::m_gamemode = 0;
        PlayScene::m_levelIdx = 0;
        PlayScene::m_stageIdx = kBenchStage;
        engine::Scene* scene = PlayScene::scene();
        director->replaceScene(scene);
        director->mainLoop(kFrame);
        auto* screen = scene->getChildrenCount() ? dynamic_cast<PlayScene*>(scene->getChildren().at(0)) : nullptr;
        if (!screen || !screen->stageStart()) {
            state.SkipWithError("the benchmark stage did not start");
            break;
        }
        StageSolver* solver = screen->stageSolver;
        solver->startGame();
        size_t next = 0;
        buildDue(solver, 0, next);
        solver->stageWaveStart(0.0f, 0.0f);
        state.ResumeTiming();

        const double start = director->getTotalTime();
        const auto wallStart = std::chrono::steady_clock::now();
        // Until the battle has ended and the last deaths have played out, then two seconds more
        // for the end pictures of projectiles and effects.
        int tail = 120;
        while (tail > 0 && director->getTotalTime() - start < kMaxSimulatedSeconds) {
            director->mainLoop(kFrame);
            buildDue(solver, solver->waveCounter, next);
            if (solver->ended && solver->enemyDieList.empty()) --tail;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        simulated += director->getTotalTime() - start;

        state.PauseTiming();
        if (!solver->ended) state.SkipWithError("the battle did not end");
        waves = solver->waveCounter;
        won = solver->won;
        director->replaceScene(engine::Scene::create());
        director->mainLoop(kFrame);
        state.ResumeTiming();
    }
    state.counters["sim_seconds_per_wall_second"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["sim_seconds"] = state.iterations() ? simulated / static_cast<double>(state.iterations()) : 0.0;
    state.counters["waves"] = waves;
    state.counters["won"] = won;
    director->end();
}
BENCHMARK(BM_Whole20WaveBattle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
