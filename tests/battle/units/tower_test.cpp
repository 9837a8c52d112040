// The tower base: level data, buffs, the reload clock and its triggers (targeting modes,
// bursts and volleys, preferences, the skill roll), the freeze and the taps.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/units/archer_towers.h"
#include "battle/units/enemy_default.h"
#include "battle/units/hero_buff_towers.h"
#include "battle/units/hero_force_towers.h"
#include "battle/units/hero_power_shot_towers.h"
#include "battle/units/magic_towers.h"
#include "battle/units/slow_towers.h"
#include "platform/engine/event_listener.h"
#include "tests/battle/units/tower_fixture.h"

namespace {

using tower_test::ProbeEnemy;
using tower_test::TowerTest;

// ---- level data and buffs ------------------------------------------------------------------------

TEST_F(TowerTest, TheFamilyLevelGivesOneSkillAndRatesFromTheStoredRecord) {
    struct Case {
        float saved;
        int level;  // what the tables are read at
        int skill;  // -1 none
        float chance;
    };
    // The skill changes at levels 5, 10 and 15, so the cases stand on both sides of each step: 4
    // gives none, 5 gives skill 3, 14 still gives 4. A stored 9.7 is cut to 9, not rounded to 10,
    // which would already give skill 4. Values out of range are held within 0 to 15, so 99 reads
    // as 15 and -3 as 0, and a NaN counts as level 0.
    const Case cases[] = {{4, 4, -1, 0},   {5, 5, 3, 10},     {9.7f, 9, 3, 10}, {10, 10, 4, 20},
                          {14, 14, 4, 20}, {15, 15, 5, 30},   {99, 15, 5, 30},  {-3, 0, -1, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        manager->saveData->setAppData(SaveData::kUpgradeLevel, 1, c.saved);
        Tower* tower = build(tower_kind_bomb);
        ASSERT_NE(tower, nullptr);
        // The pointer is the sign of having a skill: it stays null below level 5, so the fields
        // under the branch are compared only when a record was found.
        EXPECT_EQ(tower->skillData != nullptr, c.skill >= 0);
        if (c.skill >= 0) {
            EXPECT_EQ(tower->skillKind, c.skill);
            EXPECT_EQ(tower->skillData, manager->gameRawData->getTowerSkillData(kTowerSkillKindNames[c.skill]));
            EXPECT_EQ(tower->skillShots, 2);
        }
        EXPECT_FLOAT_EQ(tower->skillChance, c.chance);
        // The expected numbers grow by a hundredth a level. Level 5 gives a rate of 0.05, so
        // damage is 10.5, range 210 and reload 1 - 0.025 = 0.975. A wrong row read from the tables
        // shows up as a wrong rate.
        const float rate = static_cast<float>(c.level) / 100.0f;
        EXPECT_FLOAT_EQ(tower->data->bullet.b_damage, 10.0f + 10.0f * rate);
        EXPECT_FLOAT_EQ(tower->data->bullet.b_shootrange, 200.0f + 200.0f * rate);
        EXPECT_FLOAT_EQ(tower->data->bullet.b_reloadtime, 1.0f - rate / 2.0f);
        // A second application reads the stored record again: nothing compounds.
        tower->setTowerLvData();
        EXPECT_FLOAT_EQ(tower->data->bullet.b_damage, 10.0f + 10.0f * rate);
        EXPECT_FLOAT_EQ(tower->data->bullet.b_reloadtime, 1.0f - rate / 2.0f);
        solver->removeAllTower();
    }
}

TEST_F(TowerTest, AReloadTheLevelWouldEndIsFlooredAndMissingRecordsGiveLevelZero) {
    // A speed gain of 1.5 takes off more than the whole reload. Without the floor the reload would
    // drop below zero, so the tower has to end up at 0.01 instead.
    line(0)->lv_up_speed[15] = 1.5f;
    manager->saveData->setAppData(SaveData::kUpgradeLevel, 0, 15);
    Tower* archer = build(tower_kind_archer);
    EXPECT_FLOAT_EQ(archer->data->bullet.b_reloadtime, 0.01f);

    // No research line for the magic family, no skill record for the slow family.
    auto& lines = manager->gameRawData->towerLvUpList;
    // The list holds plain pointers, so the record is deleted before its entry is erased. The
    // entries behind it then move down one place, and the cold tower must still find its own line:
    // level 12 gives 10 + 10 * 0.12 = 11.2.
    delete lines[2];
    lines.erase(lines.begin() + 2);
    for (TowerBasicSkillData* skill : manager->gameRawData->towerSkillList) delete skill;
    manager->gameRawData->towerSkillList.clear();
    // Level 12 would give a skill if the records were there, so the null pointers below come from
    // the emptied list and not from too low a level.
    manager->saveData->setAppData(SaveData::kUpgradeLevel, 2, 12);
    manager->saveData->setAppData(SaveData::kUpgradeLevel, 3, 12);
    for (int kind : {int(tower_kind_mage), int(tower_kind_cold)}) {
        Tower* tower = build(kind);
        EXPECT_EQ(tower->skillData, nullptr) << kind;
        EXPECT_FLOAT_EQ(tower->skillChance, 0.0f) << kind;
        // Without its research line the mage stays at the base damage of 10 in spite of the stored
        // level 12.
        const float expected = kind == tower_kind_mage ? 10.0f : 11.2f;
        EXPECT_FLOAT_EQ(tower->data->bullet.b_damage, expected) << kind;
    }
}

TEST_F(TowerTest, TheHeroLevelIsReadWithinItsTable) {
    auto* heroLine = new TowerHeroLvUpData();
    heroLine->name = "tower_hero_4";
    for (int level = 0; level < TowerHeroLvUpData::kLevelCount; ++level) heroLine->lv_up_attack[level] = 0.5f * level;
    manager->gameRawData->heroTowerLvUpList.push_back(heroLine);
    Tower* hero = build(tower_kind_hero_4);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->towerClass, 4);
    // Each level adds half the base damage of 10, so level 3 gives 10 + 10 * 1.5 = 25. Level 5 is
    // the last entry, 35, and 9 is held to it, while -2 is held to level 0.
    for (auto [level, damage] : {std::pair{0, 10.0f}, {3, 25.0f}, {5, 35.0f}, {9, 35.0f}, {-2, 10.0f}}) {
        hero->heroLevel = level;
        hero->setHeroTowerLvData();
        // The second call must start from the base record again; if it built on the first result,
        // level 3 would go past 25.
        hero->setHeroTowerLvData();
        EXPECT_FLOAT_EQ(hero->data->bullet.b_damage, damage) << level;
        EXPECT_EQ(hero->skillData, nullptr);
    }
}

TEST_F(TowerTest, BuffsReplaceTheirValueAndShowTheirEffect) {
    Tower* tower = build(tower_kind_magician);
    // Hidden until a buff comes: the three under the image, the aura on it.
    for (auto [effect, z] : {std::pair{tower->rangeEffect, 11}, {tower->speedEffect, 12}, {tower->powerEffect, 13}}) {
        EXPECT_EQ(effect->getParent(), tower->anchorSprite);
        EXPECT_EQ(effect->getLocalZOrder(), z);
        EXPECT_EQ(effect->getPosition(), engine::Vec2(0.5f, -30.5f));
        EXPECT_FALSE(effect->isVisible());
    }
    EXPECT_EQ(tower->buffEffect->getParent(), tower->image);
    EXPECT_EQ(tower->buffEffect->getLocalZOrder(), 50);
    EXPECT_EQ(tower->buffEffect->getPosition(), engine::Vec2(48, 17));
    // A reference into the tower's live data, so the reads below see what each buff call has just
    // changed.
    BulletData& b = tower->data->bullet;
    tower->setBuff(1, 0.5f);
    tower->setBuff(1, 0.2f);
    // The bonus is 10 * 0.2 = 2, from the second call alone. Adding both calls up would give 7.
    EXPECT_FLOAT_EQ(b.attackBonus, 2.0f);
    EXPECT_TRUE(tower->powerEffect->isVisible());
    EXPECT_TRUE(tower->buffEffect->isVisible());
    tower->setBuff(2, 0.25f);
    // A quarter more on a range of 200. The width is asked through the getter because that is
    // where the bonus joins the base value.
    EXPECT_FLOAT_EQ(tower->getCollideCheckWidth(), 250.0f);
    EXPECT_TRUE(tower->rangeEffect->isVisible());
    tower->setBuff(4, 0.4f);
    // The buff takes 0.4 off a reload of one second.
    EXPECT_FLOAT_EQ(tower->getReloadThreshold(), 0.6f);
    EXPECT_TRUE(tower->speedEffect->isVisible());

    // Switching one buff off hides its effect and the aura, though the others still hold.
    tower->setBuff(1, 0.0f);
    EXPECT_FLOAT_EQ(b.attackBonus, 0.0f);
    EXPECT_FALSE(tower->powerEffect->isVisible());
    EXPECT_FALSE(tower->buffEffect->isVisible());
    EXPECT_TRUE(tower->rangeEffect->isVisible());
    // The smaller value replaces the 0.25 set before, so the width checked at the end is 220.
    // Setting a nonzero buff also brings back the aura that switching off the attack buff had
    // hidden.
    tower->setBuff(2, 0.1f);
    EXPECT_TRUE(tower->buffEffect->isVisible());
    // Another type only hides the aura.
    tower->setBuff(3, 0.7f);
    EXPECT_FALSE(tower->buffEffect->isVisible());
    EXPECT_TRUE(tower->rangeEffect->isVisible());
    EXPECT_FLOAT_EQ(tower->getCollideCheckWidth(), 220.0f);
}

TEST_F(TowerTest, ASpeedBuffAtOrAboveTheReloadLeavesTheClockBounded) {
    Tower* tower = build(tower_kind_archer);
    tower->setBuff(4, 2.0f);  // a damaged hero record
    EXPECT_FLOAT_EQ(tower->getReloadThreshold(), 0.01f);
    enemyAt(10);
    // A step of 1/60 s is longer than the 0.01 s threshold. A clock that only took the threshold
    // off at each trigger would keep about 0.0067 s more every step, some 4 s after these 600, so
    // the leftover has to be bounded as well.
    tick(tower, 600);
    // One trigger a step, and the clock stays below the floor (without the floor it would gain
    // a whole second a step).
    EXPECT_EQ(solver->bulletList.size(), 600u);
    EXPECT_LE(tower->reloadElapsed, 0.01f);
    EXPECT_GE(tower->reloadElapsed, 0.0f);
}

// ---- build -------------------------------------------------------------------------------------

TEST_F(TowerTest, UnderConstructionOnlyTheBuildClockAndTheGaugeRun) {
    Tower* tower = build(tower_kind_archer, false);
    enemyAt(20);
    EXPECT_FALSE(tower->image->isVisible());
    EXPECT_FALSE(tower->buildSprite->isVisible());
    tick(tower, 30);
    EXPECT_TRUE(tower->buildSprite->isVisible());
    // Thirty steps fill about 36 units, roughly 1.2 a step, so the tolerance of 1.5 forgives about
    // one step of drift.
    EXPECT_NEAR(tower->gaugeFore->getTextureRect().size.width, 36.0f, 1.5f);
    EXPECT_FLOAT_EQ(tower->reloadElapsed, 0.0f);
    // One step more than a full second in all: sixty sums of 1/60 in floats may fall just short of
    // 1, and the extra step takes the clock surely past it.
    tick(tower, 31);
    EXPECT_TRUE(tower->built);
    EXPECT_TRUE(tower->image->isVisible());
    EXPECT_FALSE(tower->buildSprite->isVisible());
    // The order falls as y grows, so a tower lower on the board is drawn over one standing higher
    // up.
    EXPECT_EQ(tower->image->getLocalZOrder(), static_cast<int>(2048.0f - (kCentre - 17.0f)));
    // An enemy stood in range the whole time, so an empty list shows that building time does not
    // count towards the first reload.
    EXPECT_TRUE(solver->bulletList.empty());
}

// ---- triggers ----------------------------------------------------------------------------------

TEST_F(TowerTest, TargetingModesOrderAVolleyAndTiesKeepTheSolverOrder) {
    // Depth inside a range of 200 for a body of 2: 101 - distance.
    ProbeEnemy* a = enemyAt(-60);
    ProbeEnemy* b = enemyAt(20);
    ProbeEnemy* c = enemyAt(40);
    ProbeEnemy* d = enemyAt(-20);
    // Enemies a and c share a path index, and b and d, each 20 away, share a depth of 81. Both
    // pairs make a tie that only the solver's order can settle.
    a->totalPathIndex = 5, b->totalPathIndex = 9, c->totalPathIndex = 5, d->totalPathIndex = 7;
    // 10.9 and 10.2 differ only in the fraction. Mode 6 takes the weakest first and still puts a
    // before c, so hit points are compared as whole numbers and these two tie.
    a->hitPoints = 10.9f, b->hitPoints = 30, c->hitPoints = 10.2f, d->hitPoints = 5;
    enemyAt(150);  // outside the range
    struct Case {
        int mode;
        std::vector<Enemy*> order;
    };
    // Modes 0 and 1 go by depth, deepest or shallowest first; 2 and 3 follow the solver's list
    // forwards or backwards; 4 takes the highest path index first; 5 and 6 the most or the fewest
    // hit points. A mode outside these, such as 9, picks nobody.
    const Case cases[] = {{0, {b, d, c, a}}, {1, {a, c, b, d}}, {2, {a, b, c, d}}, {3, {d, c, b, a}},
                          {4, {b, d, a, c}}, {5, {b, a, c, d}}, {6, {d, a, c, b}}, {9, {}}};
    // More shots than the four enemies in range, so the whole order becomes visible. The volley
    // stops at four and does not go round again to make six.
    record(tower_kind_archer)->bullet.b_onwshotcnt = 6;
    Tower* tower = build(tower_kind_archer);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.mode);
        tower->targetingMode = cs.mode;
        // Each mode starts from an empty clock, so the 61 steps below hold exactly one trigger.
        tower->reloadElapsed = 0.0f;
        tick(tower, 61);
        EXPECT_EQ(takeShots(), cs.order);
    }
}

