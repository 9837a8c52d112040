// The four slow and poison slots of an enemy: what fills them, how they add up, their ticks,
// their pictures, and healing.

#include <gtest/gtest.h>

#include <functional>

#include "battle/units/skill.h"
#include "gamedata/bullet_data.h"
#include "gamedata/enemy_kind.h"
#include "platform/engine/sprite.h"
#include "tests/battle/units/enemy_battle_fixture.h"

namespace enemy_test {
namespace {

using EnemySlots = EnemyBattleTest;

BulletData slowShot(float ratio, float time) {
    BulletData data;
    data.b_move_reduce = ratio;
    data.b_move_reduce_time = time;
    return data;
}

BulletData poisonShot(float damage, float interval, float time) {
    BulletData data;
    data.b_poison = damage;
    data.b_poison_interval = interval;
    data.b_poison_time = time;
    return data;
}

// A player skill of the kind (1 meteor, 2 sticky) and level, with a slow and a poison.
struct TestSkill {
    TestSkill(int kind, int level) {
        skill = new Skill();
        skill->kind = kind;
        skill->level = level;
        skill->skillRecord.skill_move_reduce = 0.4f;
        skill->skillRecord.skill_move_reduce_time = 2.0f;
        skill->skillRecord.skill_poison = 5.0f;
        skill->skillRecord.skill_poison_interval = 0.5f;
        skill->skillRecord.skill_poison_time = 2.0f;
        skill->skillRecord.skill_lv15 = 100.0f;  // the meteor's slow roll always wins
    }
    ~TestSkill() { skill->release(); }
    Skill* skill;
};

// A second slow of a running slot is ignored, whichever tower fires it; once the first has run
// out a new one takes the slot.
TEST_F(EnemySlots, ARunningSlowIsNeitherRenewedNorReplaced) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    BulletData first = slowShot(0.5f, 1.0f), stronger = slowShot(0.8f, 5.0f);
    enemy->setSubBulletDamage(&first);
    seconds(0.5f);
    enemy->setSubBulletDamage(&stronger);
    const Enemy::EffectSlot& slot = enemy->effectSlots[Enemy::kTowerSlot];
    EXPECT_FLOAT_EQ(slot.slowRatio, 0.5f);
    EXPECT_NEAR(slot.slowTime, 0.5f, 0.02f);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(slot.slowTime, 0.0f);
    EXPECT_FLOAT_EQ(slot.slowRatio, 0.0f);
    enemy->setSubBulletDamage(&stronger);
    EXPECT_FLOAT_EQ(slot.slowRatio, 0.8f);
    EXPECT_FLOAT_EQ(slot.slowTime, 5.0f);
}

// What one step walks under the slows of different slots and rush.
TEST_F(EnemySlots, SlowsOfDifferentSlotsAddUpAndRushAddsToTheStep) {
    struct Case {
        const char* what;
        float tower, hero, sticky, rush;
        float share;  // of speed x dt
    };
    const Case cases[] = {
        {"a tower slow", 0.5f, 0, 0, 0, 0.5f},
        {"a tower and a hero slow together", 0.3f, 0.2f, 0, 0, 0.5f},
        {"two slows of 0.5 stop the enemy", 0.5f, 0.5f, 0, 0, 0.0f},
        {"more than the whole step is no step back", 0.9f, 0.9f, 0.9f, 0, 0.0f},
        {"rush on top of a slow", 0.5f, 0, 0, 0.8f, 1.3f},
        {"a sticky slow and rush", 0, 0, 0.25f, 0.5f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy* enemy = spawn(enemy_kind_orc);
        ASSERT_NE(enemy, nullptr);
        enemy->speed = 60.0f;
        enemy->effectSlots[Enemy::kTowerSlot] = {c.tower, c.tower > 0 ? 1.0f : 0.0f, 0, 0, 0, 0};
        enemy->effectSlots[Enemy::kHeroSlot] = {c.hero, c.hero > 0 ? 1.0f : 0.0f, 0, 0, 0, 0};
        enemy->effectSlots[Enemy::kStickySlot] = {c.sticky, c.sticky > 0 ? 1.0f : 0.0f, 0, 0, 0, 0};
        enemy->rush = {c.rush > 0.0f, 1.0f, c.rush};
        EXPECT_NEAR(enemy->stepDistance(0.5f), 30.0f * c.share, 1e-4f);
    }
}

// The slow picture shows while any slot slows (a failed meteor roll included) and goes with
// the last slow.
TEST_F(EnemySlots, TheSlowPictureComesAndGoesWithTheSlows) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    BulletData tower = slowShot(0.3f, 0.5f), hero = slowShot(0.3f, 1.0f);
    enemy->setSubBulletDamage(&tower);
    enemy->setSubHeroBulletDamage(&hero);
    step();
    engine::Node* picture = enemy->sprite->getChildByTag(Enemy::kSlowTag);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getLocalZOrder(), -1);
    EXPECT_EQ(picture->getPosition(), enemy->footOffset);
    EXPECT_FLOAT_EQ(picture->getScaleX(), 0.8f * enemy->getCollideCheckWidth() / 64.0f);
    seconds(0.6f);
    EXPECT_NE(enemy->sprite->getChildByTag(Enemy::kSlowTag), nullptr) << "the hero's slow still runs";
    seconds(0.5f);
    EXPECT_EQ(enemy->sprite->getChildByTag(Enemy::kSlowTag), nullptr);
}

