// The projectile base: the ballistic solution, the launch delay, the step's phases and the hit
// table, and flight times that are not usable numbers.

#include <cmath>

#include "gamedata/tower_basic_skill_data.h"
#include "gamedata/tower_kind.h"
#include "tests/battle/units/bullet_fixture.h"

namespace bullet_test {
namespace {

constexpr float kDt = StageSolver::kFixedStep;
const engine::Vec2 kLaunch(200, 200);

// A shot whose tilted aim lies 100 px away (60 across, 80 up): T = 1 s x 100 / 200.
TEST_F(BulletTest, GravityZeroShotPlansItsPhasesFromTheDistance) {
    TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)), 400);
    Bullet* shot = fire(tower(tower_kind_mage, block(0, 1)), enemy);
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(shot->aimPoint.x, 260.0f, 1e-3f);
    EXPECT_NEAR(shot->aimPoint.y, 280.0f, 1e-3f);
    EXPECT_NEAR(shot->flightTime, 0.5f, 1e-5f);
    EXPECT_EQ(shot->speed, static_cast<int>(std::sqrt(200.0f * 200.0f + 0.0025f * 0.0025f)));

    // The body covers the whole flight, so the hit waits only for arming and 0.75 T.
    float armedAt = -1, lineFrom = -1, hitAt = -1;
    for (int i = 0; i < 60 && shot->alive; ++i) {
        step();
        if (armedAt < 0 && shot->armed) armedAt = shot->elapsed;
        if (lineFrom < 0 && shot->curPos.z == 0.0f) lineFrom = shot->elapsed;
        if (!shot->alive) hitAt = shot->elapsed;
    }
    // Each phase begins in the first step at or past its time.
    EXPECT_GE(armedAt, 0.25f - 1e-5f);
    EXPECT_LT(armedAt - kDt, 0.25f - 1e-5f);
    EXPECT_GT(lineFrom, 0.325f);
    EXPECT_LE(lineFrom - kDt, 0.325f);
    EXPECT_GE(hitAt, 0.375f - 1e-5f);
    EXPECT_LT(hitAt - kDt, 0.375f - 1e-5f);
    EXPECT_EQ(enemy->calls, (std::vector<std::string>{"side", "hit"}));
    EXPECT_EQ(shot->endAnim, 0);
}

// With gravity the arc, carried on to T, comes down on the target's screen point at height 0.
TEST_F(BulletTest, GravityArcEndsOnTheAimPointAtT) {
    for (engine::Vec2 at : {engine::Vec2(320, 150), engine::Vec2(90, 330), engine::Vec2(200, 60)}) {
        BulletData b = block(40, 0);
        b.b_gravity = 300;
        b.b_targettime = 0.6f;
        Bullet* shot = fire(tower(tower_kind_bomb, b), enemyAt(at));
        const float t = shot->flightTime;
        EXPECT_FLOAT_EQ(t, 0.6f) << "not scaled by the distance";
        const float wx = shot->velocity.x * t, wy = shot->velocity.y * t;
        const float wh = shot->velocity.z * t - 0.5f * shot->gravity * t * t;
        EXPECT_NEAR(shot->startPos.x + wx, at.x, 1e-2f);
        EXPECT_NEAR(shot->startPos.y + 0.8660254f * wy + 0.5f * wh, at.y, 1e-2f);
        EXPECT_NEAR(shot->startPos.z + 0.8660254f * wh - 0.5f * wy, 0.0f, 1e-2f);
    }
}

