// The enemy part of one fixed battle step (StageSolver::onTimerEnemy) with 300 live enemies on
// the largest stage of the packed sample content: land and sky kinds, with and without skills,
// some slowed and poisoned, spread along their routes. Enemies that leave the map are replaced
// outside the timing, so 300 stay live. Target: a median step of at most 30 us (the counter
// median_us; the benchmark's own time includes pausing the clock around the refill).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/wave_data.h"
#include "battle/scene/play_scene.h"
#include "battle/units/enemy.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "kit/game_random.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/ref.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/sprite_frame_cache.h"

namespace {

constexpr size_t kLiveEnemies = 300;

// Land and sky kinds, with and without skills and entrances.
const int kKinds[] = {enemy_kind_orc,        enemy_kind_wolf,        enemy_kind_heavy_armor, enemy_kind_bird_desert,
                      enemy_kind_necromancer, enemy_kind_wizard,      enemy_kind_golem_desert, enemy_kind_fly_devil,
                      enemy_kind_shield_magician, enemy_kind_demon,   enemy_kind_skeleton,    enemy_kind_bat};

class EnemyBattle {
public:
    bool open() {
        char pattern[] = "/tmp/grendmoor-enemy-bench-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small/", GRENDMOOR_CONTENT_DIR});
        files->setWritablePath(std::string(pattern) + "/");
        engine::SettingsStore::destroyInstance();
        AppManager* manager = AppManager::sharedAppManager();
        if (!manager) return false;
        manager->initSaveData();
        // Everything met and opened already: the battle writes no save of its own.
        for (int kind = 0; kind < 20; ++kind) manager->saveData->setAppData(2, kind, 1);
        for (int kind = 0; kind < enemy_kind_cnt; ++kind) manager->saveData->setAppData(6, kind, 1);
        delete manager->gameRawData;
        manager->gameRawData = new GameRawData();
        for (const std::string& sheet : AppManager::resourceSheets(2))
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet + ".plist");
        vlutils::srand(17);

        // The stage with the most cells.
        int best = -1, bestCells = -1;
        for (int stage = 0; stage < 25; ++stage) {
            PlayScene::m_stageIdx = stage;
            PlayScene* candidate = PlayScene::create();
            candidate->retain();
            if (candidate->stageStart()) {
                const int cells = candidate->stageSolver->grid.width * candidate->stageSolver->grid.height;
                if (cells > bestCells) {
                    best = stage;
                    bestCells = cells;
                }
            }
            candidate->release();
            engine::ReleasePool::instance().drain();
        }
        if (best < 0) return false;
        PlayScene::m_stageIdx = best;
        scene = PlayScene::create();
        scene->retain();
        if (!scene->stageStart()) return false;
        solver = scene->stageSolver;
        solver->startGame();
        for (WaveData* wave : solver->waveList) {
            for (PointWave* point : wave->points) {
                for (SquadData* squad : point->squads) {
                    if (!squad->goals.empty()) routes.emplace_back(point->Pos, squad);
                }
            }
        }
        cells = bestCells;
        return !routes.empty();
    }

    void close() {
        if (scene) {
            solver->removeAllEnemy();
            scene->release();
            scene = nullptr;
        }
        engine::ReleasePool::instance().drain();
    }

    // Spawns until kLiveEnemies walk, each already some way along its route.
    void refill() {
        solver->checkEnemy();
        while (solver->enemyList.size() < kLiveEnemies) {
            const auto& [point, squad] = routes[vlutils::rand() % routes.size()];
            const int kind = kKinds[spawned % std::size(kKinds)];
            solver->spawnFormation.clear();
            solver->spawnFormation.unitCount = 9;
            const size_t before = solver->enemyList.size();
            solver->addEnemy(kind, point, static_cast<int>(vlutils::rand() & 7), squad, engine::Vec2(), 0);
            ++spawned;
            if (solver->enemyList.size() == before) continue;
            Enemy* enemy = solver->enemyList.back();
            // The entrance is over, and some walk slowed or poisoned for the whole run.
            enemy->idle();
            enemy->otherAniEnd();
            if (spawned % 3 == 0) enemy->effectSlots[Enemy::kTowerSlot] = {0.3f, 1e9f, 0.0f, 0.0f, 0.0f, 0.0f};
            if (spawned % 5 == 0) enemy->effectSlots[Enemy::kStickySlot] = {0.0f, 0.0f, 0.0f, 1.0f, 1e9f, 0.0f};
            const int ahead = static_cast<int>(vlutils::rand() % 1200);
            for (int i = 0; i < ahead && enemy->alive; ++i) enemy->onTimer(StageSolver::kFixedStep);
            solver->checkEnemy();
        }
        // Life never runs out, so the battle never ends.
        solver->stageData->setLife(100000.0f);
        engine::ReleasePool::instance().drain();
    }

    PlayScene* scene = nullptr;
    StageSolver* solver = nullptr;
    std::vector<std::pair<int, SquadData*>> routes;
    size_t spawned = 0;
    int cells = 0;
};

void BM_EnemyStepOf300LiveEnemies(benchmark::State& state) {
    EnemyBattle battle;
    if (!battle.open()) {
        state.SkipWithError("the sample battle did not start");
        battle.close();
        return;
    }
    battle.refill();
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        battle.solver->onTimerEnemy(StageSolver::kFixedStep);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        battle.refill();
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) state.counters["median_us"] = micros[micros.size() / 2];
    if (!micros.empty()) state.counters["p10_us"] = micros[micros.size() / 10];
    state.counters["cells"] = battle.cells;
    state.counters["enemies"] = static_cast<double>(battle.solver->enemyList.size());
    battle.close();
}
BENCHMARK(BM_EnemyStepOf300LiveEnemies)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