// A tower that notes the time of every trigger that wanted a shot.
class TimedArcher : public Archer {
public:
    // Only notes the time and does not pass the call on to Archer; the shots compared later come
    // from the trigger itself.
    void shootEndAll() override { ends.push_back(clock); }
    void onTimer(float dt) override {
        // The clock moves before the base runs, so a trigger set off inside this step is stamped
        // with the time at the step's end.
        clock += dt;
        Archer::onTimer(dt);
    }
    float clock = 0.0f;
    std::vector<float> ends;
};

TEST_F(TowerTest, BurstAndVolleyTimelines) {
    // In a burst the shots are triggers of their own, 0.25 s apart, and the full reload starts
    // after the last one: three shots fall at 1, 1.25 and 1.5 s, and the next burst opens at 2.5
    // s. A volley fires all its shots in one trigger, so it comes back every second.
    struct Case {
        const char* name;
        int multi;
        int w;
        int enemies;
        float skillChance;
        std::vector<float> triggers;  // times of the triggers that wanted shots, first 2.6 s
        std::vector<int> shots;       // shots of each of them, by enemy index
    };
    // Reload 1 s; the archer's burst gap is its release delay, 0.25 s.
    const std::vector<Case> cases = {
        {"burst of one", 0, 1, 2, 0, {1.0f, 2.0f}, {0, 0}},
        {"burst of three, empty range", 0, 3, 0, 0, {1.0f, 1.25f, 1.5f, 2.5f}, {}},
        {"burst of three, one enemy", 0, 3, 1, 0, {1.0f, 1.25f, 1.5f, 2.5f}, {0, 0, 0, 0}},
        {"burst of three, two enemies", 0, 3, 2, 0, {1.0f, 1.25f, 1.5f, 2.5f}, {0, 1, 0, 0}},
        {"burst of three, five enemies", 0, 3, 5, 0, {1.0f, 1.25f, 1.5f, 2.5f}, {0, 1, 2, 0}},
        {"volley of three, five enemies", 1, 3, 5, 0, {1.0f, 2.0f}, {0, 1, 2, 0, 1, 2}},
        {"volley of three, one enemy", 1, 3, 1, 0, {1.0f, 2.0f}, {0, 0}},
        {"volley, empty range", 1, 3, 0, 0, {}, {}},
        {"skill on a volley", 1, 1, 5, 100, {1.0f, 2.0f}, {0, 1, 2, 0, 1, 2}},
        {"skill on a burst", 0, 1, 5, 100, {1.0f, 1.25f, 1.5f, 2.5f}, {0, 1, 2, 0}},
    };
    // A burst goes round its enemies: with two in range the third shot returns to index 0. It also
    // spends its triggers on an empty range, while a volley with nobody there asks for no shot. A
    // sure skill roll adds two shots to the one wanted, so its timelines equal those of three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TowerData* r = record(tower_kind_archer);
        r->bullet.b_canmultishot = c.multi;
        r->bullet.b_onwshotcnt = c.w;
        // Put together by hand, since the factory would make a plain Archer. The tower has to be
        // initialised, entered in the solver's list and then declared finished, in that order,
        // before the steps below can drive it.
        auto* tower = new TimedArcher();
        // Lives only for this round of the loop while the tower is handed its address, so the
        // tower must be removed before the round ends.
        TowerBackGroundInfo base(4, 4, TowerBackGroundInfo::kTowerBase, 0);
        tower->init(tower_kind_archer, kCentre, kCentre, solver, &solver->grid, &base, scene->unitLayer);
        solver->towerList.push_back(tower);
        tower->constructEnd();
        // Written over what the level data set, after the tower is complete; set any earlier, the
        // chance could be overwritten by the tables.
        tower->skillChance = c.skillChance;
        tower->skillShots = 2;
        std::vector<ProbeEnemy*> enemies;
        for (int i = 0; i < c.enemies; ++i) {
            enemies.push_back(enemyAt(10.0f * static_cast<float>(i)));
            // The first enemy is nearest to the tower, first in the list and highest in path
            // index, so the order by index holds whether depth, list or path decides.
            enemies.back()->totalPathIndex = 10 - i;
        }
        // 156 steps make 2.6 s, just enough to catch the opening of a second burst at 2.5 s but
        // not its next shot at 2.75 s.
        tick(tower, 156);
        ASSERT_EQ(tower->ends.size(), c.triggers.size());
        for (size_t i = 0; i < c.triggers.size(); ++i) EXPECT_NEAR(tower->ends[i], c.triggers[i], 1.5f / 60) << i;
        std::vector<Enemy*> expected;
        for (int i : c.shots) expected.push_back(enemies[static_cast<size_t>(i)]);
        EXPECT_EQ(takeShots(), expected);
        solver->removeAllTower();
        // The comparison above still needs these pointers, so the enemies are let go only after
        // it, and the list is emptied so that the next case does not meet them.
        for (Enemy* enemy : solver->enemyList) enemy->release();
        solver->enemyList.clear();
    }
}

