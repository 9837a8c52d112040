// One engine frame (Director::mainLoop of 1/60 s: the battle screen's timers, the battle's fixed
// steps, the units' actions and call-backs; then the walk a renderer makes over the scene, every
// visible node's world transform, which the headless director leaves out) of a battle screen in play, opened as the loading
// overlay opens it, on the sample stage with the most bases. Every tower base carries a basic
// tower and every hero base a hero tower, 300 enemies walk and about 200 projectiles fly. The
// state stays steady: enemies have hit points too high to die and are replaced, outside the
// timing, when they leave; the towers' reload is set outside the timing so that their fire keeps
// the projectiles near 200. Target: a median frame of at most 1 ms (the counter median_us).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "bench/sample_battle.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/director.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

namespace {

constexpr size_t kLiveEnemies = 300;
constexpr size_t kProjectiles = 200;
constexpr int kBasicKinds = 20;
constexpr int kHeroKinds = tower_kind_hero_9 - tower_kind_hero_1 + 1;
constexpr float kFrame = 1.0f / 60.0f;
// A shot every fixed step while below the projectile goal: fewer towers than the step benchmark.
constexpr float kQuickReload = 0.02f;

// Basic kinds in turn on the tower bases, hero kinds in turn on the hero bases, each built at
// once.
void buildEveryBase(StageSolver* solver) {
    const float cell = static_cast<float>(solver->stageData->cellSize);
    auto build = [&](TowerBackGroundInfo* base, int kind) {
        if (!base || base->tower) return;
        solver->addTower(kind, base->x * cell + cell / 2, base->y * cell + cell / 2, base);
        if (base->tower) base->tower->constructEnd();
    };
    int n = 0;
    for (TowerBackGroundInfo* base : solver->stageData->towerPointList) build(base, n++ % kBasicKinds);
    n = 0;
    for (TowerBackGroundInfo* base : solver->stageData->heroTowerPointList) build(base, tower_kind_hero_1 + n++ % kHeroKinds);
}

// Summoners add enemies once their skill animations play out in real frames: the newest beyond
// `live` are removed, as if killed.
void trimEnemies(StageSolver* solver, size_t live) {
    while (solver->enemyList.size() > live) {
        Enemy* newest = solver->enemyList.back();
        newest->alive = false;
        solver->removeEnemy(newest);
        solver->checkEnemy();
    }
}

// The steady state between frames: the enemies and the fire as the header says.
void keepSteady(bench_battle::SampleBattle& battle) {
    trimEnemies(battle.solver, kLiveEnemies);
    battle.refill(kLiveEnemies);
    bench_battle::steerFire(battle.solver, kProjectiles, kQuickReload);
}

// A renderer's visit: each visible node's transform onto the screen, depth first; hidden
// branches are skipped as a renderer skips them. Returns the nodes visited.
size_t walkScene(const engine::Node* node, const engine::AffineTransform& parent) {
    if (!node->isVisible()) return 0;
    const engine::AffineTransform world = parent.after(node->getNodeToParentTransform());
    benchmark::DoNotOptimize(world);
    size_t visited = 1;
    for (const engine::Node* child : node->getChildren()) visited += walkScene(child, world);
    return visited;
}

void BM_BattleScreenFrame(benchmark::State& state) {
    if (!bench_battle::openApp()) {
        state.SkipWithError("the app did not open");
        return;
    }
    int bases = 0;
    PlayScene::m_gamemode = 0;
    PlayScene::m_levelIdx = 0;
    PlayScene::m_stageIdx = bench_battle::stageWithMostBases(&bases);
    if (PlayScene::m_stageIdx < 0) {
        state.SkipWithError("no sample stage starts");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = PlayScene::scene();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    auto* screen = scene->getChildrenCount() ? dynamic_cast<PlayScene*>(scene->getChildren().at(0)) : nullptr;
    // Through the start effect into play.
    for (int frame = 0; frame < 600 && screen && screen->stageSolver &&
                        screen->stageSolver->gameData->state != GameData::State_Playing;
         ++frame)
        director->mainLoop(kFrame);
    bench_battle::SampleBattle battle;
    // Hit points a million times the record's: no enemy dies in the run.
    if (!screen || !screen->stageSolver || screen->stageSolver->gameData->state != GameData::State_Playing ||
        !battle.adopt(screen, 1e6f)) {
        state.SkipWithError("the battle did not reach play");
        battle.close();
        director->end();
        return;
    }
    StageSolver* solver = battle.solver;
    buildEveryBase(solver);
    battle.refill(kLiveEnemies);
    // Until the projectiles first reach their goal.
    for (int frame = 0; frame < 3000 && solver->bulletList.size() < kProjectiles; ++frame) {
        keepSteady(battle);
        director->mainLoop(kFrame);
    }
    keepSteady(battle);

    std::vector<double> micros;
    double bullets = 0.0, enemies = 0.0, walked = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop(kFrame);
        walked += static_cast<double>(walkScene(director->getRunningScene(), engine::AffineTransform::identity()));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        bullets += static_cast<double>(solver->bulletList.size());
        enemies += static_cast<double>(solver->enemyList.size());
        keepSteady(battle);
        state.ResumeTiming();
    }
    bench_battle::reportStepTimes(state, micros);
    state.counters["stage"] = PlayScene::m_stageIdx;
    state.counters["bases"] = bases;
    state.counters["enemies"] = micros.empty() ? 0.0 : enemies / static_cast<double>(micros.size());
    state.counters["towers"] = static_cast<double>(solver->towerList.size());
    state.counters["hero_towers"] = static_cast<double>(std::count_if(
        solver->towerList.begin(), solver->towerList.end(), [](const Tower* t) { return t->kind >= tower_kind_hero_1; }));
    state.counters["projectiles"] = micros.empty() ? 0.0 : bullets / static_cast<double>(micros.size());
    state.counters["state"] = solver->gameData->state;
    state.counters["nodes_walked"] = micros.empty() ? 0.0 : walked / static_cast<double>(micros.size());
    battle.close();
    director->end();
}
BENCHMARK(BM_BattleScreenFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
