#pragma once
// The sample battle the battle benchmarks play: the largest stage of the packed sample content on
// its battle screen, with real units. Enemies of mixed kinds (land and sky, with and without
// skills and entrances) are spawned on the stage's routes, each already some way along, and some
// walk slowed or poisoned for the whole run. Refills run outside the timing.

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
#include "battle/units/tower.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "kit/game_random.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/ref.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/sprite_frame_cache.h"

namespace bench_battle {

// Land and sky kinds, with and without skills and entrances.
inline const int kKinds[] = {enemy_kind_orc,        enemy_kind_wolf,        enemy_kind_heavy_armor, enemy_kind_bird_desert,
                             enemy_kind_necromancer, enemy_kind_wizard,      enemy_kind_golem_desert, enemy_kind_fly_devil,
                             enemy_kind_shield_magician, enemy_kind_demon,   enemy_kind_skeleton,    enemy_kind_bat};

// The app on a fresh writable directory, every tower kind and enemy met already (the battle
// writes no save of its own), the battle sheets in the frame cache.
inline bool openApp() {
    char pattern[] = "/tmp/grendmoor-battle-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
    files->setSearchPaths({std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small/", GRENDMOOR_CONTENT_DIR});
    files->setWritablePath(std::string(pattern) + "/");
    engine::SettingsStore::destroyInstance();
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return false;
    manager->initSaveData();
    for (int kind = 0; kind < 20; ++kind) manager->saveData->setAppData(2, kind, 1);
    for (int kind = 0; kind < enemy_kind_cnt; ++kind) manager->saveData->setAppData(6, kind, 1);
    delete manager->gameRawData;
    manager->gameRawData = new GameRawData();
    for (const std::string& sheet : AppManager::resourceSheets(2))
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet + ".plist");
    vlutils::srand(17);
    return true;
}

// The stage row 0-24 that starts and has the most of what `measure` counts on its loaded
// battle (the first such row on a tie), or -1; the count goes to `countOut`.
template <typename Measure>
int stageWithMost(Measure measure, int* countOut) {
    int best = -1, bestCount = -1;
    for (int stage = 0; stage < 25; ++stage) {
        PlayScene::m_stageIdx = stage;
        PlayScene* candidate = PlayScene::create();
        candidate->retain();
        if (candidate->stageStart()) {
            const int count = measure(*candidate->stageSolver);
            if (count > bestCount) {
                best = stage;
                bestCount = count;
            }
        }
        candidate->release();
        engine::ReleasePool::instance().drain();
    }
    if (countOut) *countOut = bestCount;
    return best;
}

// The stage row 0-24 whose map has the most cells, or -1.
inline int largestStage(int* cellsOut) {
    return stageWithMost([](const StageSolver& solver) { return solver.grid.width * solver.grid.height; }, cellsOut);
}

// The stage row 0-24 with the most tower and hero bases, or -1.
inline int stageWithMostBases(int* basesOut) {
    return stageWithMost(
        [](const StageSolver& solver) {
            return static_cast<int>(solver.stageData->towerPointList.size() +
                                    solver.stageData->heroTowerPointList.size());
        },
        basesOut);
}

// Quick fire (a shot every `quickReload` seconds) below `projectiles` in flight, slow fire above,
// so that the towers keep about that many in the air.
inline void steerFire(StageSolver* solver, size_t projectiles, float quickReload = 0.1f) {
    const float reload = solver->bulletList.size() < projectiles ? quickReload : 5.0f;
    for (Tower* tower : solver->towerList) {
        if (tower->data) tower->data->bullet.b_reloadtime = reload;
    }
}

class SampleBattle {
public:
    // Opens the app and starts the largest stage; `hitPointRate` scales every enemy's hit points.
    bool open(float hitPointRate = 0.0f) {
        if (!openApp()) return false;
        const int best = largestStage(&cells);
        if (best < 0) return false;
        PlayScene::m_stageIdx = best;
        PlayScene* screen = PlayScene::create();
        if (!screen->stageStart()) return false;
        screen->stageSolver->startGame();
        return adopt(screen, hitPointRate);
    }

    // Takes a battle screen whose battle has started (retained until close) and finds the routes
    // that refills spawn on.
    bool adopt(PlayScene* screen, float hitPointRate = 0.0f) {
        scene = screen;
        scene->retain();
        solver = scene->stageSolver;
        if (!solver) return false;
        solver->hprate = hitPointRate;
        for (WaveData* wave : solver->waveList) {
            for (PointWave* point : wave->points) {
                for (SquadData* squad : point->squads) {
                    if (!squad->goals.empty()) routes.emplace_back(point->Pos, squad);
                }
            }
        }
        return !routes.empty();
    }

    void close() {
        if (scene) {
            solver->removeAllEnemy();
            solver->removeAllBullet();
            solver->removeAllTower();
            scene->release();
            scene = nullptr;
        }
        engine::ReleasePool::instance().drain();
    }

    // Spawns until `live` enemies walk, each already some way along its route.
    void refill(size_t live) {
        solver->checkEnemy();
        while (solver->enemyList.size() < live) {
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

// The median and tenth percentile of the per-step times as counters, in microseconds.
inline void reportStepTimes(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p10_us"] = micros[micros.size() / 10];
}

}  // namespace bench_battle
