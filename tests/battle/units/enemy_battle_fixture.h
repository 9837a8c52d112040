#pragma once
// A battle on the sample content's first stage whose screen runs (so the sprites' actions play)
// but whose battle timer is off: the tests step the enemies themselves, one fixed step at a time,
// with the removal sweep and one engine frame of the same length after each.
//
// Every enemy picture is a frame of one test texture: the main pictures 40 x 40 (so every
// collision box is 40 x 40, centred on the sprite's position), the effect pictures at the
// sizes the tests check their scales against.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/boss_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_skill_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/squad_data.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace enemy_test {

constexpr float kStep = StageSolver::kFixedStep;
constexpr float kBody = 40.0f;  // width and height of every enemy's main picture

// An enemy of any kind that counts its skill casts (runSkill) and can run code at each one.
class CountingEnemy : public Enemy {
public:
    void runSkill() override {
        ++casts;
        Enemy::runSkill();
    }
    Enemy* func() override { return this; }
    int casts = 0;
};

class EnemyBattleTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        solver = startBattle();
        ASSERT_NE(solver, nullptr);
        ASSERT_FALSE(solver->stageData->wavePointList.empty());
        ASSERT_FALSE(solver->stageData->goalPointList.empty());
        scene = sceneOf(solver);
        scene->unschedule(&PlayScene::onBattleTimer);
        director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
        engine::Scene* root = engine::Scene::create();
        root->addChild(scene);
        director->runWithScene(root);
        director->mainLoop(kStep);

        sheet = engine::Texture2D::createWithSize("enemy-test-sheet", 256, 256);
        sheet->retain();
        for (const EnemySpriteData* record : raw().enemySpriteList)
            addFrame("char/" + record->enemy_main + ".webp", kBody, kBody);
        for (const char* bar : {"game/hp_bar_largebg.webp", "common/hp_bar_large0.webp", "common/hp_bar_large1.webp"})
            addFrame(bar, 100, 8);
        for (int i = 0; i < 7; ++i) addFrame("effect/slow" + std::to_string(i) + ".webp", 64, 32);
        for (int i = 0; i < 4; ++i) addFrame("effect/speedup" + std::to_string(i) + ".webp", 80, 32);
        for (int i = 0; i < 9; ++i) addFrame("effect/heal" + std::to_string(i) + ".webp", 64, 64);
        for (int i = 0; i < 7; ++i) addFrame("effect/shield" + std::to_string(i) + ".webp", 50, 80);
        for (const char* icon : {"effect/damegedown_arrow.webp", "effect/damegedown_bomb.webp",
                                 "effect/damegedown_magic.webp"})
            addFrame(icon, 32, 32);
    }

    void TearDown() override {
        solver->removeAllEnemy();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        sheet->release();
        director->end();
        director->mainLoop(kStep);
        SolverTest::TearDown();
    }

    void addFrame(const std::string& name, float width, float height) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(sheet, engine::Rect(0, 0, width, height)), name);
    }

    GameRawData& raw() { return *manager->gameRawData; }
    // The record of a kind, to be changed before the enemy is made (hit points, skill) or after.
    EnemyData& record(int kind) { return *raw().getEnemyData(kind); }
    EnemySkillData& skillRecord(const char* name) { return *raw().getEnemySkillData(name); }

    GridCell spawnCell() const { return *solver->stageData->wavePointList[0]; }
    GridCell goalCell() const { return *solver->stageData->goalPointList[0]; }
    float cellSize() const { return static_cast<float>(solver->stageData->cellSize); }

    // An enemy made by the battle's factory on the first spawn point, walking to the first goal,
    // as a group of one.
    Enemy* spawn(int kind) {
        SquadData squad;
        squad.goals = {goalCell()};
        solver->spawnFormation.clear();
        solver->spawnFormation.unitCount = 1;
        const size_t before = solver->enemyList.size();
        solver->addEnemy(kind, -1, 0, &squad, spawnCell(), 0);
        EXPECT_EQ(solver->enemyList.size(), before + 1) << "kind " << kind;
        return solver->enemyList.size() > before ? solver->enemyList.back() : nullptr;
    }
    // The same, standing with its body centred on that pixel.
    Enemy* spawnAt(int kind, engine::Vec2 centre) {
        Enemy* enemy = spawn(kind);
        if (enemy) place(enemy, centre);
        return enemy;
    }
    static void place(Enemy* enemy, engine::Vec2 centre) {
        enemy->sprite->setPosition(centre - enemy->getCollideCheckCenter() + enemy->sprite->getPosition());
    }

    // A counting enemy of the kind, set up as the factory sets one up.
    CountingEnemy* spawnCounting(int kind) {
        SquadData squad;
        squad.goals = {goalCell()};
        solver->spawnFormation.clear();
        solver->spawnFormation.unitCount = 1;
        auto* enemy = new CountingEnemy();
        enemy->init(kind, 0, solver, &squad, &solver->grid, &solver->pathMap, scene->unitLayer);
        enemy->start(spawnCell().x * cellSize(), spawnCell().y * cellSize(), 0);
        solver->enemyList.push_back(enemy);
        return enemy;
    }

    // A tower of the class (0-3 basic, 4 hero) whose 60 x 60 picture is centred on that pixel.
    Tower* towerAt(int towerClass, engine::Vec2 centre) {
        Tower* tower = addTestTower(solver, "tower" + std::to_string(solver->towerList.size()));
        tower->towerClass = towerClass;
        tower->imagePos = centre;
        tower->image = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, nullptr, nullptr);
        tower->image->setContentSize(engine::Size(60, 60));
        tower->image->retain();  // the tower's own reference, released by its destructor
        return tower;
    }

    // n fixed steps: every live enemy, the removal sweep, and an engine frame for the actions.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            solver->onTimerEnemy(kStep);
            solver->checkEnemy();
            director->mainLoop(kStep);
        }
    }
    void seconds(float s) { step(static_cast<int>(s / kStep + 0.5f)); }
    // Engine frames only: actions play, the battle stands still.
    void frames(float s) {
        for (int i = 0; i < static_cast<int>(s / kStep + 0.5f); ++i) director->mainLoop(kStep);
    }

    static bool listHolds(const std::list<Enemy*>& list, const Enemy* enemy) {
        for (const Enemy* e : list)
            if (e == enemy) return true;
        return false;
    }

    StageSolver* solver = nullptr;
    solver_test::RecordingScene* scene = nullptr;
    engine::Director* director = nullptr;
    engine::Texture2D* sheet = nullptr;
};

}  // namespace enemy_test
