#pragma once
// A battle on the packed sample content: the shared manager with a fresh save and the game data
// of that content, a battle screen that records what the rules tell it, and small test units
// whose ticks and ends write to a shared journal.
//
// Files are looked up in `content` first (tests put their own "raw/wave.dat" there), then in
// the packed content.

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/skill.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "kit/game_random.h"
#include "kit/scramble.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/ref.h"
#include "platform/engine/settings_store.h"
#include "tests/battle/rules/stage_fixtures.h"
#include "tests/platform/engine/file_fixtures.h"

namespace solver_test {

// What the rules told the screen.
struct Notices {
    int stageEvents = 0;
    int uiTicks = 0;
    int uiRefreshes = 0;
    std::vector<float> waveInfo;  // progress of each refresh_waveInfo
    std::vector<int> achievements;
    std::vector<int> lifeReduced;
    int warningsOn = 0;
};

class RecordingScene : public PlayScene {
public:
    static RecordingScene* create() { return engine::createAutoreleased<RecordingScene>(); }

    void refreshUI() override { ++notices.uiRefreshes; }
    void refreshUITick() override { ++notices.uiTicks; }
    void refresh_waveInfo(float progress, std::list<PointWave*> points) override {
        notices.waveInfo.push_back(progress);
        PlayScene::refresh_waveInfo(progress, points);
    }
    void refresh_enemyWarnInfo(bool on, float x, float y) override {
        (void)x;
        (void)y;
        if (on) ++notices.warningsOn;
    }
    void lifeReduce(int life) override { notices.lifeReduced.push_back(life); }
    void checkStageEvent() override {
        ++notices.stageEvents;
        PlayScene::checkStageEvent();
    }
    void sendSingleAchievement(int id) override { notices.achievements.push_back(id); }