TEST_F(TowerTest, ATriggerWithNobodyInRangeIsSpent) {
    Tower* tower = build(tower_kind_mage);
    tick(tower, 90);
    EXPECT_TRUE(solver->bulletList.empty());
    // Half a reload later the enemy that just came is shot, not at once.
    enemyAt(10);
    // The clock has run 90 steps, with the trigger at 1 s spent on nobody. These 29 reach step
    // 119, just under 2 s; the two after them pass the second trigger.
    tick(tower, 29);
    EXPECT_TRUE(solver->bulletList.empty());
    tick(tower, 2);
    EXPECT_EQ(solver->bulletList.size(), 1u);
}

TEST_F(TowerTest, ASkillRollMarksItsTriggerAndAddsItsShots) {
    record(tower_kind_archer)->bullet.b_canmultishot = 1;
    Tower* tower = build(tower_kind_archer);
    for (int i = 0; i < 4; ++i) enemyAt(10.0f * static_cast<float>(i));
    tower->skillShots = 2;
    for (auto [chance, fired, shots] : {std::tuple{0.0f, false, 1u}, {100.0f, true, 3u}}) {
        tower->skillChance = chance;
        // 0.99 + 1/60 is just over the one second reload, so a single step sets off exactly one
        // trigger.
        tower->reloadElapsed = 0.99f;
        tick(tower, 1);
        EXPECT_EQ(tower->skillFired, fired);
        // One wanted shot, plus two when the roll succeeds. Four enemies stand in range, so the
        // count of three is not cut short by a lack of targets.
        EXPECT_EQ(takeShots().size(), shots);
    }
}