// Which player skills slow and poison whom, by kind, level and the enemy's type.
TEST_F(EnemySlots, PlayerSkillsSlowAndPoisonByKindLevelAndType) {
    struct Case {
        const char* what;
        int enemyKind;  // bat: sky, orc: land
        int skillKind, level;
        int slot;
        bool slowed, poisoned;
    };
    const Case cases[] = {
        {"sticky below 15 leaves a sky enemy alone", enemy_kind_bat, 2, 14, Enemy::kStickySlot, false, false},
        {"sticky at 15 reaches a sky enemy", enemy_kind_bat, 2, 15, Enemy::kStickySlot, true, true},
        {"sticky below 10 only slows", enemy_kind_orc, 2, 9, Enemy::kStickySlot, true, false},
        {"sticky from 10 also poisons", enemy_kind_orc, 2, 10, Enemy::kStickySlot, true, true},
        {"meteor below 10 does nothing", enemy_kind_orc, 1, 9, Enemy::kMeteorSlot, false, false},
        {"meteor from 10 burns", enemy_kind_orc, 1, 10, Enemy::kMeteorSlot, false, true},
        {"meteor at 15 also slows", enemy_kind_orc, 1, 15, Enemy::kMeteorSlot, true, true},
        {"fire has no side effect", enemy_kind_orc, 0, 15, Enemy::kMeteorSlot, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(record(c.enemyKind).enemy_type, c.enemyKind == enemy_kind_bat ? 2 : 1);
        Enemy* enemy = spawn(c.enemyKind);
        ASSERT_NE(enemy, nullptr);
        enemy->defenceRatios[7] = 0.5f;  // skill slows
        TestSkill skill(c.skillKind, c.level);
        enemy->setSubSkillDamage(skill.skill);
        const Enemy::EffectSlot& slot = enemy->effectSlots[static_cast<size_t>(c.slot)];
        EXPECT_FLOAT_EQ(slot.slowRatio, c.slowed ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(slot.slowTime, c.slowed ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(slot.poisonTime, c.poisoned ? 2.0f : 0.0f);
    }
}

// A damaged skill record's negative slow is no slow: it never speeds the enemy up.
TEST_F(EnemySlots, ANegativeSlowDoesNotSpeedUp) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    enemy->speed = 60.0f;
    TestSkill sticky(2, 0);
    sticky.skill->skillRecord.skill_move_reduce = -0.5f;
    enemy->setSubSkillDamage(sticky.skill);
    EXPECT_FLOAT_EQ(enemy->effectSlots[Enemy::kStickySlot].slowRatio, 0.0f);
    EXPECT_FLOAT_EQ(enemy->stepDistance(0.5f), 30.0f);
}

// A poison that cannot tick (interval 0 or less) is not taken in any slot, so it neither hangs
// the step nor kills at once; the slow that comes with it still is.
TEST_F(EnemySlots, APoisonWithoutAPositiveIntervalIsNotTaken) {
    struct Case {
        const char* what;
        int slot;
        std::function<void(Enemy*, float)> apply;
    };
    const Case cases[] = {
        {"tower shot", Enemy::kTowerSlot,
         [](Enemy* e, float interval) {
             BulletData data = poisonShot(5.0f, interval, 3.0f);
             data.b_move_reduce = 0.5f;
             data.b_move_reduce_time = 3.0f;
             e->setSubBulletDamage(&data);
         }},
        {"hero shot", Enemy::kHeroSlot,
         [](Enemy* e, float interval) {
             BulletData data = poisonShot(5.0f, interval, 3.0f);
             data.b_move_reduce = 0.5f;
             data.b_move_reduce_time = 3.0f;
             e->setSubHeroBulletDamage(&data);
         }},
        {"sticky", Enemy::kStickySlot,
         [](Enemy* e, float interval) {
             TestSkill skill(2, 15);
             skill.skill->skillRecord.skill_poison_interval = interval;
             e->setSubSkillDamage(skill.skill);
         }},
        {"meteor", Enemy::kMeteorSlot,
         [](Enemy* e, float interval) {
             TestSkill skill(1, 15);
             skill.skill->skillRecord.skill_poison_interval = interval;
             e->setSubSkillDamage(skill.skill);
         }},
    };
    for (const Case& c : cases) {
        for (float interval : {0.0f, -1.0f}) {
            SCOPED_TRACE(std::string(c.what) + " interval " + std::to_string(interval));
            Enemy* enemy = spawn(enemy_kind_orc);
            ASSERT_NE(enemy, nullptr);
            const float hp = enemy->hitPoints;
            c.apply(enemy, interval);
            const Enemy::EffectSlot& slot = enemy->effectSlots[static_cast<size_t>(c.slot)];
            EXPECT_FLOAT_EQ(slot.poisonTime, 0.0f);
            EXPECT_GT(slot.slowTime, 0.0f);
            seconds(1.0f);
            EXPECT_TRUE(enemy->alive);
            EXPECT_FLOAT_EQ(enemy->hitPoints, hp);
        }
    }
}

// A poison ticks on its accumulator: 10 every 0.3 s for 1 s is three ticks. While a poison of
// slot A, B or D runs, the bar shows its poison fill and the enemy its tint; the meteor's burn
// (slot C) shows neither.
TEST_F(EnemySlots, PoisonTicksOnItsAccumulatorAndShowsOnTheBar) {
    for (int slot : {Enemy::kTowerSlot, Enemy::kHeroSlot, Enemy::kStickySlot, Enemy::kMeteorSlot}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        Enemy* enemy = spawn(enemy_kind_orc);
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(enemy->hpBarFill, nullptr);
        ASSERT_NE(enemy->hpBarPoison, nullptr);
        enemy->hitPoints = 100.0f;
        enemy->effectSlots[static_cast<size_t>(slot)] = {0, 0, 10.0f, 0.3f, 1.0f, 0};
        enemy->checkPoisonHpBar();
        const bool shown = slot != Enemy::kMeteorSlot;
        EXPECT_EQ(enemy->hpBarPoison->isVisible(), shown);
        EXPECT_EQ(enemy->hpBarFill->isVisible(), !shown);
        EXPECT_EQ(enemy->sprite->getActionByTag(Enemy::kPoisonTintTag) != nullptr, shown);
        seconds(0.25f);
        EXPECT_FLOAT_EQ(enemy->hitPoints, 100.0f);
        seconds(0.1f);
        EXPECT_FLOAT_EQ(enemy->hitPoints, 90.0f);
        seconds(0.7f);
        EXPECT_FLOAT_EQ(enemy->hitPoints, 70.0f);
        EXPECT_FLOAT_EQ(enemy->effectSlots[static_cast<size_t>(slot)].poisonTime, 0.0f);
        EXPECT_FALSE(enemy->hpBarPoison->isVisible());
        EXPECT_TRUE(enemy->hpBarFill->isVisible());
        EXPECT_EQ(enemy->sprite->getActionByTag(Enemy::kPoisonTintTag), nullptr);
        EXPECT_EQ(enemy->sprite->getColor(), engine::Color3B(255, 255, 255));
    }
}

// A second poison of a running slot changes nothing; resistances cut tower poisons and slows.
TEST_F(EnemySlots, TowerResistancesCutTheSlotAndARunningPoisonStays) {
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    enemy->defenceRatios[4] = 0.5f;  // tower slows
    enemy->defenceRatios[5] = 1.0f;  // tower poisons: none left
    BulletData data = poisonShot(8.0f, 0.5f, 2.0f);
    data.b_move_reduce = 0.6f;
    data.b_move_reduce_time = 2.0f;
    enemy->setSubBulletDamage(&data);
    const Enemy::EffectSlot& slot = enemy->effectSlots[Enemy::kTowerSlot];
    EXPECT_FLOAT_EQ(slot.slowRatio, 0.3f);
    EXPECT_FLOAT_EQ(slot.poisonDamage, 0.0f);
    EXPECT_FLOAT_EQ(slot.poisonTime, 2.0f);
    enemy->defenceRatios[5] = 0.0f;
    enemy->setSubBulletDamage(&data);
    EXPECT_FLOAT_EQ(slot.poisonDamage, 0.0f);
}

TEST_F(EnemySlots, AHealStopsAtTheMaximum) {
    solver->hprate = 0.5f;
    Enemy* enemy = spawn(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    const float maximum = static_cast<float>(record(enemy_kind_orc).enemy_hp) * 1.5f;
    EXPECT_FLOAT_EQ(enemy->hitPoints, maximum);
    enemy->hitPoints = 10.0f;
    enemy->setHeal(5.0f);
    EXPECT_FLOAT_EQ(enemy->hitPoints, 15.0f);
    enemy->setHeal(1000.0f);
    EXPECT_FLOAT_EQ(enemy->hitPoints, maximum);
}

}  // namespace
}  // namespace enemy_test
