#pragma once
// Projectiles on a started sample battle: the battle screen runs (so end animations, strikes and
// fire play on the engine's virtual time), the tower pictures are loaded, and a shot is fired
// through the solver's factory from a stand-in tower whose bullet block the test writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/tower_data.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace bullet_test {

// An enemy standing still with a square body of `size` centred on its picture, recording what
// reaches it.
class TargetEnemy : public Enemy {
public:
    Enemy* func() override { return this; }
    TargetEnemy(engine::Vec2 at, float size) {
        alive = true;
        sprite = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, nullptr, nullptr);
        sprite->retain();
        sprite->setContentSize(engine::Size(size, size));
        sprite->setPosition(at);
        collideRect = engine::Rect(0, 0, size, size);
    }
    void setDamage(Bullet* bullet, BulletData* data, float mul) override {
        (void)bullet;
        (void)data;
        calls.push_back("hit");
        muls.push_back(mul);
    }
    void setSubBulletDamage(BulletData*) override { calls.push_back("side"); }
    void setSubHeroBulletDamage(BulletData*) override { calls.push_back("heroSide"); }
    void moveTo(engine::Vec2 at) { sprite->setPosition(at); }

    std::vector<std::string> calls;
    std::vector<float> muls;
};

// Only the record and the kind matter to a shot.
class StandInTower : public Tower {
public:
    StandInTower(int kind_, const BulletData& block) {
        kind = kind_;
        data = new TowerData();
        data->bullet = block;
    }
};

class BulletTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        solver = startBattle();
        ASSERT_NE(solver, nullptr);
        scene = sceneOf(solver);
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
        engine::Scene* stageScene = engine::Scene::create();
        stageScene->addChild(scene);
        director->runWithScene(stageScene);
        director->mainLoop(1.0f / 60);
        // The battle's resource directory, as the game sets it.
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), GRENDMOOR_CONTENT_DIR, std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small"});
        for (const char* sheet : {"common.plist", "tower_0.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        ASSERT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tower/arrow_01.webp"), nullptr);
    }
    void TearDown() override {
        solver->removeAllBullet();
        run(1.0f);
        for (Bullet* bullet : held) bullet->release();
        for (Tower* tower : towers) tower->release();
        engine::Director::getInstance()->end();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        SolverTest::TearDown();
    }

    // A block that flies the base way: gravity 0, range 200, flight time 1 s (T = 0.5 s at 100 px).
    static BulletData block(int effectRange, int homing) {
        BulletData b;
        b.b_damage = 10;
        b.b_shootrange = 200;
        b.b_targettime = 1.0f;
        b.b_gravity = 0.0f;
        b.b_effectrange = effectRange;
        b.b_enemyfollow = homing;
        return b;
    }
    Tower* tower(int kind, const BulletData& b) {
        Tower* t = new StandInTower(kind, b);
        towers.push_back(t);
        return t;
    }
    // On the live list, as the factory puts it; the list's release at the end frees it.
    TargetEnemy* enemyAt(engine::Vec2 at, float size = 40) {
        auto* enemy = new TargetEnemy(at, size);
        enemy->solver = solver;
        solver->enemyList.push_back(enemy);
        return enemy;
    }
    // Fired through the factory; held by the test so it can be read after it ended.
    Bullet* fire(Tower* from, Enemy* at, engine::Vec2 launch = engine::Vec2(200, 200), float delay = 0.0f) {
        const size_t before = solver->bulletList.size();
        solver->addBullet(launch.x, launch.y, from, at, delay);
        if (solver->bulletList.size() == before) return nullptr;
        Bullet* bullet = solver->bulletList.back();
        bullet->retain();
        held.push_back(bullet);
        return bullet;
    }
    // One battle step of the projectiles and their sweep.
    void step() {
        solver->onTimerBullet(StageSolver::kFixedStep);
        solver->checkEnemy();
        solver->checkBullet();
    }
    // Steps until the shot ends or `limit` steps passed; the number of steps taken.
    int flyOut(Bullet* bullet, int limit = 600) {
        int n = 0;
        while (bullet->alive && n < limit) {
            step();
            ++n;
        }
        return n;
    }
    // The engine's virtual time, for actions.
    static void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.01f) engine::Director::getInstance()->mainLoop(0.01f);
    }
    // The tilted-frame aim of a target at `at` seen from `launch`.
    static engine::Vec2 tiltedAim(engine::Vec2 launch, engine::Vec2 at) {
        return engine::Vec2(at.x, launch.y + 0.8660254f * (at.y - launch.y) + 0.5f * Bullet::kStartHeight);
    }
    // The screen point whose tilted aim is `aim`.
    static engine::Vec2 targetForTiltedAim(engine::Vec2 launch, engine::Vec2 aim) {
        return engine::Vec2(aim.x, launch.y + (aim.y - launch.y - 0.5f * Bullet::kStartHeight) / 0.8660254f);
    }

    StageSolver* solver = nullptr;
    solver_test::RecordingScene* scene = nullptr;
    std::vector<Bullet*> held;
    std::vector<Tower*> towers;
};

}  // namespace bullet_test