TEST_F(TowerTest, SlowingTowersPreferFreshEnemiesButTheMainTargetComesFirst) {
    record(tower_kind_cold)->bullet.b_move_reduce = 0.5f;
    record(tower_kind_cold)->bullet.b_onwshotcnt = 3;
    Tower* cold = build(tower_kind_cold);
    ProbeEnemy* slowed = enemyAt(0);
    ProbeEnemy* poisoned = enemyAt(10);
    ProbeEnemy* fresh = enemyAt(20);
    ProbeEnemy* heroSlowed = enemyAt(30);
    // By path index alone the order would be slowed, poisoned, heroSlowed, fresh. Any change from
    // it in the volleys below comes from the preference or from the player's pick.
    slowed->totalPathIndex = 9, poisoned->totalPathIndex = 8, fresh->totalPathIndex = 1, heroSlowed->totalPathIndex = 5;
    slowed->effectSlots[Enemy::kTowerSlot].slowTime = 1.0f;
    poisoned->effectSlots[Enemy::kTowerSlot].poisonTime = 1.0f;
    heroSlowed->effectSlots[Enemy::kHeroSlot].slowTime = 1.0f;
    cold->reloadElapsed = 0.99f;
    tick(cold, 1);
    // In the tower slots both the slowed and the poisoned enemy count as affected, so the two
    // others go first, by path index 5 and 1. The third shot falls back to the affected ones and
    // takes the one furthest along.
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{heroSlowed, fresh, slowed}));

    // A hero tower reads the hero slots.
    cold->towerClass = 4;
    cold->reloadElapsed = 0.99f;
    tick(cold, 1);
    // Only heroSlowed is marked in the hero slots, so the other three are fresh and follow their
    // path index: 9, 8, 1.
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{slowed, poisoned, fresh}));
    cold->towerClass = 3;

    // The player's pick is shot first even when it is already slowed.
    solver->selectedEnemy = slowed;
    cold->reloadElapsed = 0.99f;
    tick(cold, 1);
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{slowed, heroSlowed, fresh}));

    // When it also heads the list, a volley of two gives it both shots.
    record(tower_kind_archer)->bullet.b_onwshotcnt = 2;
    // This tower has no slowing of its own, so it keeps plain path order and the slowed enemy,
    // with index 9, heads its list.
    Tower* archer = build(tower_kind_archer);
    solver->selectedEnemy = slowed;
    archer->reloadElapsed = 0.99f;
    tick(archer, 1);
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{slowed, slowed}));
    // Outside the range the pick is ignored.
    slowed->sprite->setPosition(engine::Vec2(kCentre + 300, kCentre));
    archer->reloadElapsed = 0.99f;
    tick(archer, 1);
    // At 300 from the centre the pick is beyond the range of 200, so it loses both the first shot
    // and its place in the list, and the next two by path index are taken.
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{poisoned, heroSlowed}));
    solver->selectedEnemy = nullptr;
}

