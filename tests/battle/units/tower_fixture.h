#pragma once
// A battle screen with its solver on a running engine scene, the packed sample sheets in the
// frame cache, and tower records written by the test: every kind with a plain one-shot block,
// the four research lines with rates that grow with the level, and the twelve family skills.
// Enemies are probes: a square body on a sprite, inside or outside a tower's range as placed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_basic_skill_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "gamedata/tower_kind.h"
#include "kit/game_random.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/app/app_manager_fixture.h"

namespace tower_test {

class RecordingScene : public PlayScene {
public:
    static RecordingScene* create() { return engine::createAutoreleased<RecordingScene>(); }
    void refreshUI() override { ++uiRefreshes; }
    void checkTutorMode() override { ++tutorSteps; }
    void sendSingleAchievement(int) override {}
    int uiRefreshes = 0;
    int tutorSteps = 0;
};

class RecordingPop : public TowerConstructPop {
public:
    using TowerConstructPop::TowerConstructPop;
    void showTowerConst(TowerBackGroundInfo* shownBase, int shownMode, bool) override {
        ++shows;
        base = shownBase;
        mode = shownMode;
    }
    int shows = 0;
};

// An enemy whose body is a square of `size` on its sprite at `centre`.
class ProbeEnemy : public Enemy {
public:
    Enemy* func() override { return this; }
    ProbeEnemy(EnemyData* record, engine::Vec2 centre, float size, engine::Node* layer_) {
        alive = true;
        enemyData = record;
        sprite = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, nullptr, nullptr);
        sprite->retain();
        sprite->setContentSize(engine::Size(size, size));
        sprite->setPosition(centre);
        if (layer_) layer_->addChild(sprite);
        collideRect = engine::Rect(0, 0, size, size);
    }
};

class TowerTest : public app_test::AppManagerTest {
protected:
    // Cell size of the sample stage data: 35 px. A base on cell (4, 4) has its range centre at
    // (157, 157).
    static constexpr float kCentre = 17.0f + 4.0f * 35.0f;

