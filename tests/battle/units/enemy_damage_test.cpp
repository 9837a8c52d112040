// How much of a hit reaches an enemy, and what its kill pays.

#include <gtest/gtest.h>

#include <cmath>

#include "battle/rules/stage_data.h"
#include "battle/units/skill.h"
#include "gamedata/bullet_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/hero_skill_data.h"
#include "tests/battle/units/enemy_battle_fixture.h"

namespace enemy_test {
namespace {

using EnemyDamage = EnemyBattleTest;

BulletData shot(int damageKind, float damage = 100.0f) {
    BulletData data;
    data.b_kind = damageKind;
    data.b_damage = damage;
    return data;
}

// One hit of 100 through every reduction there is, in its order.
TEST_F(EnemyDamage, AProjectileHitTakesDefenceStrengthenShieldAndSplashInTurn) {
    struct Case {
        const char* what;
        int damageKind;
        float defence;  // the ratio of the hit's own damage kind
        float strengthen, archerShield, bombShield, magicianShield;
        float mul;
        bool invisible;
        float expected;
    };
    const Case cases[] = {
        {"defence 0.5, strengthen 0.2, archer shield 0.3", 0, 0.5f, 0.2f, 0.3f, 0, 0, 1, false, 28.0f},
        {"a negative defence changes nothing", 1, -0.5f, 0, 0, 0, 0, 1, false, 100.0f},
        {"a defence of 1 blocks the kind", 2, 1.0f, 0, 0, 0, 0, 1, false, 0.0f},
        {"a shield of another kind does not help", 0, 0, 0, 0, 0.5f, 0.5f, 1, false, 100.0f},
        {"the bomb shield", 1, 0, 0, 0.9f, 0.5f, 0, 1, false, 50.0f},
        {"the magician shield covers slow shots too", 3, 0, 0, 0, 0, 0.25f, 1, false, 75.0f},
        {"splash at half share", 2, 0.5f, 0, 0, 0, 0, 0.5f, false, 25.0f},
        {"invisible", 0, 0, 0, 0, 0, 0, 1, true, 0.0f},
        {"a damage kind outside 0-3 skips the defence", 7, 0.5f, 0, 0, 0, 0, 1, false, 100.0f},
        {"a splash share that is no number", 0, 0, 0, 0, 0, 0, std::nanf(""), false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy* enemy = spawn(enemy_kind_orc);
        ASSERT_NE(enemy, nullptr);
        enemy->hitPoints = 1000.0f;
        if (c.damageKind >= 0 && c.damageKind <= 3) enemy->defenceRatios[static_cast<size_t>(c.damageKind)] = c.defence;
        auto effect = [](float ratio) { return Enemy::SkillEffect{ratio > 0.0f, 5.0f, ratio}; };
        enemy->strengthen = effect(c.strengthen);
        enemy->archerShield = effect(c.archerShield);
        enemy->bombShield = effect(c.bombShield);
        enemy->magicianShield = effect(c.magicianShield);
        enemy->invisible = c.invisible;
        BulletData data = shot(c.damageKind);
        enemy->setDamage(nullptr, &data, c.mul);
        EXPECT_NEAR(1000.0f - enemy->hitPoints, c.expected, 1e-3f);
        EXPECT_EQ(enemy->hitCount, c.expected > 0.0f ? 1 : 0);
    }
}

// A player skill takes only the skill resistance: strengthen, shields and invisibility do not
// stand against it, and poison ticks reach an invisible enemy too.
TEST_F(EnemyDamage, PlayerSkillsAndPoisonReachWhatProjectilesDoNot) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    enemy->hitPoints = 1000.0f;
    enemy->defenceRatios[6] = 0.25f;  // player-skill damage
    enemy->strengthen = {true, 5.0f, 0.5f};
    enemy->archerShield = enemy->bombShield = enemy->magicianShield = {true, 5.0f, 0.5f};
    enemy->invisible = true;
    enemy->invisibleTime = 5.0f;

    BulletData arrow = shot(0);
    enemy->setDamage(nullptr, &arrow, 1.0f);
    EXPECT_FLOAT_EQ(enemy->hitPoints, 1000.0f);

    HeroSkillData fire;
    fire.kind = 0;
    fire.skill_damage = 100.0f;
    enemy->setDamage(nullptr, &fire, 1.0f);
    EXPECT_FLOAT_EQ(enemy->hitPoints, 925.0f);

    BulletData poison = shot(0, 0.0f);
    poison.b_poison = 10.0f;
    poison.b_poison_interval = 0.3f;
    poison.b_poison_time = 1.0f;
    enemy->setSubBulletDamage(&poison);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(enemy->hitPoints, 915.0f);
}

// Two splashes in one step both reach an enemy they kill: the first pays, the second finds it
// dead. The reward is 0 in the first challenge mission only.
TEST_F(EnemyDamage, AKillPaysItsRewardOnceAndQueuesOneRemoval) {
    struct Case {
        int mode, mission;
        bool paid;
    };
    for (const Case c : {Case{0, 0, true}, Case{2, 1, false}, Case{2, 4, true}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " mission " + std::to_string(c.mission));
        PlayScene::m_gamemode = c.mode;
        solver->chmissionidx = c.mission;
        Enemy* enemy = spawn(enemy_kind_orc);
        ASSERT_NE(enemy, nullptr);
        enemy->hitPoints = 10.0f;
        const float gold = solver->stageData->getResource();
        const int refreshes = scene->notices.uiRefreshes;
        BulletData bomb = shot(1, 50.0f);
        bomb.b_effectrange = 200;
        const engine::Vec2 at = enemy->getCollideCheckCenter();
        solver->effectBullet(nullptr, at.x, at.y, &bomb);
        solver->effectBullet(nullptr, at.x, at.y, &bomb);

        EXPECT_FALSE(enemy->alive);
        EXPECT_FLOAT_EQ(enemy->hitPoints, 0.0f);
        EXPECT_EQ(enemy->hitCount, 1);
        EXPECT_FLOAT_EQ(solver->stageData->getResource(),
                        gold + (c.paid ? static_cast<float>(record(enemy_kind_orc).enemy_reward) : 0.0f));
        EXPECT_EQ(scene->notices.uiRefreshes, refreshes + 1);
        EXPECT_EQ(std::count(solver->enemyRemoveList.begin(), solver->enemyRemoveList.end(), enemy), 1);
        step();
        EXPECT_FALSE(listHolds(solver->enemyList, enemy));
    }
    PlayScene::m_gamemode = 0;
}

// Values of a damaged record that are no number neither kill nor heal.
TEST_F(EnemyDamage, DamageAndHealsThatAreNoNumberChangeNothing) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    enemy->hitPoints = 10.0f;
    enemy->setDamage(std::nanf(""), 1.0f);
    enemy->setHeal(std::nanf(""));
    enemy->setHeal(-5.0f);
    EXPECT_TRUE(enemy->alive);
    EXPECT_FLOAT_EQ(enemy->hitPoints, 10.0f);
}

// A hero shot's kill also pays the hero kill reward (one gold and one mana; without the icons'
// pictures they are paid at once).
TEST_F(EnemyDamage, AHeroShotsKillAlsoPaysTheHeroReward) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    enemy->hitPoints = 5.0f;
    const float gold = solver->stageData->getResource();
    enemy->setDamageHeroBullet(nullptr, 4.0f, 1.0f);
    EXPECT_TRUE(enemy->alive);
    EXPECT_FLOAT_EQ(solver->stageData->getResource(), gold);
    enemy->setDamageHeroBullet(nullptr, 4.0f, 1.0f);
    EXPECT_FALSE(enemy->alive);
    EXPECT_FLOAT_EQ(solver->stageData->getResource(),
                    gold + static_cast<float>(record(enemy_kind_orc).enemy_reward) + 1.0f);
}

}  // namespace
}  // namespace enemy_test
