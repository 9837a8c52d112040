// The hero shots: what they carry from their tower and its hero skill, and their pictures.

#include <gtest/gtest.h>

#include <vector>

#include "battle/units/force_missile_bullet.h"
#include "battle/units/force_multi_bullet.h"
#include "battle/units/hero_bullets.h"
#include "battle/units/hero_power_shot_towers.h"
#include "tests/battle/units/hero_fixture.h"

namespace {

using hero_test::HeroTest;
using tower_test::ProbeEnemy;

// Checks what a hero's shot holds once it is fired: its bonus value, slow, poison, picture and
// scale, and for the multi shot the course of its strike. A test prepares the tower record or the
// hero skill, builds the hero, may force its special state, and then calls fire, which triggers
// one attack and hands back the newest bullet. Tests that fire repeatedly call takeShots after
// each shot, so that a bullet from an earlier case is not mistaken for the new one.
class HeroBulletTest : public HeroTest {
protected:
    // The one projectile a trigger of `tower` fires at an enemy in range.
    Bullet* fire(Tower* tower) {
        // An enemy is added only when there is none, so repeated calls share a target and a test
        // can place its own enemy first and keep the pointer to it.
        if (solver->enemyList.empty()) enemyAt(30);
        triggerNow(tower);
        // Null means that no bullet is in the list, which is why callers assert the result before
        // they read it.
        return solver->bulletList.empty() ? nullptr : solver->bulletList.back();
    }
};

TEST_F(HeroBulletTest, EveryHeroShotCarriesTheShotValueAndTheHeroSlowAndPoison) {
    struct Case {
        int kind;
        bool armed;
        float value;
    };
    // Every row gets the same skill damage of 90, but only the armed ones expect it in the shot;
    // the others expect 0.
    const Case cases[] = {
        {tower_kind_hero_4, false, 0},  {tower_kind_hero_4, true, 90}, {tower_kind_hero_5, false, 0},
        {tower_kind_hero_6, true, 90},  {tower_kind_hero_7, false, 0}, {tower_kind_hero_8, false, 0},
        {tower_kind_hero_9, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TowerData* r = record(c.kind);
        r->bullet.b_move_reduce = 0.1f;
        r->bullet.b_move_reduce_time = 1.0f;
        r->bullet.b_poison = 2.0f;
        r->bullet.b_poison_interval = 0.5f;
        r->bullet.b_poison_time = 3.0f;
        TowerHeroSkillData* s = skill(c.kind);
        s->b_attack_dmg = 90;
        s->b_attack_cnt = 99;  // the gauge and the roll do not arm before the test says so
        s->b_attack_move_reduce = 0.15f;
        s->b_attack_move_reduce_time = 2.0f;
        s->b_attack_poison = 5.0f;
        s->b_attack_poison_interval = 0.25f;
        s->b_attack_poison_time = 1.0f;
        Tower* hero = buildAt(c.kind, 4, 4);
        // Not every hero kind need derive from HeroSpecialBase, so the flag is set only where the
        // cast succeeds. It must be set before fire, because the shot takes its value from the
        // state at the trigger.
        if (auto* special = dynamic_cast<HeroSpecialBase*>(hero)) special->specialArmed = c.armed;
        Bullet* shot = fire(hero);
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(shot->heroShot);
        EXPECT_FLOAT_EQ(shot->data.secondBonus, c.value);
        // Tower and skill values are added, times and intervals included: 0.1 + 0.15 = 0.25 for
        // the slow, 1 + 2 = 3 for its time, 2 + 5 = 7 for the poison and 0.5 + 0.25 = 0.75 for its
        // interval.
        EXPECT_FLOAT_EQ(shot->data.b_move_reduce, 0.25f);
        EXPECT_FLOAT_EQ(shot->data.b_move_reduce_time, 3.0f);
        EXPECT_FLOAT_EQ(shot->data.b_poison, 7.0f);
        EXPECT_FLOAT_EQ(shot->data.b_poison_interval, 0.75f);
        EXPECT_FLOAT_EQ(shot->data.b_poison_time, 4.0f);
        // The tower's own block is left as it was.
        EXPECT_FLOAT_EQ(hero->data->bullet.b_move_reduce, 0.1f);
        // The sums belong to the shot alone. Written back into the tower, they would grow with
        // each shot, the slow from 0.25 to 0.4 on the second.
        EXPECT_FLOAT_EQ(hero->data->bullet.secondBonus, 0.0f);
        takeShots();
    }
}

TEST_F(HeroBulletTest, SpecialShotsShowTheirBigPictures) {
    struct Case {
        int kind;
        bool armed;
        const char* picture;
    };
    const Case cases[] = {
        {tower_kind_hero_4, true, "tower_hero/tower_s_gaeg_sp_bullet01.webp"},
        {tower_kind_hero_4, false, "tower_hero/tower_s_gaeg_normal_bullet01.webp"},
        {tower_kind_hero_6, true, "tower_hero/tower_s_random_sp_bullet01.webp"},
        {tower_kind_hero_6, false, "tower_hero/tower_s_random_normal_bullet01.webp"},
        {tower_kind_hero_7, false, "tower_hero/tower_s_homming_missile01.webp"},
        {tower_kind_hero_8, false, "tower/arrow_01.webp"},
    };
    // With these counts the heroes must not arm by themselves, since the unarmed rows expect the
    // normal pictures.
    skill(tower_kind_hero_4)->b_attack_cnt = 99;
    skill(tower_kind_hero_6)->b_attack_cnt = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Tower* hero = buildAt(c.kind, 4, 4);
        if (auto* special = dynamic_cast<HeroSpecialBase*>(hero)) special->specialArmed = c.armed;
        Bullet* shot = fire(hero);
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(shows(shot->sprite, c.picture));
        EXPECT_FALSE(shot->sprite->isVisible()) << "hidden until the launch";
        EXPECT_EQ(shot->sprite->getParent(), scene->bulletLayer);
        takeShots();
    }
}

TEST_F(HeroBulletTest, TheTimeShotGrowsWithItsCharges) {
    skill(tower_kind_hero_5)->b_attack_cnt = 1;
    struct Case {
        int charges;
        bool armed;
        float scale;
    };
    // The armed rows fit 0.5 plus 0.25 per charge: 4 charges give 1.5 and 2 give 1.0. Unarmed, the
    // scale stays 0.5 even with 4 charges, so the count matters only together with the flag.
    for (const Case c : {Case{4, true, 1.5f}, Case{2, true, 1.0f}, Case{4, false, 0.5f}, Case{0, false, 0.5f}}) {
        auto* hero = buildAt<HeroSpecialTime>(tower_kind_hero_5, 4, 4);
        // Count and flag are written directly, so the result does not depend on how long the hero
        // has been charging.
        hero->specialCount = c.charges;
        hero->specialArmed = c.armed;
        Bullet* shot = fire(hero);
        ASSERT_NE(shot, nullptr);
        EXPECT_FLOAT_EQ(shot->sprite->getScale(), c.scale) << c.charges << " " << c.armed;
        EXPECT_TRUE(shows(shot->sprite, "tower_hero/tower_s_time_bullet01.webp"));
        takeShots();
    }
}

TEST_F(HeroBulletTest, TheMultiShotStrikesFromAbove) {
    record(tower_kind_hero_9)->bullet.b_targettime = 0.6f;
    record(tower_kind_hero_9)->bullet.b_gravity = 0.1f;
    // Placed before fire, which then adds no enemy of its own, so this pointer is the target that
    // is moved later.
    ProbeEnemy* enemy = enemyAt(30);
    Bullet* shot = fire(buildAt(tower_kind_hero_9, 4, 4));
    auto* multi = dynamic_cast<ForceMultiBullet*>(shot);
    ASSERT_NE(multi, nullptr);
    // A copy, so the heights below are compared with the aim as it was at the trigger.
    const engine::Vec3 aim = multi->aimPoint;
    EXPECT_FLOAT_EQ(multi->startPos.y, aim.y + 50);
    EXPECT_FLOAT_EQ(multi->armPoint.y, aim.y + 75);
    ASSERT_NE(multi->strikeSprite, nullptr);
    // The height must be above 0, or the half-height offset in the next check would prove nothing.
    const float h = multi->strikeSprite->getContentSize().height;
    EXPECT_GT(h, 0.0f);
    EXPECT_FLOAT_EQ(multi->strikePos.y, aim.y + h / 2);

    // Without a delay the very next step launches the shot, and only then does the strike picture
    // become visible.
    multi->launchDelay = 0.0f;
    multi->onTimer(StageSolver::kFixedStep);
    ASSERT_TRUE(multi->fired);
    EXPECT_TRUE(multi->strikeSprite->isVisible());
    EXPECT_EQ(multi->strikeSprite->getParent(), scene->bulletLayer);
    // The strike follows its target ...
    enemy->sprite->setPosition(engine::Vec2(kCentre + 40, kCentre + 5));
    multi->onTimer(StageSolver::kFixedStep);
    EXPECT_FLOAT_EQ(multi->strikePos.x, kCentre + 40);
    EXPECT_FLOAT_EQ(multi->strikePos.y, kCentre + 5 + h / 2);
    // ... and its four frames last the flight.
    const float t = multi->flightTime;
    // The two runs add up to 1.1 flight times: at 0.9 the strike must still show, and past the end
    // it must be hidden.
    run(t * 0.9f);
    EXPECT_TRUE(multi->strikeSprite->isVisible());
    run(t * 0.2f);
    EXPECT_FALSE(multi->strikeSprite->isVisible());
}

TEST_F(HeroBulletTest, AHeroWithoutItsSkillRecordShootsPlainShots) {
    // The records are deleted before the list is cleared, because the list holds only pointers.
    // The heroes are built afterwards and find no skill record.
    for (TowerHeroSkillData* r : manager->gameRawData->heroTowerSkillList) delete r;
    manager->gameRawData->heroTowerSkillList.clear();
    for (int kind : {tower_kind_hero_4, tower_kind_hero_5, tower_kind_hero_6, tower_kind_hero_9}) {
        SCOPED_TRACE(kind);
        // The tower's own poison still has to reach the shot: 2.0 with nothing added from a skill.
        record(kind)->bullet.b_poison = 2.0f;
        Tower* hero = buildAt(kind, 4, 4);
        // The time hero charges at once without a count, yet a charge is worth nothing.
        tick(hero, 5);
        // Several triggers in a row show that the bonus stays 0 on later shots too, not just on
        // the first.
        for (int trigger = 0; trigger < 3; ++trigger) {
            Bullet* shot = fire(hero);
            ASSERT_NE(shot, nullptr);
            EXPECT_TRUE(shot->heroShot);
            EXPECT_FLOAT_EQ(shot->data.secondBonus, 0.0f);
            EXPECT_FLOAT_EQ(shot->data.b_poison, 2.0f);
            EXPECT_FLOAT_EQ(shot->data.b_move_reduce, 0.0f);
            takeShots();
        }
        EXPECT_FALSE(hero->isBulletExtraSkill());
    }
}

}  // namespace