    void SetUp() override {
        AppManagerTest::SetUp();
        // The records are the test's own: the tables load before the packed content is found.
        savedRaw_ = manager->gameRawData;
        manager->gameRawData = new GameRawData();
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"common", "game", "tower_0", "tower_1", "effect"}) {
            cache->addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        for (int kind = 0; kind < tower_kind_cnt; ++kind) addTowerRecord(kind);
        for (int line = 0; line < kTowerLvUpKindCount; ++line) addResearchLine(line);
        for (int skill = 0; skill < tower_basic_skill_cnt; ++skill) {
            auto* record = new TowerBasicSkillData();
            record->name = kTowerSkillKindNames[skill];
            record->t_skill_onwshotcnt = 2.9f;  // truncated: two extra shots
            manager->gameRawData->towerSkillList.push_back(record);
        }
        landRecord.enemy_type = 1;
        skyRecord.enemy_type = 2;
        manager->saveData = std::make_unique<SaveData>();
        vlutils::srand(11);
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = 0;
        PlayScene::m_levelIdx = 0;

        scene = RecordingScene::create();
        scene->retain();
        solver = scene->stageSolver;
        ASSERT_NE(solver, nullptr);
        pop = new RecordingPop(scene);
        scene->towerConstructPop->release();
        scene->towerConstructPop = pop;
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
        engine::Scene* stageScene = engine::Scene::create();
        stageScene->addChild(scene);
        director->runWithScene(stageScene);
        director->mainLoop(1.0f / 60);
        engine::ReleasePool::instance().drain();
    }

    void TearDown() override {
        solver->removeAllTower();
        solver->removeAllBullet();
        engine::ReleasePool::instance().drain();
        engine::Director::getInstance()->end();
        scene->release();
        engine::ReleasePool::instance().drain();
        delete manager->gameRawData;
        manager->gameRawData = savedRaw_;
        AppManagerTest::TearDown();
    }

    TowerData* record(int kind) const { return manager->gameRawData->getTowerData(kTowerKindNames[kind]); }
    TowerBasicLvUpData* line(int towerClass) const {
        return manager->gameRawData->getTowerLvUpData(kTowerLvUpKindNames[towerClass]);
    }

    // A tower of the kind on a base at cell (4, 4), its image at the range centre; built unless
    // told otherwise.
    Tower* build(int kind, bool finish = true) {
        bases.push_back(std::make_unique<TowerBackGroundInfo>(4, 4, TowerBackGroundInfo::kTowerBase, 0));
        solver->addTower(kind, kCentre, kCentre, bases.back().get());
        if (solver->towerList.empty() || bases.back()->tower == nullptr) return nullptr;
        Tower* tower = solver->towerList.back();
        engine::ReleasePool::instance().drain();
        if (finish) tower->constructEnd();
        return tower;
    }

    // An enemy `dx` pixels right and `dy` up of the range centre.
    ProbeEnemy* enemyAt(float dx, float dy = 0.0f, float size = 2.0f) {
        auto* enemy = new ProbeEnemy(&landRecord, engine::Vec2(kCentre + dx, kCentre + dy), size, scene->unitLayer);
        solver->enemyList.push_back(enemy);
        return enemy;
    }

    // Fixed steps of the tower alone.
    static void tick(Tower* tower, int steps) {
        for (int i = 0; i < steps; ++i) tower->onTimer(StageSolver::kFixedStep);
    }

    // The targets of the projectiles fired so far, in firing order; then forgets them.
    std::vector<Enemy*> takeShots() {
        std::vector<Enemy*> targets;
        for (Bullet* bullet : solver->bulletList) targets.push_back(bullet->target);
        solver->removeAllBullet();
        engine::ReleasePool::instance().drain();
        return targets;
    }

    // Engine time, so that actions play.
    static void run(float seconds) {
        const int steps = static_cast<int>(seconds / 0.005f + 0.5f);
        for (int i = 0; i < steps; ++i) engine::Director::getInstance()->mainLoop(0.005f);
    }

    static bool shows(engine::Sprite* sprite, const std::string& frame) {
        return sprite && sprite->getSpriteFrame() &&
               sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }

    RecordingScene* scene = nullptr;
    StageSolver* solver = nullptr;
    RecordingPop* pop = nullptr;
    EnemyData landRecord;
    EnemyData skyRecord;
    std::vector<std::unique_ptr<TowerBackGroundInfo>> bases;

private:
    void addTowerRecord(int kind) {
        auto* r = new TowerData();
        r->name = kTowerKindNames[kind];
        r->kind = kind;
        r->t_kind = kind >= tower_kind_hero_1 ? 4 : kind / 5;
        r->t_type = 3;
        r->t_constructTime = 1.0f;
        r->bullet.b_damage = 10.0f;
        r->bullet.b_shootrange = 200.0f;
        r->bullet.b_reloadtime = 1.0f;
        r->bullet.b_targettime = 0.5f;
        r->bullet.b_onwshotcnt = 1;
        r->bullet.b_canmultishot = 1;
        manager->gameRawData->towerList.push_back(r);
    }
    // Research line n: every rate is level / 100 (speed level / 200); skills 3n, 3n + 1, 3n + 2
    // at 10, 20 and 30 percent.
    void addResearchLine(int n) {
        auto* r = new TowerBasicLvUpData();
        r->name = kTowerLvUpKindNames[n];
        for (int level = 0; level < TowerBasicLvUpData::kLevelCount; ++level) {
            r->lv_up_attack[level] = static_cast<float>(level) / 100.0f;
            r->lv_up_range[level] = static_cast<float>(level) / 100.0f;
            r->lv_up_speed[level] = static_cast<float>(level) / 200.0f;
        }
        r->lv_up_lv5 = 3 * n;
        r->lv_up_lv10 = 3 * n + 1;
        r->lv_up_lv15 = 3 * n + 2;
        r->lv_up_lv5_vlaue = 10.0f;
        r->lv_up_lv10_vlaue = 20.0f;
        r->lv_up_lv15_vlaue = 30.0f;
        manager->gameRawData->towerLvUpList.push_back(r);
    }

    GameRawData* savedRaw_ = nullptr;
};

}  // namespace tower_test
