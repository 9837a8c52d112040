// The bosses: their classes, the boss-killed flag, and the timed heal, shield and tower stop.

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/units/enemy_boss1.h"
#include "battle/units/enemy_boss2.h"
#include "battle/units/enemy_boss2_1.h"
#include "battle/units/enemy_boss3.h"
#include "battle/units/enemy_boss4.h"
#include "battle/units/enemy_boss5.h"
#include "gamedata/enemy_kind.h"
#include "platform/engine/animation.h"
#include "tests/battle/units/enemy_battle_fixture.h"

namespace enemy_test {
namespace {

class Bosses : public EnemyBattleTest {
protected:
    void SetUp() override {
        EnemyBattleTest::SetUp();
        // Every boss gets a harmless enemy skill that never fires by itself: the abilities run
        // only while the boss has one that is not used up.
        for (int kind = enemy_kind_boss_1; kind <= enemy_kind_boss_2_1; ++kind) {
            EnemyData& data = record(kind);
            data.enemy_skill = EnemySkill_Heal;
            data.enemy_trigger = EnemyTrigger_Time;
            data.enemy_trigger_value = 1e6f;
        }
    }

    BossData& bossRecord(int kind) { return *raw().getBossData(kind); }
    void quietBoss(int kind) {
        BossData& boss = bossRecord(kind);
        boss.enemy_heal_trigger_time = boss.enemy_shield_trigger_time = boss.enemy_towerstop_trigger_time = 1e6f;
    }

    // Gives the enemy an animation of `frameCount` frames under the numbers first to first + 7
    // (every facing of one type: 8 dead, 16 skill).
    void giveAnimation(Enemy* enemy, int first, int frameCount) {
        engine::RefVector<engine::SpriteFrame> list;
        for (int i = 0; i < frameCount; ++i)
            list.pushBack(engine::SpriteFrame::createWithTexture(sheet, engine::Rect(0, 0, 8, 8)));
        for (int n = first; n < first + 8; ++n) {
            engine::Animation* animation = engine::Animation::createWithSpriteFrames(list, 0.1f);
            animation->retain();
            if (enemy->animations[static_cast<size_t>(n)]) enemy->animations[static_cast<size_t>(n)]->release();
            enemy->animations[static_cast<size_t>(n)] = animation;
        }
    }