TEST_F(TowerTest, InvisibleAndOtherTypeEnemiesAreNoTargets) {
    record(tower_kind_archer)->t_type = 1;
    // Three shots for three enemies, so each of the two passed over is left out by its own state
    // and not because the volley ran out.
    record(tower_kind_archer)->bullet.b_onwshotcnt = 3;
    Tower* tower = build(tower_kind_archer);
    ProbeEnemy* hidden = enemyAt(0);
    hidden->invisible = true;
    enemyAt(10)->enemyData = &skyRecord;
    ProbeEnemy* land = enemyAt(20);
    tower->reloadElapsed = 0.99f;
    tick(tower, 1);
    EXPECT_EQ(takeShots(), std::vector<Enemy*>{land});
}

TEST_F(TowerTest, ShotsLeaveFromTheLaunchPointAfterTheReleaseDelayAtEitherSpeed) {
    Tower* archer = build(tower_kind_archer);
    ProbeEnemy* left = enemyAt(-50, 10);
    for (int speed : {0, 1}) {
        // At index 1 the game runs 1.5 times as fast, so the release delay shrinks from 0.25 to
        // about 0.167 s to stay in step with the animation.
        solver->speedIndex = speed;
        archer->reloadElapsed = 0.99f;
        tick(archer, 1);
        ASSERT_EQ(solver->bulletList.size(), 1u);
        Bullet* shot = solver->bulletList.front();
        EXPECT_EQ(shot->target, left);
        EXPECT_FLOAT_EQ(shot->launchDelay, 0.25f / (speed ? 1.5f : 1.0f));
        EXPECT_FLOAT_EQ(shot->startPos.x, kCentre - 19.0f);
        EXPECT_FLOAT_EQ(shot->startPos.y, kCentre + 33.0f);
        // Empties the list, or the count of one would not hold for the second speed.
        takeShots();
    }
}