// The splash, homing and target columns of the hit table, each shot either able to meet its
// test or not (the target carried off right after the launch).
TEST_F(BulletTest, HitTableOutcomes) {
    enum Outcome { kExplode, kStrike, kVanishWithEnd, kVanish };
    struct Case {
        const char* name;
        bool targetAlive;
        int effectRange;
        int homing;
        bool reachable;
        Outcome outcome;
        float earliest, latest;  // in T
    };
    const Case cases[] = {
        {"splash homing", true, 40, 1, true, kExplode, 0.75f, 1.0f},
        {"splash homing, out of reach", true, 40, 1, false, kExplode, 1.35f, 1.4f},
        {"splash on the ground", true, 40, 0, true, kExplode, 0.75f, 1.35f},
        {"splash on the ground, target gone", true, 40, 0, false, kExplode, 0.75f, 1.35f},
        {"single homing", true, 0, 1, true, kStrike, 0.75f, 1.0f},
        {"single homing, out of reach", true, 0, 1, false, kVanish, 1.35f, 1.4f},
        {"single on the ground", true, 0, 0, true, kVanishWithEnd, 0.75f, 1.35f},
        {"dead target, splash", false, 40, 1, true, kExplode, 0.75f, 1.35f},
        {"dead target, single", false, 0, 1, true, kVanishWithEnd, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Vec2 at = targetForTiltedAim(kLaunch, engine::Vec2(260, 280));
        TargetEnemy* enemy = enemyAt(at);
        enemy->alive = c.targetAlive;
        Bullet* shot = fire(tower(tower_kind_mage, block(c.effectRange, c.homing)), enemy);
        EXPECT_EQ(shot->target != nullptr, c.targetAlive);
        enemy->alive = true;  // whatever reaches it is recorded
        if (!c.reachable) enemy->moveTo(engine::Vec2(3000, 3000));
        flyOut(shot);
        ASSERT_FALSE(shot->alive);
        const float t = shot->flightTime;
        EXPECT_GE(shot->elapsed, c.earliest * t - 1e-5f);
        EXPECT_LE(shot->elapsed, c.latest * t + kDt);
        const bool damaged = !enemy->calls.empty();
        switch (c.outcome) {
            case kExplode:
                EXPECT_EQ(shot->endAnim, 1);
                // The splash lands where the shot is; only a target still there takes it.
                EXPECT_EQ(damaged, c.reachable);
                if (damaged) {
                    EXPECT_EQ(enemy->calls, (std::vector<std::string>{"side", "hit"}));
                }
                break;
            case kStrike:
                EXPECT_EQ(shot->endAnim, 0);
                EXPECT_EQ(enemy->calls, (std::vector<std::string>{"side", "hit"}));
                EXPECT_EQ(enemy->muls, std::vector<float>{1.0f});
                break;
            case kVanishWithEnd:
            case kVanish:
                EXPECT_EQ(shot->endAnim, c.outcome == kVanishWithEnd ? 1 : 0);
                EXPECT_FALSE(damaged);
                break;
        }
        solver->removeAllEnemy();
    }
}

// The shot at an enemy that dies in flight flies on to the aim and no longer homes.
TEST_F(BulletTest, TargetQueuedForRemovalLeavesTheShotOnItsAim) {
    TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)));
    Bullet* shot = fire(tower(tower_kind_bomb, block(40, 1)), enemy);
    step();
    enemy->alive = false;
    solver->removeEnemy(enemy);
    EXPECT_EQ(shot->target, nullptr);
    flyOut(shot);
    EXPECT_EQ(shot->endAnim, 1);
    EXPECT_LE(shot->elapsed, 1.35f * shot->flightTime + kDt);
    EXPECT_NEAR(shot->curPos.x, 260.0f, 20.0f);
    EXPECT_NEAR(shot->curPos.y, 280.0f, 20.0f);
}

// Invisible and still while the delay runs; the step that ends it is the first flight step.
TEST_F(BulletTest, LaunchDelayKeepsTheShotHiddenAndStill) {
    TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)));
    Bullet* shot = fire(tower(tower_kind_archer, block(0, 1)), enemy, kLaunch, 0.1f);
    ASSERT_NE(shot->sprite, nullptr);
    int steps = 0;
    while (!shot->fired) {
        EXPECT_FALSE(shot->sprite->isVisible());
        EXPECT_EQ(shot->sprite->getPosition(), kLaunch);
        step();
        ++steps;
    }
    EXPECT_EQ(steps, 6) << "0.1 s is reached in the sixth step";
    EXPECT_TRUE(shot->sprite->isVisible());
    EXPECT_FLOAT_EQ(shot->elapsed, kDt);
    EXPECT_NE(shot->sprite->getPosition(), kLaunch);
}

// A flight time of 0, infinite or NaN becomes one step: the shot stays finite and ends.
TEST_F(BulletTest, UnusableFlightTimesBecomeOneStep) {
    struct Case {
        const char* name;
        float targetTime, shootRange;
        engine::Vec2 at;
        bool flame;  // the flame's own solution never scales by distance
    };
    const Case cases[] = {
        {"aimed at its launch point", 1.0f, 200, targetForTiltedAim(kLaunch, kLaunch), false},
        {"range 0", 1.0f, 0, engine::Vec2(300, 300), false},
        {"range 0 at its launch point", 1.0f, 0, targetForTiltedAim(kLaunch, kLaunch), false},
        {"flight time 0", 0.0f, 200, engine::Vec2(300, 300), true},
        {"flight time NaN", std::nanf(""), 200, engine::Vec2(300, 300), true},
        {"flight time infinite", INFINITY, 200, engine::Vec2(300, 300), true},
    };
    for (int kind : {tower_kind_archer, tower_kind_bomb, tower_kind_flame, tower_kind_warlock}) {
        for (const Case& c : cases) {
            if (kind == tower_kind_flame && !c.flame) continue;
            SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
            BulletData b = block(kind == tower_kind_bomb ? 40 : 0, 0);
            b.b_targettime = c.targetTime;
            b.b_shootrange = c.shootRange;
            Bullet* shot = fire(tower(kind, b), enemyAt(c.at));
            EXPECT_FLOAT_EQ(shot->flightTime, Bullet::kMinFlightTime);
            EXPECT_TRUE(std::isfinite(shot->velocity.x) && std::isfinite(shot->velocity.y) &&
                        std::isfinite(shot->velocity.z));
            const int steps = flyOut(shot);
            EXPECT_FALSE(shot->alive);
            EXPECT_LE(steps, 3);
            EXPECT_TRUE(std::isfinite(shot->curPos.x) && std::isfinite(shot->curPos.y));
            solver->removeAllEnemy();
        }
    }
}

