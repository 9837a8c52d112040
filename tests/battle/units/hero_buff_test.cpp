// The buff heroes: their pulses, what they reach and what their removal takes away.

#include <gtest/gtest.h>

#include "battle/units/hero_buff_towers.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "tests/battle/units/hero_fixture.h"

namespace {

using hero_test::HeroTest;

// Checks that a buff hero writes its bonus into the bullet data of the towers near it whenever its
// reload runs out. The fixture gives hero 1 an attack buff; the tests place towers on cells, make
// the hero pulse through triggerNow or by ticking fixed steps, and read the bonus back from the
// neighbour. Records and skills are changed before the hero is built. A removal is read back only
// after removeTower and then checkTower have run.
class HeroBuffTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        // Kind 1 is the attack buff. The 0.3 stored here is read back in the tests below as an
        // attackBonus of 3.0.
        skill(tower_kind_hero_1)->b_buffkind = 1;
        skill(tower_kind_hero_1)->b_buff = 0.3f;
    }
};

TEST_F(HeroBuffTest, TheLastPulseSetsTheBonusAndARemovalClearsIt) {
    // Not the class but the record names the buff: this range hero gives attack.
    skill(tower_kind_hero_2)->b_buffkind = 1;
    // 0.5 reads back as 5.0 against hero 1's 3.0, so the value on the archer tells which hero
    // pulsed last.
    skill(tower_kind_hero_2)->b_buff = 0.5f;
    Tower* archer = buildAt(tower_kind_archer, 4, 4);
    Tower* far = buildAt(tower_kind_archer, 14, 4);
    Tower* otherHero = buildAt(tower_kind_hero_8, 4, 5);
    Tower* first = buildAt(tower_kind_hero_1, 5, 4);
    Tower* second = buildAt(tower_kind_hero_2, 3, 4);
    ASSERT_NE(dynamic_cast<HeroBuffAttack*>(first), nullptr);
    ASSERT_NE(dynamic_cast<HeroBuffRange*>(second), nullptr);

    triggerNow(first);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 3.0f);
    EXPECT_TRUE(archer->powerEffect->isVisible());
    triggerNow(second);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 5.0f);
    triggerNow(first);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 3.0f) << "a pulse replaces, it never adds";
    // Out of range, and heroes never buff heroes.
    EXPECT_FLOAT_EQ(far->data->bullet.attackBonus, 0.0f);
    EXPECT_FLOAT_EQ(otherHero->data->bullet.attackBonus, 0.0f);

    // The archer last held 3.0 from this hero. Removing it clears the bonus to 0 instead of
    // falling back to the second hero's 5.0, which returns with that hero's next pulse.
    solver->removeTower(first);
    solver->checkTower();
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 0.0f);
    EXPECT_FALSE(archer->powerEffect->isVisible());
    triggerNow(second);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 5.0f);
}

TEST_F(HeroBuffTest, TheFirstPulseComesOneReloadAfterTheBuild) {
    skill(tower_kind_hero_3)->b_buffkind = 4;
    skill(tower_kind_hero_3)->b_buff = 0.2f;
    record(tower_kind_hero_3)->bullet.b_reloadtime = 2.0f;
    Tower* archer = buildAt(tower_kind_archer, 4, 4);
    Tower* hero = buildAt(tower_kind_hero_3, 5, 4, false);
    int steps = 0;
    // The hero was placed unfinished, so its own timer has to complete the build. The cap of 600
    // steps ends the loop if built never becomes true.
    while (!hero->built && steps < 600) {
        hero->onTimer(StageSolver::kFixedStep);
        ++steps;
    }
    ASSERT_TRUE(hero->built);
    EXPECT_NEAR(steps, 60, 1);
    // Only the figure shows: the picture is a transparent touch button.
    EXPECT_EQ(hero->image->getOpacity(), 0);
    EXPECT_TRUE(hero->image->isVisible());
    ASSERT_NE(hero->figure, nullptr);
    EXPECT_EQ(hero->figure->getParent(), hero->image);

    // A period of 2.0 lasts about 120 fixed steps: after 118 nothing has arrived, after 121 the
    // pulse has. The count starts when the build ends, so the steps spent building do not shorten
    // it.
    tick(hero, 118);
    EXPECT_FLOAT_EQ(archer->data->bullet.reloadReduction, 0.0f);
    tick(hero, 3);
    EXPECT_FLOAT_EQ(archer->data->bullet.reloadReduction, 0.2f);
    EXPECT_TRUE(archer->speedEffect->isVisible());
    EXPECT_TRUE(solver->bulletList.empty()) << "a buff hero never shoots";
}