TEST_F(TowerTest, ShotDirectionsStayWithinTheFourQuarters) {
    struct Case {
        engine::Vec2 to;
        int dir;
    };
    // Quarters are counted from the positive x axis through the positive y axis, and a boundary
    // belongs to the quarter it opens, so straight up is 1. The tiny -1e-30 is the trap: an angle
    // that small below zero, shifted by a full turn, rounds to the full turn itself and would give
    // a fifth quarter, 4, instead of 0.
    const Case cases[] = {{{10, 1}, 0},  {{0, 10}, 1},   {{-10, 1}, 1}, {{-10, -1}, 2},
                          {{1, -10}, 3}, {{10, -1e-30f}, 0}, {{10, 0}, 0}};
    for (const Case& c : cases) EXPECT_EQ(Tower::shotDirection(engine::Vec2(0, 0), c.to), c.dir) << c.to.x << "," << c.to.y;
}

// ---- freeze ------------------------------------------------------------------------------------

TEST_F(TowerTest, AFreezeStopsTheReloadAndEndsByTimeOrTaps) {
    Tower* tower = build(tower_kind_archer);
    enemyAt(10);
    tower->reloadElapsed = 0.5f;
    tower->setStop(nullptr, 1.0f, 3);
    tick(tower, 30);
    EXPECT_TRUE(tower->stopped);
    EXPECT_FLOAT_EQ(tower->reloadElapsed, 0.5f);
    // A second freeze renews the time and the taps.
    tower->setStop(nullptr, 1.0f, 3);
    // With the 30 steps before, this makes 80, past the first freeze's one second; the tower is
    // still held only because the second call started the time again.
    tick(tower, 50);
    EXPECT_TRUE(tower->stopped);
    tick(tower, 11);
    EXPECT_FALSE(tower->stopped);
    EXPECT_TRUE(solver->bulletList.empty());
    // The reload keeps the half second it had before the freeze, neither lost nor advanced, so the
    // tower carries on from there.
    EXPECT_FLOAT_EQ(tower->reloadElapsed, 0.5f);

    // The time is far too long to run out here, so only taps can free the tower. A count of 0
    // still needs one tap, the same as 1.
    for (auto [taps, tapsToFree] : {std::pair{3, 3}, {0, 1}, {1, 1}}) {
        tower->setStop(nullptr, 100.0f, taps);
        for (int i = 1; i < tapsToFree; ++i) tower->setStopTouch();
        EXPECT_TRUE(tower->stopped) << taps;
        tower->setStopTouch();
        EXPECT_FALSE(tower->stopped) << taps;
    }
}

TEST_F(TowerTest, TheFreezePicturesFollowTheCaster) {
    struct Case {
        int casterKind;
        int set;
    };
    // Kinds 43 and 44 have picture sets of their own; any other caster, here 42 and 7, falls back
    // to set 3.
    for (const Case& c : {Case{43, 4}, {44, 5}, {42, 3}, {7, 3}}) {
        SCOPED_TRACE(c.casterKind);
        Tower* tower = build(tower_kind_bomb);
        Enemy_Default caster;
        caster.kind = c.casterKind;
        tower->setStop(&caster, 10.0f, 2);
        EXPECT_EQ(tower->stopEffect, c.set);
        auto* picture = dynamic_cast<engine::Sprite*>(tower->image->getChildByTag(Tower::kStopEffectTag));
        ASSERT_NE(picture, nullptr);
        const std::string prefix = "effect/boss" + std::to_string(c.set) + "_tower_attack_";
        run(0.02f);
        EXPECT_TRUE(shows(picture, prefix + "start0.webp"));
        // Seven start frames of 0.05 s, then the touch loop.
        run(0.36f);
        // 0.38 s have passed, just beyond the 0.35 s of the start frames.
        EXPECT_TRUE(shows(picture, prefix + "touch0.webp"));
        run(0.3f);
        EXPECT_TRUE(shows(picture, prefix + "touch0.webp"));
        tower->setStopTouch();
        tower->setStopTouch();
        EXPECT_FALSE(tower->stopped);
        run(0.02f);
        EXPECT_TRUE(shows(picture, prefix + "break0.webp"));
        // With the 0.02 s above, this outlasts the break frames, after which the picture takes
        // itself off the image.
        run(0.45f);
        EXPECT_EQ(tower->image->getChildByTag(Tower::kStopEffectTag), nullptr);
    }
}