// The factory's table allows a shot without an enemy: it aims at its own launch point.
TEST_F(BulletTest, ShotWithoutEnemyAimsAtItsLaunchPoint) {
    Bullet* shot = fire(tower(tower_kind_archer, block(0, 0)), nullptr, engine::Vec2(120, 80));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->target, nullptr);
    EXPECT_EQ(shot->aimScreen, engine::Vec3(120, 80, 0));
    flyOut(shot, 10);
    EXPECT_FALSE(shot->alive);
    EXPECT_EQ(shot->endAnim, 1);
}

// The skill roll's values join the copied block; without a won roll the block is the tower's.
TEST_F(BulletTest, WonSkillRollAddsTheSkillToTheCopiedBlock) {
    BulletData b = block(30, 1);
    b.attackBonus = 2;
    b.b_move_reduce = 0.2f;
    Tower* from = tower(tower_kind_cold, b);
    TowerBasicSkillData skill;
    skill.t_skill_damage = 5;
    skill.t_skill_damagerange = 1.5f;
    skill.t_skill_effectrange = 10.7f;
    skill.t_skill_move_reduce = 0.1f;
    skill.t_skill_poison_time = 3;
    from->skillData = &skill;

    Bullet* plain = fire(from, nullptr);
    EXPECT_FALSE(plain->skillShot);
    EXPECT_FLOAT_EQ(plain->data.b_damage, 10);
    EXPECT_FLOAT_EQ(plain->data.attackBonus, 2);
    EXPECT_EQ(plain->data.b_effectrange, 30);

    from->skillFired = true;
    Bullet* skilled = fire(from, nullptr);
    EXPECT_TRUE(skilled->skillShot);
    EXPECT_FLOAT_EQ(skilled->data.b_damage, 15);
    EXPECT_FLOAT_EQ(skilled->data.b_damagerange, 1.5f);
    EXPECT_EQ(skilled->data.b_effectrange, 40);
    EXPECT_FLOAT_EQ(skilled->data.b_move_reduce, 0.3f);
    EXPECT_FLOAT_EQ(skilled->data.b_poison_time, 3);
    EXPECT_FLOAT_EQ(skilled->data.attackBonus, 2);

    // Later changes of the tower do not reach a shot in the air.
    from->data->bullet.b_damage = 99;
    EXPECT_FLOAT_EQ(skilled->data.b_damage, 15);
    from->skillData = nullptr;
}

// Each kind fires its own picture, hidden on the projectile layer until the launch.
TEST_F(BulletTest, FactoryMakesEachKindsClassAndAnArrowOutsideTheTable) {
    struct Case {
        int kind;
        const char* picture;
    };
    const Case cases[] = {{tower_kind_archer, "tower/arrow_01.webp"},     {tower_kind_musket, nullptr},
                          {tower_kind_bigbomb, "tower/bomb.webp"},        {tower_kind_sorcerer, "tower/magic_bullet.webp"},
                          {tower_kind_warlock, "tower/tower_warlock_ball.webp"}, {tower_kind_alchemist, "tower/ice_bullet.webp"},
                          {40, "tower/arrow_01.webp"},                    {-2, "tower/arrow_01.webp"}};
    for (const Case& c : cases) {
        Bullet* shot = fire(tower(c.kind, block(0, 0)), nullptr);
        ASSERT_NE(shot, nullptr) << c.kind;
        EXPECT_EQ(shot->kind, c.kind);
        ASSERT_NE(shot->sprite, nullptr) << c.kind;
        EXPECT_EQ(shot->sprite->getParent(), scene->bulletLayer);
        EXPECT_FALSE(shot->sprite->isVisible());
        if (c.picture) {
            EXPECT_EQ(shot->sprite->getSpriteFrame(),
                      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.picture))
                << c.kind;
        }
    }
}

}  // namespace
}  // namespace bullet_test