TEST_F(HeroBuffTest, AFrozenHeroStopsPulsingAndItsBonusesStay) {
    Tower* archer = buildAt(tower_kind_archer, 4, 4);
    Tower* hero = buildAt(tower_kind_hero_1, 5, 4);
    triggerNow(hero);
    ASSERT_FLOAT_EQ(archer->data->bullet.attackBonus, 3.0f);
    // A stop of 3.0 lasts about 180 steps: the hero is still frozen after 170 and free again after
    // 181.
    hero->setStop(nullptr, 3.0f, 5);
    // A tower built meanwhile gets nothing while the hero is frozen.
    Tower* late = buildAt(tower_kind_archer, 6, 4);
    tick(hero, 170);
    EXPECT_TRUE(hero->stopped);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 3.0f);
    EXPECT_FLOAT_EQ(late->data->bullet.attackBonus, 0.0f);
    tick(hero, 11);
    EXPECT_FALSE(hero->stopped);
    tick(hero, 61);
    EXPECT_FLOAT_EQ(late->data->bullet.attackBonus, 3.0f);
}

TEST_F(HeroBuffTest, AnUnknownBuffKindOnlyHidesTheAura) {
    skill(tower_kind_hero_1)->b_buffkind = 3;
    Tower* archer = buildAt(tower_kind_archer, 4, 4);
    // The archer gets a range buff first, so that there is an aura to hide. The pulse of kind 3
    // leaves the 20.0 bonus in place, so a hidden aura does not mean that the bonus is gone.
    archer->setBuff(2, 0.1f);
    ASSERT_TRUE(archer->buffEffect->isVisible());
    Tower* hero = buildAt(tower_kind_hero_1, 5, 4);
    triggerNow(hero);
    EXPECT_FALSE(archer->buffEffect->isVisible());
    EXPECT_FLOAT_EQ(archer->data->bullet.rangeBonus, 20.0f);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 0.0f);
}

TEST_F(HeroBuffTest, AHeroWithoutItsSkillRecordGivesNothing) {
    // The list holds raw pointers, so the records are deleted before the clear. This also drops
    // the kind and amount that SetUp stored.
    for (TowerHeroSkillData* record : manager->gameRawData->heroTowerSkillList) delete record;
    manager->gameRawData->heroTowerSkillList.clear();
    Tower* archer = buildAt(tower_kind_archer, 4, 4);
    auto* hero = buildAt<HeroBuffBase>(tower_kind_hero_1, 5, 4);
    ASSERT_NE(hero, nullptr);
    // Even without a record heroSkill is not null but holds a zero buff, so the pulse and the
    // removal below have an object to read.
    ASSERT_NE(hero->heroSkill, nullptr);
    EXPECT_FLOAT_EQ(hero->heroSkill->b_buff, 0.0f);
    triggerNow(hero);
    solver->removeTower(hero);
    solver->checkTower();
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 0.0f);
    EXPECT_FALSE(archer->buffEffect->isVisible());
}

TEST_F(HeroBuffTest, APeriodBelowTheStepPulsesOnceAStepWithoutPilingUp) {
    record(tower_kind_hero_1)->bullet.b_reloadtime = 0.001f;
    Tower* archer = buildAt(tower_kind_archer, 4, 4);
    Tower* hero = buildAt(tower_kind_hero_1, 5, 4);
    tick(hero, 600);
    // One step is far longer than 0.001. If the surplus were carried over, 600 steps would pile up
    // a backlog far above the threshold.
    EXPECT_LE(hero->reloadElapsed, hero->getReloadThreshold());
    // Zeroing the bonus by hand makes the 3.0 below proof of a new pulse within that single step,
    // not a leftover of the earlier ones.
    archer->setBuff(1, 0.0f);
    tick(hero, 1);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 3.0f);
}

TEST_F(HeroBuffTest, TheHeroLevelWidensTheRangeFromTheNextPulse) {
    auto* heroLine = new TowerHeroLvUpData();
    heroLine->name = "tower_hero_1";
    // Level 2 gets 0.5 * 2 = 1.0, enough to reach the archer five cells away, which level 0 with
    // its 0 does not.
    for (int level = 0; level < TowerHeroLvUpData::kLevelCount; ++level) heroLine->lv_up_range[level] = 0.5f * level;
    manager->gameRawData->heroTowerLvUpList.push_back(heroLine);
    Tower* hero = buildAt(tower_kind_hero_1, 4, 4);
    Tower* archer = buildAt(tower_kind_archer, 9, 4);
    triggerNow(hero);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 0.0f) << "out of reach at level 0";
    hero->heroLevel = 2;
    // Called after heroLevel is set, so that the range of the new level applies to the next pulse.
    hero->setHeroTowerLvData();
    triggerNow(hero);
    EXPECT_FLOAT_EQ(archer->data->bullet.attackBonus, 3.0f);
}

}  // namespace