TEST_F(TowerTest, AFreezeWhosePictureIsGoneStillEnds) {
    Tower* tower = build(tower_kind_archer);
    tower->setStop(nullptr, 0.5f, 2);
    // A continue after a defeat takes the picture; the freeze runs on.
    tower->setStopEndEnd(nullptr);
    EXPECT_EQ(tower->image->getChildByTag(Tower::kStopEffectTag), nullptr);
    // Twenty of the thirty steps in half a second: the time goes on counting without a picture to
    // show it.
    tick(tower, 20);
    EXPECT_TRUE(tower->stopped);
    tick(tower, 11);
    EXPECT_FALSE(tower->stopped);
    // Leaves time for anything still queued for the removed picture to run, now that the freeze is
    // over.
    run(0.5f);

    tower->setStop(nullptr, 10.0f, 1);
    tower->setStopEndEnd(nullptr);
    tower->setStopTouch();
    EXPECT_FALSE(tower->stopped);
    EXPECT_EQ(tower->image->getChildByTag(Tower::kStopEffectTag), nullptr);
}

TEST_F(TowerTest, AFreezeWithoutItsFramesShowsNothingAndEndsAsUsual) {
    // A freeze without a caster uses set 3, so taking its seven start frames out of the cache
    // leaves the tower nothing to build the picture from.
    for (int i = 0; i < 7; ++i) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("effect/boss3_tower_attack_start" +
                                                                         std::to_string(i) + ".webp");
    }
    Tower* tower = build(tower_kind_cold);
    tower->setStop(nullptr, 0.5f, 1);
    EXPECT_TRUE(tower->stopped);
    EXPECT_EQ(tower->image->getChildByTag(Tower::kStopEffectTag), nullptr);
    tick(tower, 31);
    EXPECT_FALSE(tower->stopped);
}

TEST_F(TowerTest, ANewFreezeDuringTheLastOnesBreakKeepsItsPicture) {
    Tower* tower = build(tower_kind_archer);
    tower->setStop(nullptr, 10.0f, 1);
    tower->setStopTouch();
    run(0.1f);  // the break frames play
    tower->setStop(nullptr, 10.0f, 1);
    // By now the first break would have ended and removed its picture. That late ending must not
    // take away the one belonging to the new freeze.
    run(0.6f);  // longer than the break
    EXPECT_TRUE(tower->stopped);
    EXPECT_NE(tower->image->getChildByTag(Tower::kStopEffectTag), nullptr);
}

// ---- touch -------------------------------------------------------------------------------------

TEST_F(TowerTest, TapsSwitchAutoPlayOffFreeFrozenTowersAndOpenTheUpgradeRing) {
    Tower* tower = build(tower_kind_archer);
    solver->autoOn = 1;
    const int refreshes = scene->uiRefreshes;
    // The press alone turns auto play off and refreshes the screen; the ring waits for the
    // release.
    EXPECT_TRUE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_BEGAN, 0, true));
    EXPECT_EQ(solver->autoOn, 0);
    EXPECT_EQ(scene->uiRefreshes, refreshes + 1);
    EXPECT_TRUE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_MOVED, 0, true));
    EXPECT_FALSE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, false));
    EXPECT_EQ(pop->shows, 0);

    tower->setStop(nullptr, 10.0f, 2);
    // A release on a frozen tower is spent on the freeze, one tap of the two, and does not reach
    // the ring.
    EXPECT_TRUE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, true));
    EXPECT_EQ(tower->stopTapsLeft, 1);
    EXPECT_EQ(pop->shows, 0);
    tower->setStopTouch();

    EXPECT_TRUE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, true));
    EXPECT_EQ(pop->shows, 1);
    EXPECT_EQ(pop->mode, 1);
    EXPECT_EQ(pop->base, tower->base);
    EXPECT_EQ(solver->selectedTower, tower);
    // An event beyond the three handled ones is refused, and the ring is not opened again.
    EXPECT_FALSE(tower->OnClick_tower(tower->image, nullptr, static_cast<tagCLICK_EVENT_ID>(3), 0, true));

    // A modal layer is up: nothing at all.
    scene->getTouchListener()->setEnabled(false);
    // Switched on again so that a press getting through the disabled listener would be seen
    // turning it off.
    solver->autoOn = 1;
    EXPECT_FALSE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_BEGAN, 0, true));
    EXPECT_FALSE(tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, true));
    EXPECT_EQ(solver->autoOn, 1);
    EXPECT_EQ(pop->shows, 1);
    scene->getTouchListener()->setEnabled(true);

    // The sale clears the selection.
    solver->removeTower(tower);
    // Removal takes effect in this sweep, so the selection is read only after it.
    solver->checkTower();
    EXPECT_EQ(solver->selectedTower, nullptr);
}