    Notices notices;
};

// The order in which the units were ticked and ended, e.g. "enemy1.tick", "tower2.die".
using Journal = std::vector<std::string>;

class TestEnemy : public Enemy {
public:
    TestEnemy(Journal* journal_, std::string name_) : journal(journal_), name(std::move(name_)) {}
    Enemy* func() override { return this; }
    void onTimer(float dt) override {
        (void)dt;
        if (journal) journal->push_back(name + ".tick");
        if (onTick) onTick(this);
    }
    void die(bool killed) override {
        if (journal) journal->push_back(name + ".die");
        if (keepDying) {
            alive = false;  // its death animation runs on; dieEnd comes later
            return;
        }
        Enemy::die(killed);
    }
    Journal* journal;
    std::string name;
    bool keepDying = false;
    std::function<void(TestEnemy*)> onTick;
};

class TestTower : public Tower {
public:
    TestTower(Journal* journal_, std::string name_) : journal(journal_), name(std::move(name_)) {}
    void onTimer(float dt) override {
        (void)dt;
        if (journal) journal->push_back(name + ".tick");
        if (onTick) onTick(this);
    }
    void die() override {
        if (journal) journal->push_back(name + ".die");
        Tower::die();
    }
    Journal* journal;
    std::string name;
    std::function<void(TestTower*)> onTick;
};

class TestBullet : public Bullet {
public:
    TestBullet(Journal* journal_, std::string name_) : journal(journal_), name(std::move(name_)) {}
    void onTimer(float dt) override {
        (void)dt;
        if (journal) journal->push_back(name + ".tick");
    }
    void die(bool withAnimation) override {
        if (journal) journal->push_back(name + ".die");
        Bullet::die(withAnimation);
    }
    Journal* journal;
    std::string name;
};

class TestSkill : public Skill {
public:
    TestSkill(Journal* journal_, std::string name_) : journal(journal_), name(std::move(name_)) {}
    void onTimer(float dt) override {
        (void)dt;
        if (journal) journal->push_back(name + ".tick");
    }
    Journal* journal;
    std::string name;
};

// A wave entry: the JSON text of one stage, scrambled as shipped.
inline std::vector<uint8_t> waveEntry(const std::string& json) {
    const std::string scrambled = scrambledCopy(json);
    return std::vector<uint8_t>(scrambled.begin(), scrambled.end());
}

class SolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({content.path(), GRENDMOOR_CONTENT_DIR});
        files->setWritablePath(writable.path());
        engine::SettingsStore::destroyInstance();
        audio::AudioEngine::end();
        manager = AppManager::sharedAppManager();
        ASSERT_NE(manager, nullptr);
        manager->initSaveData();
        // Every tower kind opened already: a battle then writes no save for its first-open marks.
        for (int kind = 0; kind < 20; ++kind) manager->saveData->setAppData(2, kind, 1);
        // Every enemy kind met already: no save for the encyclopaedia either.
        for (int kind = 0; kind <= 44; ++kind) manager->saveData->setAppData(6, kind, 1);
        delete manager->gameRawData;
        manager->gameRawData = new GameRawData();
        vlutils::srand(7);
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = 0;
        PlayScene::m_levelIdx = 0;
        PlayScene::challenge_mission_index = 0;
        PlayScene::challenge_mission_removeTowerBackCnt = 0;
    }

    void TearDown() override {
        dropScenes();
        engine::ReleasePool::instance().drain();
        engine::SettingsStore::destroyInstance();
        audio::AudioEngine::end();
    }

    // Releases the battle screens made so far (and their solvers).
    void dropScenes() {
        for (RecordingScene* scene : scenes) scene->release();
        scenes.clear();
        engine::ReleasePool::instance().drain();
    }

    // A battle screen for the current statics, with its solver built (and initGame run).
    RecordingScene* makeScene() {
        RecordingScene* scene = RecordingScene::create();
        scene->retain();
        scenes.push_back(scene);
        return scene;
    }

    // Stage loaded and battle started, the first wave not called yet.
    StageSolver* startBattle(int mode = 0, int stage = 0, int level = 0) {
        PlayScene::m_gamemode = mode;
        PlayScene::m_stageIdx = stage;
        PlayScene::m_levelIdx = level;
        RecordingScene* scene = makeScene();
        EXPECT_TRUE(scene->stageStart());
        scene->stageSolver->startGame();
        return scene->stageSolver;
    }

    static RecordingScene* sceneOf(StageSolver* solver) { return static_cast<RecordingScene*>(solver->owner); }

    // Advances by n fixed steps, one driver call each.
    static void steps(StageSolver* solver, int n) {
        for (int i = 0; i < n; ++i) solver->stageSolverTimer(StageSolver::kFixedStep);
    }

    // Puts a test enemy on the live list, as the factory would.
    TestEnemy* addTestEnemy(StageSolver* solver, const std::string& name, Journal* journal = nullptr) {
        auto* enemy = new TestEnemy(journal, name);
        enemy->init(enemy_kind_orc, 0, solver, nullptr, &solver->grid, &solver->pathMap, sceneOf(solver)->unitLayer);
        solver->enemyList.push_back(enemy);
        return enemy;
    }
    TestTower* addTestTower(StageSolver* solver, const std::string& name, Journal* journal = nullptr,
                            TowerBackGroundInfo* base = nullptr) {
        auto* tower = new TestTower(journal, name);
        tower->init(0, 0, 0, solver, &solver->grid, base, sceneOf(solver)->unitLayer);
        if (base) {
            base->tower = tower;
            base->built = 1;
        }
        solver->towerList.push_back(tower);
        return tower;
    }
    TestBullet* addTestBullet(StageSolver* solver, const std::string& name, Enemy* target, Journal* journal = nullptr) {
        auto* bullet = new TestBullet(journal, name);
        bullet->init(0, 0, 0, solver, &solver->grid, nullptr, target, sceneOf(solver)->bulletLayer, 0);
        solver->bulletList.push_back(bullet);
        return bullet;
    }
    TestSkill* addTestSkill(StageSolver* solver, const std::string& name, Journal* journal = nullptr) {
        auto* skill = new TestSkill(journal, name);
        skill->init(0, 0, 0, 0, solver, &solver->grid, nullptr, nullptr, 0);
        solver->skillList.push_back(skill);
        return skill;
    }

    // Every live enemy is killed (queued for removal), as lethal damage would.
    static void killAll(StageSolver* solver) {
        std::list<Enemy*> live = solver->enemyList;
        for (Enemy* enemy : live) {
            enemy->alive = false;
            solver->removeEnemy(enemy);
        }
    }

    // "raw/wave.dat" in the test's own content: entry n + 1 is entries[n].
    void writeWaves(const std::vector<std::string>& entries) {
        std::vector<std::vector<uint8_t>> packed;
        for (const std::string& json : entries) packed.push_back(waveEntry(json));
        const std::vector<uint8_t> bytes = stage_test::container(packed);
        content.write("raw/wave.dat", std::string(bytes.begin(), bytes.end()));
    }

    float appData(int main, int sub) const { return manager->saveData->getAppData(main, sub); }

    engine_test::TempDir content, writable;
    AppManager* manager = nullptr;
    std::vector<RecordingScene*> scenes;
};

}  // namespace solver_test
