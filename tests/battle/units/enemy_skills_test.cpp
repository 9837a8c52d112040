// An enemy's own skill: when it fires, whom it reaches and what it does; and the skill effects
// an enemy receives, with their pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "gamedata/bullet_data.h"
#include "gamedata/enemy_kind.h"
#include "platform/engine/sprite.h"
#include "tests/battle/units/enemy_battle_fixture.h"

namespace enemy_test {
namespace {

using EnemySkills = EnemyBattleTest;

// The kind the skill tests give their skill to: a land enemy of the sample content.
constexpr int kCaster = enemy_kind_orc;
constexpr int kNeighbour = enemy_kind_wolf;

// Gives the kind the skill with its trigger; enemies made afterwards have it.
void giveSkill(EnemyData& data, int skill, int trigger, float value) {
    data.enemy_skill = skill;
    data.enemy_trigger = trigger;
    data.enemy_trigger_value = value;
    data.enemy_skill_range_addrate = data.enemy_skill_time_addrate = data.enemy_skill_value_addrate = 0.0f;
}

// The three triggers against a fixed clock: hit points (once, and again at the death end while
// its value is >= 0), time (every period), death (once, when the death animation has ended).
TEST_F(EnemySkills, TriggersFireByHitPointsTimeAndDeath) {
    giveSkill(record(kCaster), EnemySkill_Heal, EnemyTrigger_Time, 2.0f);
    CountingEnemy* timed = spawnCounting(kCaster);
    step(110);
    EXPECT_EQ(timed->casts, 0);
    seconds(5.0f - 110 * kStep);
    EXPECT_EQ(timed->casts, 2) << "at 2 s and at 4 s";
    EXPECT_FALSE(timed->skillUsed);

    giveSkill(record(kCaster), EnemySkill_Heal, EnemyTrigger_Hp, 15.0f);
    CountingEnemy* wounded = spawnCounting(kCaster);
    seconds(1.0f);
    EXPECT_EQ(wounded->casts, 0);
    wounded->setDamage(wounded->hitPoints - 15.0f, 1.0f);
    step();
    EXPECT_EQ(wounded->casts, 1);
    wounded->setDamage(5.0f, 1.0f);
    seconds(1.0f);
    EXPECT_EQ(wounded->casts, 1) << "an HP trigger is used up";
    wounded->retain();
    wounded->setDamage(1000.0f, 1.0f);
    step();
    EXPECT_EQ(wounded->casts, 2) << "its value is >= 0: once more at the death end";
    wounded->release();

    giveSkill(record(kCaster), EnemySkill_Heal, EnemyTrigger_Die, 0.0f);
    CountingEnemy* doomed = spawnCounting(kCaster);
    seconds(3.0f);
    EXPECT_EQ(doomed->casts, 0);
    doomed->retain();
    doomed->setDamage(1000.0f, 1.0f);
    step();
    EXPECT_EQ(doomed->casts, 1);
    doomed->release();
}

// An enemy that leaves the map or is removed without a kill fires no death skill.
TEST_F(EnemySkills, ADeathSkillNeedsAKill) {
    giveSkill(record(kCaster), EnemySkill_Heal, EnemyTrigger_Die, 0.0f);
    CountingEnemy* gone = spawnCounting(kCaster);
    gone->retain();
    gone->alive = false;
    gone->reachedGoal = true;
    solver->removeEnemy(gone);
    step();
    EXPECT_EQ(gone->casts, 0);
    gone->release();
}

// A damaged record: a period that is not positive fires never (rather than in every step), and
// counts out of range are read as none or as many as there can be.
TEST_F(EnemySkills, ADamagedSkillRecordGetsANeutralResult) {
    for (float period : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE("period " + std::to_string(period));
        giveSkill(record(kCaster), EnemySkill_Heal, EnemyTrigger_Time, period);
        CountingEnemy* enemy = spawnCounting(kCaster);
        seconds(1.0f);
        EXPECT_EQ(enemy->casts, 0);
    }

    EnemySkillData& recall = skillRecord("enemy_skill_recall");
    giveSkill(record(kCaster), EnemySkill_Recall, EnemyTrigger_Time, 1000.0f);
    record(kCaster).enemy_skill_recall_enemy = enemy_kind_wolf;
    Enemy* caster = spawn(kCaster);
    ASSERT_NE(caster, nullptr);
    struct Count {
        float value;
        size_t recalled;
    };
    for (const Count c : {Count{1e30f, 9}, Count{-3.0f, 0}, Count{std::nanf(""), 0}}) {
        SCOPED_TRACE("recall value " + std::to_string(c.value));
        recall.es_effect_vlaue = c.value;
        const size_t before = solver->enemyList.size();
        caster->runSkill();
        EXPECT_EQ(solver->enemyList.size(), before + c.recalled);
    }

    EnemySkillData& stop = skillRecord("enemy_skill_tower_stop");
    stop.es_range = 300;
    stop.es_effect_vlaue = 1e30f;
    record(kCaster).enemy_skill = EnemySkill_TowerStop;
    Tower* tower = towerAt(0, caster->getCollideCheckCenter());
    caster->runSkill();
    EXPECT_TRUE(tower->stopped);
    EXPECT_EQ(tower->stopTapsLeft, INT_MAX);
}

// Rush and the other helping skills reach the neighbours of a matching type inside the reach
// rectangle (R x 0.65 R around the caster), not the caster; invisibility also hides the caster.
TEST_F(EnemySkills, ASkillReachesItsNeighboursOfAMatchingType) {
    ASSERT_EQ(record(enemy_kind_bat).enemy_type, EnemyType_Sky);
    ASSERT_EQ(record(kNeighbour).enemy_type, EnemyType_Land);
    struct Case {
        int skill;
        int types;
        bool caster, landNear, skyNear, landBelow, landFar;
    };
    const Case cases[] = {
        {EnemySkill_Rush, 1, false, true, false, false, false},
        {EnemySkill_Strengthen, 3, false, true, true, false, false},
        {EnemySkill_Invisible, 3, true, true, true, false, false},
        {EnemySkill_Invisible, 2, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("skill " + std::to_string(c.skill) + " types " + std::to_string(c.types));
        EnemySkillData& skill = skillRecord(c.skill == EnemySkill_Rush         ? "enemy_skill_rush"
                                            : c.skill == EnemySkill_Strengthen ? "enemy_skill_strengthen"
                                                                               : "enemy_skill_invisible");
        skill.es_range = 200;
        skill.es_maintainTime = 3.0f;
        skill.es_effect_vlaue = 0.5f;
        skill.es_effect_type = c.types;
        giveSkill(record(kCaster), c.skill, EnemyTrigger_Time, 1000.0f);
        const engine::Vec2 at(400, 300);
        Enemy* caster = spawnAt(kCaster, at);
        Enemy* landNear = spawnAt(kNeighbour, at + engine::Vec2(110, 0));
        Enemy* skyNear = spawnAt(enemy_kind_bat, at + engine::Vec2(-60, 20));
        // The rectangle is 130 high: 65 + half a body of 20 is its reach downwards.
        Enemy* landBelow = spawnAt(kNeighbour, at + engine::Vec2(0, -90));
        Enemy* landFar = spawnAt(kNeighbour, at + engine::Vec2(400, 0));
        ASSERT_TRUE(caster && landNear && skyNear && landBelow && landFar);
        caster->runSkill();
        auto received = [&](Enemy* e) {
            if (c.skill == EnemySkill_Rush) return e->rush.on;
            return c.skill == EnemySkill_Strengthen ? e->strengthen.on : e->invisible;
        };
        EXPECT_EQ(received(caster), c.caster);
        EXPECT_EQ(received(landNear), c.landNear);
        EXPECT_EQ(received(skyNear), c.skyNear);
        EXPECT_EQ(received(landBelow), c.landBelow);
        EXPECT_EQ(received(landFar), c.landFar);
        solver->removeAllEnemy();
    }
}

// Recall: a new formation of at most 9 enemies on the caster's cell, each with the caster's
// goals, road-block mask and goal index; nothing where the caster's field has no way on.
TEST_F(EnemySkills, RecallSummonsAtMostNineOnTheCastersCellWithItsRoute) {
    EnemySkillData& recall = skillRecord("enemy_skill_recall");
    recall.es_effect_vlaue = 12.0f;
    giveSkill(record(kCaster), EnemySkill_Recall, EnemyTrigger_Time, 1000.0f);
    record(kCaster).enemy_skill_recall_enemy = enemy_kind_wolf;
    Enemy* caster = spawn(kCaster);
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(findField(solver->pathMap, goalCell(), 0), nullptr);
    const size_t before = solver->enemyList.size();
    caster->runSkill();
    ASSERT_EQ(solver->enemyList.size(), before + 9);
    EXPECT_EQ(solver->spawnFormation.unitCount, 9);
    EXPECT_EQ(solver->spawnFormation.placedCount, 9);
    auto it = solver->enemyList.begin();
    std::advance(it, static_cast<long>(before));
    for (; it != solver->enemyList.end(); ++it) {
        Enemy* summoned = *it;
        EXPECT_EQ(summoned->kind, enemy_kind_wolf);
        EXPECT_EQ(summoned->cell, caster->cell);
        EXPECT_EQ(summoned->goals, caster->goals);
        EXPECT_EQ(summoned->roadBlockMask, caster->roadBlockMask);
        EXPECT_EQ(summoned->goalIndex, caster->goalIndex);
    }

    // Without a recall kind the skeleton comes.
    record(kCaster).enemy_skill_recall_enemy = -1;
    recall.es_effect_vlaue = 2.0f;
    caster->runSkill();
    EXPECT_EQ(solver->enemyList.back()->kind, enemy_kind_skeleton);

    // A cell the field does not reach: nobody.
    caster->cell = GridCell(-5, -5);
    const size_t now = solver->enemyList.size();
    caster->runSkill();
    EXPECT_EQ(solver->enemyList.size(), now);
}

// Tower stop freezes the basic towers in reach for the skill's time and taps; hero towers are
// immune.
TEST_F(EnemySkills, TowerStopFreezesBasicTowersOnly) {
    EnemySkillData& stop = skillRecord("enemy_skill_tower_stop");
    stop.es_range = 300;
    stop.es_maintainTime = 4.0f;
    stop.es_effect_vlaue = 3.0f;
    giveSkill(record(kCaster), EnemySkill_TowerStop, EnemyTrigger_Time, 1000.0f);
    record(kCaster).enemy_skill_time_addrate = 0.5f;
    record(kCaster).enemy_skill_value_addrate = 0.4f;
    const engine::Vec2 at(500, 300);
    Enemy* caster = spawnAt(kCaster, at);
    ASSERT_NE(caster, nullptr);
    std::vector<Tower*> basic;
    for (int towerClass = 0; towerClass < 4; ++towerClass)
        basic.push_back(towerAt(towerClass, at + engine::Vec2(50, 0)));
    Tower* hero = towerAt(4, at + engine::Vec2(-50, 0));
    Tower* far = towerAt(0, at + engine::Vec2(600, 0));
    caster->runSkill();
    for (Tower* tower : basic) {
        EXPECT_TRUE(tower->stopped) << tower->towerClass;
        EXPECT_FLOAT_EQ(tower->stopTimeLeft, 6.0f);
        EXPECT_EQ(tower->stopTapsLeft, 4);
        EXPECT_EQ(tower->stopEffect, 3);
    }
    EXPECT_FALSE(hero->stopped);
    EXPECT_FALSE(far->stopped);
}

// The pictures of the effects received: tags, places, scales; a running effect is not renewed.
TEST_F(EnemySkills, EffectsReceivedShowTheirPicturesAndAreNotRenewed) {
    Enemy* enemy = spawn(kCaster);
    ASSERT_NE(enemy, nullptr);
    const float width = enemy->getCollideCheckWidth();
    ASSERT_GT(width, 0.0f);
    const engine::Vec2 bodyCentre = enemy->collideRect.origin +
                                    engine::Vec2(enemy->collideRect.size.width / 2, enemy->collideRect.size.height / 2);
    EnemySkillData rush{"enemy_skill_rush", EnemySkill_Rush, 100, 2.0f, 0.5f, 3};
    enemy->effectSkill(&rush, 0.5f, 1.0f);
    EXPECT_TRUE(enemy->rush.on);
    EXPECT_FLOAT_EQ(enemy->rush.time, 3.0f);
    EXPECT_FLOAT_EQ(enemy->rush.ratio, 1.0f);
    engine::Node* speedup = enemy->sprite->getChildByTag(Enemy::kRushTag);
    ASSERT_NE(speedup, nullptr);
    EXPECT_EQ(speedup->getLocalZOrder(), -1);
    EXPECT_EQ(speedup->getPosition(), enemy->footOffset);
    EXPECT_FLOAT_EQ(speedup->getScaleX(), 0.8f * width / 80.0f);

    EnemySkillData strengthen{"enemy_skill_strengthen", EnemySkill_Strengthen, 100, 2.0f, 0.3f, 3};
    enemy->effectSkill(&strengthen, 0, 0);
    engine::Node* shield = enemy->sprite->getChildByTag(Enemy::kStrengthenTag);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getPosition(), bodyCentre);
    EXPECT_FLOAT_EQ(shield->getScaleX(), width / 50.0f);
    EXPECT_FLOAT_EQ(shield->getScaleY(), width / 80.0f);
    seconds(1.0f);
    EnemySkillData stronger{"enemy_skill_strengthen", EnemySkill_Strengthen, 100, 9.0f, 0.9f, 3};
    enemy->effectSkill(&stronger, 0, 0);
    EXPECT_FLOAT_EQ(enemy->strengthen.ratio, 0.3f);
    EXPECT_NEAR(enemy->strengthen.time, 1.0f, 0.02f);
    seconds(1.1f);
    EXPECT_FALSE(enemy->strengthen.on);
    EXPECT_EQ(enemy->sprite->getChildByTag(Enemy::kStrengthenTag), nullptr);
    EXPECT_TRUE(enemy->rush.on);
    seconds(1.0f);
    EXPECT_FALSE(enemy->rush.on);
    EXPECT_EQ(enemy->sprite->getChildByTag(Enemy::kRushTag), nullptr);

    // A heal picture plays once and goes; the heal itself stops at the maximum.
    enemy->hitPoints = 1.0f;
    const size_t children = enemy->sprite->getChildren().size();
    EnemySkillData heal{"enemy_skill_heal", EnemySkill_Heal, 100, 0.0f, 5.0f, 3};
    enemy->effectSkill(&heal, 0, 1.0f);
    EXPECT_FLOAT_EQ(enemy->hitPoints, 11.0f);
    EXPECT_EQ(enemy->sprite->getChildren().size(), children + 1);
    frames(1.0f);
    EXPECT_EQ(enemy->sprite->getChildren().size(), children);
}

// A shield's icon removes itself after 1.56 s while the shield runs on; the shield's end then
// finds no icon to remove.
TEST_F(EnemySkills, AShieldOutlivesItsIcon) {
    struct Case {
        int skill;
        int tag;
        int damageKind;
    };
    for (const Case c : {Case{EnemySkill_ArcherShield, Enemy::kArcherShieldTag, 0},
                         Case{EnemySkill_BombShield, Enemy::kBombShieldTag, 1},
                         Case{EnemySkill_MagicianShield, Enemy::kMagicianShieldTag, 2}}) {
        SCOPED_TRACE("skill " + std::to_string(c.skill));
        Enemy* enemy = spawn(kCaster);
        ASSERT_NE(enemy, nullptr);
        EnemySkillData shield{"shield", c.skill, 100, 3.0f, 0.5f, 3};
        enemy->effectSkill(&shield, 0, 0);
        engine::Node* icon = enemy->sprite->getChildByTag(c.tag);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
        const float centreX = enemy->collideRect.origin.x + enemy->collideRect.size.width / 2;
        EXPECT_EQ(icon->getPosition(), engine::Vec2(centreX, enemy->sprite->getContentSize().height + 12.0f));
        seconds(1.6f);
        EXPECT_EQ(enemy->sprite->getChildByTag(c.tag), nullptr);
        ASSERT_TRUE(enemy->magicianShield.on || enemy->archerShield.on || enemy->bombShield.on);
        BulletData hit;
        hit.b_kind = c.damageKind;
        hit.b_damage = 10.0f;
        enemy->hitPoints = 100.0f;
        enemy->setDamage(nullptr, &hit, 1.0f);
        EXPECT_FLOAT_EQ(enemy->hitPoints, 95.0f) << "the shield still holds";
        seconds(1.5f);
        EXPECT_FALSE(enemy->archerShield.on || enemy->bombShield.on || enemy->magicianShield.on);
    }
}

}  // namespace
}  // namespace enemy_test