TEST_F(TowerTest, TheTutorialStepFollowsATapOnAnArcherOnly) {
    scene->tutorRunning = true;
    scene->tutorMode = 1;
    scene->tutorStep = 5;
    struct Case {
        int kind;
        int mode, step;
        int steps;
    };
    // The first case meets every condition: an archer, mode 1 and step 5. Each of the others
    // breaks just one of them, so a condition that was dropped shows up as a step too many.
    for (const Case& c : {Case{tower_kind_archer, 1, 5, 1}, {tower_kind_bomb, 1, 5, 0}, {tower_kind_archer, 0, 5, 0},
                          {tower_kind_archer, 1, 4, 0}}) {
        scene->tutorMode = c.mode;
        scene->tutorStep = c.step;
        scene->tutorSteps = 0;
        Tower* tower = build(c.kind);
        tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, true);
        EXPECT_EQ(scene->tutorSteps, c.steps) << c.kind << " " << c.mode << " " << c.step;
    }
}

TEST_F(TowerTest, ATowerUnderConstructionTakesNoTaps) {
    Tower* tower = build(tower_kind_archer, false);
    EXPECT_FALSE(tower->image->isVisible());
    // Called directly, past the hidden image, so it is the handler itself that has to turn the tap
    // down.
    tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, true);
    EXPECT_EQ(pop->shows, 0);
    EXPECT_EQ(solver->selectedTower, nullptr);
}

// ---- factory and removal ---------------------------------------------------------------------

TEST_F(TowerTest, TheFactoryBuildsEachKindsClass) {
    for (int kind = 0; kind < tower_kind_cnt; ++kind) {
        SCOPED_TRACE(kind);
        Tower* tower = build(kind);
        ASSERT_NE(tower, nullptr);
        EXPECT_EQ(tower->kind, kind);
        EXPECT_EQ(tower->func(), tower);
        // The class is looked up only for the kinds named here, with a sample from several
        // families and hero groups; the others are held to the kind and tower class checks around
        // it.
        const bool right = kind == tower_kind_musket     ? dynamic_cast<Musket*>(tower) != nullptr
                           : kind == tower_kind_wizard   ? dynamic_cast<Wizard*>(tower) != nullptr
                           : kind == tower_kind_warlock  ? dynamic_cast<Warlock*>(tower) != nullptr
                           : kind == tower_kind_blizzard ? dynamic_cast<Blizzard*>(tower) != nullptr
                           : kind == tower_kind_hero_2   ? dynamic_cast<HeroBuffRange*>(tower) != nullptr
                           : kind == tower_kind_hero_5   ? dynamic_cast<HeroSpecialTime*>(tower) != nullptr
                           : kind == tower_kind_hero_8   ? dynamic_cast<HeroForceRapid*>(tower) != nullptr
                                                         : true;
        EXPECT_TRUE(right);
        // Basic kinds come in fives, so kind 7 belongs to class 1; from the first hero kind on,
        // the class is 4 throughout.
        EXPECT_EQ(tower->towerClass, kind >= tower_kind_hero_1 ? 4 : kind / 5);
    }
    EXPECT_NE(dynamic_cast<Archer*>(solver->towerList.front()), nullptr);
}

TEST_F(TowerTest, RemovalTakesThePicturesOffTheBoard) {
    Tower* tower = build(tower_kind_warlock);
    solver->selectedTower = tower;
    tower->retain();  // to look at it after the sweep
    // Counted while the tower still has its three pictures on the layer: the image, the anchor and
    // the scaffold.
    const size_t children = scene->unitLayer->getChildrenCount();
    solver->removeTower(tower);
    solver->checkTower();
    EXPECT_FALSE(tower->active);
    EXPECT_EQ(solver->selectedTower, nullptr);
    EXPECT_EQ(tower->image->getParent(), nullptr);
    EXPECT_EQ(tower->anchorSprite->getParent(), nullptr);
    // The sweep takes off the image and the anchor only. The scaffold is still there because the
    // reference kept above holds the tower alive.
    EXPECT_EQ(scene->unitLayer->getChildrenCount(), children - 2);
    tower->release();
    // The scaffold goes with the last reference.
    EXPECT_EQ(scene->unitLayer->getChildrenCount(), children - 3);
}

}  // namespace