    void kill(Enemy* enemy) { enemy->setDamage(1e9f, 1.0f); }
    void leaveAtGoal(Enemy* enemy) {
        enemy->alive = false;
        enemy->reachedGoal = true;
        solver->removeEnemy(enemy);
    }
};

TEST_F(Bosses, TheFactoryMakesEachBossKindItsClass) {
    EXPECT_NE(dynamic_cast<Enemy_Boss1*>(spawn(enemy_kind_boss_1)), nullptr);
    EXPECT_NE(dynamic_cast<Enemy_Boss2*>(spawn(enemy_kind_boss_2)), nullptr);
    EXPECT_NE(dynamic_cast<Enemy_Boss3*>(spawn(enemy_kind_boss_3)), nullptr);
    EXPECT_NE(dynamic_cast<Enemy_Boss4*>(spawn(enemy_kind_boss_4)), nullptr);
    EXPECT_NE(dynamic_cast<Enemy_Boss5*>(spawn(enemy_kind_boss_5)), nullptr);
    EXPECT_NE(dynamic_cast<Enemy_Boss2_1*>(spawn(enemy_kind_boss_2_1)), nullptr);
    Enemy* part = spawn(enemy_kind_boss_2_2);
    EXPECT_EQ(dynamic_cast<Enemy_Boss2_1*>(part), nullptr);
    EXPECT_EQ(dynamic_cast<Enemy_Boss2*>(part), nullptr);
}

// Bosses 1, 3, 4 and 5 count as killed as soon as they are removed, however they go; the
// split of boss 2 only once its death has ended.
TEST_F(Bosses, TheBossKilledFlagBySetterAndPath) {
    enum Path { kKilled, kAtGoal, kRemoved };
    struct Case {
        int kind;
        Path path;
    };
    const Case cases[] = {
        {enemy_kind_boss_1, kKilled}, {enemy_kind_boss_1, kAtGoal}, {enemy_kind_boss_1, kRemoved},
        {enemy_kind_boss_3, kKilled}, {enemy_kind_boss_3, kAtGoal}, {enemy_kind_boss_4, kKilled},
        {enemy_kind_boss_4, kAtGoal}, {enemy_kind_boss_5, kKilled}, {enemy_kind_boss_5, kRemoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " path " + std::to_string(c.path));
        solver->bossKilled = 0;
        Enemy* boss = spawn(c.kind);
        ASSERT_NE(boss, nullptr);
        giveAnimation(boss, 8, 30);  // a death animation of 3 s
        if (c.path == kKilled) kill(boss);
        if (c.path == kAtGoal) leaveAtGoal(boss);
        if (c.path == kRemoved) {
            solver->removeAllEnemy();
        } else {
            step();
        }
        EXPECT_EQ(solver->bossKilled, 1);
    }

    solver->bossKilled = 0;
    Enemy* split = spawn(enemy_kind_boss_2_1);
    ASSERT_NE(split, nullptr);
    giveAnimation(split, 8, 30);
    kill(split);
    step();
    EXPECT_EQ(solver->bossKilled, 0) << "its death animation still plays";
    seconds(3.2f);
    EXPECT_EQ(solver->bossKilled, 1);
}

// Boss 2 leaves the flag to its split when it splits; when its end leaves no split behind, it
// sets the flag itself, so a boss stage can still be won.
TEST_F(Bosses, TheSecondBossCountsAsKilledWhenNoSplitIsLeft) {
    EnemySkillData& recall = skillRecord("enemy_skill_recall");
    recall.es_effect_vlaue = 2.0f;
    struct Case {
        const char* what;
        int recalled;  // kind the death skill summons, -2 for no death skill
        bool atGoal;
        bool flagAtEnd;
    };
    const Case cases[] = {
        {"killed, splits into two", enemy_kind_boss_2_1, false, false},
        {"killed, its recall makes no split", enemy_kind_boss_2_2, false, true},
        {"killed, no death skill", -2, false, true},
        {"left the map at its goal", enemy_kind_boss_2_1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        solver->removeAllEnemy();
        solver->bossKilled = 0;
        EnemyData& data = record(enemy_kind_boss_2);
        data.enemy_skill_value_addrate = 0.0f;
        if (c.recalled == -2) {
            data.enemy_trigger = EnemyTrigger_Time;
        } else {
            data.enemy_skill = EnemySkill_Recall;
            data.enemy_trigger = EnemyTrigger_Die;
            data.enemy_skill_recall_enemy = c.recalled;
        }
        Enemy* boss = spawn(enemy_kind_boss_2);
        ASSERT_NE(boss, nullptr);
        if (c.atGoal) {
            leaveAtGoal(boss);
        } else {
            kill(boss);
        }
        step();
        EXPECT_EQ(solver->bossKilled, c.flagAtEnd ? 1 : 0);
        const long splits = std::count_if(solver->enemyList.begin(), solver->enemyList.end(),
                                          [](Enemy* e) { return e->kind == enemy_kind_boss_2_1; });
        if (c.flagAtEnd) continue;
        ASSERT_EQ(splits, 2);
        for (Enemy* e : std::list<Enemy*>(solver->enemyList)) kill(e);
        step();
        EXPECT_EQ(solver->bossKilled, 1) << "the splits' deaths";
    }
}

// Boss 3 heals every enemy_heal_trigger_time seconds, never above its maximum; while a heal
// cast plays (10 frames of 0.1 s, divided by the speed factor) its clocks stand still.
TEST_F(Bosses, TheHealCadenceWithAndWithoutACast) {
    BossData& row = bossRecord(enemy_kind_boss_3);
    quietBoss(enemy_kind_boss_3);
    row.enemy_heal_trigger_time = 10.0f;
    row.enemy_heal_value = 50.0f;

    Enemy* boss = spawn(enemy_kind_boss_3);
    ASSERT_NE(boss, nullptr);
    boss->speed = 0.0f;  // stays on the map however long the test runs
    const float maximum = boss->maxHitPoints();
    boss->hitPoints = maximum - 120.0f;
    seconds(9.9f);
    EXPECT_FLOAT_EQ(boss->hitPoints, maximum - 120.0f);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(boss->hitPoints, maximum - 70.0f);
    seconds(10.0f);
    EXPECT_FLOAT_EQ(boss->hitPoints, maximum - 20.0f);
    seconds(10.0f);
    EXPECT_FLOAT_EQ(boss->hitPoints, maximum);

    for (int speedIndex : {0, 1}) {
        SCOPED_TRACE("speed index " + std::to_string(speedIndex));
        solver->speedIndex = speedIndex;
        const float cast = 1.0f / StageSolver::kSpeedFactors[speedIndex];
        Enemy* casting = spawn(enemy_kind_boss_3);
        ASSERT_NE(casting, nullptr);
        casting->speed = 0.0f;
        giveAnimation(casting, 16, 10);
        casting->hitPoints = maximum - 500.0f;
        seconds(10.05f);
        EXPECT_TRUE(casting->casting);
        EXPECT_FLOAT_EQ(casting->hitPoints, maximum - 500.0f);
        seconds(cast - 0.1f);
        EXPECT_FLOAT_EQ(casting->hitPoints, maximum - 500.0f);
        seconds(0.15f);
        EXPECT_FALSE(casting->casting);
        EXPECT_FLOAT_EQ(casting->hitPoints, maximum - 450.0f);
        // The clock stood still during the cast: the next heal is due 10 s after the cast.
        seconds(9.8f);
        EXPECT_FLOAT_EQ(casting->hitPoints, maximum - 450.0f);
        seconds(cast + 0.2f);
        EXPECT_FLOAT_EQ(casting->hitPoints, maximum - 400.0f);
    }
    solver->speedIndex = 0;
}

// A heal cast begun in a step puts the tower stop due in the same step off until the cast is over.
TEST_F(Bosses, AHealCastPutsTheTowerStopOff) {
    BossData& row = bossRecord(enemy_kind_boss_3);
    quietBoss(enemy_kind_boss_3);
    row.enemy_heal_trigger_time = 2.0f;
    row.enemy_heal_value = 1.0f;
    row.enemy_towerstop_trigger_time = 2.0f;
    row.enemy_towerstop_range = 500.0f;
    row.enemy_towerstop_touchcount = 1.0f;
    Enemy* boss = spawn(enemy_kind_boss_3);
    ASSERT_NE(boss, nullptr);
    boss->speed = 0.0f;
    giveAnimation(boss, 16, 10);  // every cast lasts 1 s
    Tower* tower = towerAt(0, boss->getCollideCheckCenter() + engine::Vec2(60, 0));
    seconds(2.1f);
    EXPECT_TRUE(boss->casting) << "the heal";
    seconds(1.5f);
    EXPECT_FALSE(tower->stopped) << "the tower stop's own cast runs only after the heal's";
    seconds(0.6f);
    EXPECT_TRUE(tower->stopped);
}

// The tower stop of bosses 3-5: basic towers in range only, for one stop period or the record's
// taps; the freeze picture is the caster's.
TEST_F(Bosses, TheTowerStopReachesBasicTowersOnly) {
    struct Case {
        int kind;
        int stopEffect;
    };
    for (const Case c : {Case{enemy_kind_boss_3, 3}, Case{enemy_kind_boss_4, 4}, Case{enemy_kind_boss_5, 5}}) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        BossData& row = bossRecord(c.kind);
        quietBoss(c.kind);
        row.enemy_towerstop_trigger_time = 3.0f;
        row.enemy_towerstop_range = 500.0f;
        row.enemy_towerstop_touchcount = 4.7f;
        Enemy* boss = spawn(c.kind);
        ASSERT_NE(boss, nullptr);
        boss->speed = 0.0f;
        seconds(2.9f);
        const engine::Vec2 at = boss->getCollideCheckCenter();
        Tower* basic = towerAt(2, at + engine::Vec2(60, 0));
        Tower* hero = towerAt(4, at + engine::Vec2(-60, 0));
        Tower* far = towerAt(1, at + engine::Vec2(2000, 0));
        seconds(0.2f);
        EXPECT_TRUE(basic->stopped);
        EXPECT_NEAR(basic->stopTimeLeft, 3.0f, 0.1f);
        EXPECT_EQ(basic->stopTapsLeft, 4);
        EXPECT_EQ(basic->stopEffect, c.stopEffect);
        EXPECT_FALSE(hero->stopped);
        EXPECT_FALSE(far->stopped);
        solver->removeAllEnemy();
    }
}

// Boss 4's shield is a strengthen of the record's time and value, raised by its rates; one still
// running when the next shield is due stays as it is.
TEST_F(Bosses, TheFourthBossShieldIsNotRenewedWhileItRuns) {
    BossData& row = bossRecord(enemy_kind_boss_4);
    quietBoss(enemy_kind_boss_4);
    row.enemy_shield_trigger_time = 2.0f;
    row.enemy_shield_addtimerate = 0.2f;
    row.enemy_shield_addvalurate = 0.5f;
    EnemySkillData& strengthen = skillRecord("enemy_skill_strengthen");
    strengthen.es_maintainTime = 5.0f;
    strengthen.es_effect_vlaue = 0.2f;
    Enemy* boss = spawn(enemy_kind_boss_4);
    ASSERT_NE(boss, nullptr);
    seconds(2.05f);
    EXPECT_TRUE(boss->strengthen.on);
    EXPECT_NEAR(boss->strengthen.time, 6.0f, 0.05f);
    EXPECT_FLOAT_EQ(boss->strengthen.ratio, 0.3f);
    EXPECT_NE(boss->sprite->getChildByTag(Enemy::kStrengthenTag), nullptr);
    seconds(2.0f);
    EXPECT_NEAR(boss->strengthen.time, 4.0f, 0.05f);
    seconds(4.0f);
    EXPECT_TRUE(boss->strengthen.on) << "taken again at 8 s, after the first ran out";
    EXPECT_NEAR(boss->strengthen.time, 6.0f, 0.05f);
}

// The abilities run only in the steps in which the boss's own enemy skill is not used up.
TEST_F(Bosses, AbilitiesStopWithAOneTimeEnemySkill) {
    BossData& row = bossRecord(enemy_kind_boss_5);
    quietBoss(enemy_kind_boss_5);
    row.enemy_heal_trigger_time = 1.0f;
    row.enemy_heal_value = 10.0f;
    struct Case {
        const char* what;
        int skill, trigger;
        float value;
        bool heals;
    };
    const Case cases[] = {
        {"a time-triggered skill", EnemySkill_Heal, EnemyTrigger_Time, 1e6f, true},
        {"an HP-triggered skill that fired", EnemySkill_Heal, EnemyTrigger_Hp, 1e9f, false},
        {"no enemy skill", -1, -1, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        solver->removeAllEnemy();  // the bosses of one kind share their record
        EnemyData& data = record(enemy_kind_boss_5);
        data.enemy_skill = c.skill;
        data.enemy_trigger = c.trigger;
        data.enemy_trigger_value = c.value;
        Enemy* boss = spawn(enemy_kind_boss_5);
        ASSERT_NE(boss, nullptr);
        boss->hitPoints = 100.0f;
        seconds(3.05f);
        EXPECT_FLOAT_EQ(boss->hitPoints, c.heals ? 130.0f : 100.0f);
    }
}

// Bosses 3-5 without their boss record neither heal, shield nor stop towers, but walk and use
// their enemy skill.
TEST_F(Bosses, ABossWithoutItsRecordOnlyWalksAndUsesItsSkill) {
    for (int kind : {enemy_kind_boss_3, enemy_kind_boss_4, enemy_kind_boss_5}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        BossData& row = bossRecord(kind);
        row.enemy_heal_trigger_time = row.enemy_shield_trigger_time = row.enemy_towerstop_trigger_time = 0.5f;
        row.enemy_towerstop_range = 5000.0f;
        row.enemy_heal_value = 10.0f;
        std::vector<BossData*>& rows = raw().bossList;
        rows.erase(std::find(rows.begin(), rows.end(), &row));
        EnemyData& data = record(kind);
        data.enemy_skill = EnemySkill_Recall;
        data.enemy_trigger_value = 1.0f;
        data.enemy_skill_recall_enemy = enemy_kind_orc;
        skillRecord("enemy_skill_recall").es_effect_vlaue = 1.0f;

        Enemy* boss = spawn(kind);
        ASSERT_NE(boss, nullptr);
        Tower* tower = towerAt(0, boss->getCollideCheckCenter() + engine::Vec2(50, 0));
        const engine::Vec2 start = boss->sprite->getPosition();
        const size_t enemies = solver->enemyList.size();
        boss->hitPoints = 100.0f;
        seconds(3.5f);
        EXPECT_FLOAT_EQ(boss->hitPoints, 100.0f);
        EXPECT_FALSE(boss->strengthen.on);
        EXPECT_FALSE(tower->stopped);
        EXPECT_NE(boss->sprite->getPosition(), start);
        EXPECT_EQ(solver->enemyList.size(), enemies + 3) << "recalled at 1, 2 and 3 s";
        delete &row;
        solver->removeAllEnemy();
    }
}

// A boss record whose periods are not positive gives no abilities, rather than one in every step.
TEST_F(Bosses, ABossRecordWithoutPeriodsGivesNoAbilities) {
    for (int kind : {enemy_kind_boss_3, enemy_kind_boss_4}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        BossData& row = bossRecord(kind);
        row.enemy_heal_trigger_time = row.enemy_shield_trigger_time = 0.0f;
        row.enemy_towerstop_trigger_time = -1.0f;
        row.enemy_towerstop_range = 5000.0f;
        row.enemy_heal_value = 10.0f;
        Enemy* boss = spawn(kind);
        ASSERT_NE(boss, nullptr);
        Tower* tower = towerAt(0, boss->getCollideCheckCenter());
        boss->hitPoints = 100.0f;
        seconds(1.0f);
        EXPECT_FLOAT_EQ(boss->hitPoints, 100.0f);
        EXPECT_FALSE(boss->strengthen.on);
        EXPECT_FALSE(tower->stopped);
        solver->removeAllEnemy();
    }
}

// Boss 1 takes its rest every 30 s: there is no rest animation, so it walks straight on.
TEST_F(Bosses, TheFirstBossRestsWithoutStopping) {
    auto* boss = dynamic_cast<Enemy_Boss1*>(spawn(enemy_kind_boss_1));
    ASSERT_NE(boss, nullptr);
    boss->speed = 5.0f;  // far from its goal after 30 s
    seconds(29.9f);
    EXPECT_LT(boss->restTimer, 30.0f);
    const engine::Vec2 before = boss->sprite->getPosition();
    seconds(0.2f);
    EXPECT_LT(boss->restTimer, 1.0f);
    EXPECT_FALSE(boss->oneShotRunning);
    seconds(0.5f);
    EXPECT_EQ(boss->state, 0);
    EXPECT_GT(boss->sprite->getPosition().distance(before), 0.5f * boss->speed * 0.5f);
}

}  // namespace
}  // namespace enemy_test
