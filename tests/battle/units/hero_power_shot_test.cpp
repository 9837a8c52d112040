// The special-shot heroes: what arms their special shot, what a special trigger carries, and
// which triggers move their state on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/hero_power_shot_towers.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/game_random.h"
#include "tests/battle/units/hero_fixture.h"

namespace {

using hero_test::HeroTest;

// Checks heroes of kinds 4, 5 and 6, which arm a stronger shot in three ways: by shots fired, by
// time passed and by a random roll. The tests write the threshold and the bonus into the kind's
// skill record, trigger the hero and read what its projectiles carry. A normal projectile carries
// 0 and a special one the bonus, so takeValues shows which sort of trigger it was. Whether an
// empty trigger costs the hero its charge depends on b_canmultishot, which several tests set or
// rely on.
class HeroSpecialTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        forgetSounds();
        ASSERT_TRUE(manager->soundLoad());
        takeSounds();
    }

    // The shot values of the projectiles fired since the last call; then forgets them.
    std::vector<float> takeValues() {
        std::vector<float> values;
        // One entry per projectile, in firing order, so comparing whole vectors also checks how
        // many were fired.
        for (Bullet* bullet : bullets()) values.push_back(bullet->data.secondBonus);
        takeShots();
        return values;
    }
};

TEST_F(HeroSpecialTest, TheGaugeArmsAfterItsCountOfShots) {
    struct Trigger {
        bool gaugeShown;
        int picture;  // shown gauge picture, 0-based
        bool armedAfter;
        float value;  // of every projectile of the trigger
        bool big;
    };
    struct Case {
        const char* name;
        int shots;
        std::vector<Trigger> triggers;
    };
    // With a threshold of 3, single shots arm the hero on the third trigger and the fourth is
    // special. A volley of four passes the threshold at once, so every second trigger is special.
    // The picture index is the shots counted minus 1, and the special trigger itself counts for
    // nothing: the gauge hides and starts again at picture 0.
    const Case cases[] = {
        {"single shots", 1,
         {{true, 0, false, 0, false},
          {true, 1, false, 0, false},
          {true, 2, true, 0, false},
          {false, 0, false, 90, true},
          {true, 0, false, 0, false}}},
        {"volleys of four", 4, {{true, 3, true, 0, false}, {false, 0, false, 90, true}, {true, 3, true, 0, false}}},
    };
    skill(tower_kind_hero_4)->b_attack_cnt = 3;
    skill(tower_kind_hero_4)->b_attack_dmg = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record(tower_kind_hero_4)->bullet.b_onwshotcnt = c.shots;
        std::vector<Enemy*> enemies;
        // One enemy per shot, so that a volley has a target for each projectile.
        for (int i = 0; i < c.shots; ++i) enemies.push_back(enemyAt(10.0f * i));
        auto* hero = buildAt<HeroSpecialGage>(tower_kind_hero_4, 4, 4);
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->chargeGauge, nullptr);
        EXPECT_FALSE(hero->chargeGauge->isVisible());
        for (size_t i = 0; i < c.triggers.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Trigger& t = c.triggers[i];
            // Read before the trigger changes it, since the state beforehand decides which attack
            // picture appears.
            const bool armedBefore = hero->specialArmed;
            triggerNow(hero);
            EXPECT_EQ(takeValues(), std::vector<float>(static_cast<size_t>(c.shots), t.value));
            const std::string sound = t.big ? "mfx/shoot_hero_big_3.wav" : "mfx/shoot_hero_3.wav";
            // The sound plays once per projectile, not per trigger: a volley of four logs it four
            // times.
            EXPECT_EQ(takeSounds(), std::vector<std::string>(static_cast<size_t>(c.shots), sound));
            EXPECT_TRUE((armedBefore ? hero->specialAttackSprite : hero->attackSprite)->isVisible());
            EXPECT_EQ(hero->chargeGauge->isVisible(), t.gaugeShown);
            if (t.gaugeShown) {
                EXPECT_EQ(hero->chargeGauge->getTileIndex(), t.picture);
            }
            EXPECT_EQ(hero->specialArmed, t.armedAfter);
            run(0.5f);
            EXPECT_FALSE(hero->attackSprite->isVisible());
            EXPECT_FALSE(hero->specialAttackSprite->isVisible());
        }
        solver->removeTower(hero);
        solver->checkTower();
        // Each enemy leaves the solver's list before it is deleted, so the next case meets no
        // dangling pointer.
        for (Enemy* enemy : enemies) {
            solver->enemyList.remove(enemy);
            delete enemy;
        }
    }
}

TEST_F(HeroSpecialTest, TheTimeHerosChargesByTrigger) {
    skill(tower_kind_hero_5)->b_attack_cnt = 2;
    skill(tower_kind_hero_5)->b_attack_dmg = 35;

    // A volley hero with nobody in range keeps gathering, up to four charges.
    record(tower_kind_hero_5)->bullet.b_onwshotcnt = 2;
    auto* volley = buildAt<HeroSpecialTime>(tower_kind_hero_5, 4, 4);
    ASSERT_NE(volley, nullptr);
    // At 1/60 s a tick this is 10 s, time for five charges of 2 s each, yet the count stops at 4.
    // No enemy has been placed yet, so the charges stay unspent.
    tick(volley, 600);
    EXPECT_EQ(volley->specialCount, 4);
    EXPECT_TRUE(volley->specialArmed);
    EXPECT_TRUE(solver->bulletList.empty());
    run(1.0f);
    for (engine::Sprite* flame : volley->flameSprites) EXPECT_TRUE(flame->isVisible()) << "lit and burning";
    enemyAt(0);
    enemyAt(10);
    triggerNow(volley);
    // Four charges of 35 make 140, and both projectiles carry the full sum instead of sharing it.
    EXPECT_EQ(takeValues(), (std::vector<float>{140, 140}));
    EXPECT_EQ(takeSounds(), std::vector<std::string>(2, "mfx/shoot_hero_big_4.wav"));
    EXPECT_EQ(volley->specialCount, 0);
    EXPECT_FALSE(volley->specialArmed);
    EXPECT_FLOAT_EQ(volley->specialValue, 0.0f);
    // Long enough for the flames to go out, but well short of the 2 s a new charge takes, so the
    // next trigger finds none.
    run(0.5f);
    for (engine::Sprite* flame : volley->flameSprites) EXPECT_FALSE(flame->isVisible()) << "put out";
    // Before its first charge a trigger adds nothing.
    triggerNow(volley);
    EXPECT_EQ(takeValues(), (std::vector<float>{0, 0}));
    EXPECT_EQ(takeSounds(), std::vector<std::string>(2, "mfx/shoot_hero_4.wav"));
}

TEST_F(HeroSpecialTest, ABurstTimeHeroLosesItsChargesAtEveryTrigger) {
    skill(tower_kind_hero_5)->b_attack_cnt = 2;
    skill(tower_kind_hero_5)->b_attack_dmg = 35;
    // With 0 here a trigger spends the charges even if nobody is in range; the volley hero in the
    // test above keeps them.
    record(tower_kind_hero_5)->bullet.b_canmultishot = 0;
    record(tower_kind_hero_5)->bullet.b_reloadtime = 3.0f;
    auto* hero = buildAt<HeroSpecialTime>(tower_kind_hero_5, 4, 4);
    // 150 ticks are 2.5 s: after the first charge at 2 s and before the trigger at 3 s.
    tick(hero, 150);
    EXPECT_EQ(hero->specialCount, 1);
    // The empty trigger at 3 s spends it.
    tick(hero, 40);
    EXPECT_EQ(hero->specialCount, 0);
    EXPECT_FALSE(hero->specialArmed);
    enemyAt(0);
    // One charge at 5 s, the trigger at 6 s.
    tick(hero, 165);
    // 355 ticks in all, or 5.92 s, just before the second trigger; the ten that follow carry the
    // clock to 6.08 s.
    EXPECT_EQ(hero->specialCount, 1);
    EXPECT_TRUE(solver->bulletList.empty());
    tick(hero, 10);
    EXPECT_EQ(takeValues(), (std::vector<float>{35}));
    EXPECT_EQ(hero->specialCount, 0);
}

TEST_F(HeroSpecialTest, TheTimeHeroGathersWhileItIsBuilt) {
    skill(tower_kind_hero_5)->b_attack_cnt = 2;
    record(tower_kind_hero_5)->t_constructTime = 5.0f;
    // The last argument leaves the tower under construction, which buildAt would otherwise finish
    // at once.
    auto* hero = buildAt<HeroSpecialTime>(tower_kind_hero_5, 4, 4, false);
    // 270 ticks are 4.5 s: charges came at 2 s and 4 s, and the 5 s of construction are not over.
    tick(hero, 270);
    EXPECT_FALSE(hero->built);
    EXPECT_EQ(hero->specialCount, 2);
    EXPECT_TRUE(hero->specialArmed);
}

TEST_F(HeroSpecialTest, TheRandomHeroRollsAfterEachNormalTrigger) {
    struct Trigger {
        uint32_t draw;  // given to the roll after the trigger
        float value;
    };
    struct Case {
        float count;
        std::vector<Trigger> triggers;
    };
    // A draw of 200 counts as a roll of 0, as it would modulo 100. A draw shows its effect one row
    // later: 200 in the second row makes the third trigger worth 80. The 7 given to that special
    // trigger arms nothing, so the fourth is normal again.
    const Case cases[] = {
        // Armed only by a roll of 0.
        {0, {{1, 0}, {200, 0}, {7, 80}, {99, 0}, {5, 0}}},
        // Armed after every normal trigger, whatever the roll: every second trigger is special.
        {99, {{99, 0}, {99, 80}, {0, 0}, {50, 80}}},
    };
    skill(tower_kind_hero_6)->b_attack_dmg = 80;
    enemyAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        skill(tower_kind_hero_6)->b_attack_cnt = c.count;
        auto* hero = buildAt<HeroSpecialRandom>(tower_kind_hero_6, 4, 4);
        ASSERT_NE(hero, nullptr);
        for (size_t i = 0; i < c.triggers.size(); ++i) {
            SCOPED_TRACE(i + 1);
            vlutils::setNextForTesting(c.triggers[i].draw);
            triggerNow(hero);
            EXPECT_EQ(takeValues(), (std::vector<float>{c.triggers[i].value}));
            EXPECT_EQ(takeSounds(), (std::vector<std::string>{c.triggers[i].value > 0 ? "mfx/shoot_hero_big_5.wav"
                                                                                        : "mfx/shoot_hero_5.wav"}));
        }
        solver->removeTower(hero);
        solver->checkTower();
    }
}

TEST_F(HeroSpecialTest, AnArmedHeroKeepsOrSpendsItsShotOnAnEmptyTrigger) {
    // With 99 any roll would arm the hero again, so a hero left unarmed below has not rolled.
    skill(tower_kind_hero_6)->b_attack_cnt = 99;
    struct Case {
        int volley;
        bool keeps;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.volley);
        record(tower_kind_hero_6)->bullet.b_canmultishot = c.volley;
        auto* hero = buildAt<HeroSpecialRandom>(tower_kind_hero_6, 4, 4);
        // Armed by hand, so the empty trigger is the first thing that can change the state.
        hero->specialArmed = true;
        vlutils::setNextForTesting(12345);
        triggerNow(hero);
        EXPECT_TRUE(solver->bulletList.empty());
        EXPECT_EQ(hero->specialArmed, c.keeps);
        // A spent special shot rolls no number.
        EXPECT_EQ(vlutils::rand(), 12345u);
        solver->removeTower(hero);
        solver->checkTower();
    }
}

TEST_F(HeroSpecialTest, TheSpecialHeroesLooks) {
    struct Case {
        int kind;
        float launchY;
        bool transparent;
    };
    const Case cases[] = {{tower_kind_hero_4, 28, false}, {tower_kind_hero_5, 23, true}, {tower_kind_hero_6, 21, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Tower* hero = buildAt(c.kind, 4, 4);
        EXPECT_FLOAT_EQ(hero->getOffsetX(2), 0.0f);
        EXPECT_FLOAT_EQ(hero->getOffsetY(2), c.launchY);
        // Compares two truth values: kind 4 must keep its own image visible, while kinds 5 and 6
        // must have theirs fully transparent.
        EXPECT_EQ(hero->image->getOpacity() == 0, c.transparent);
        EXPECT_FLOAT_EQ(hero->aniDuration, 0.2f);
        EXPECT_FLOAT_EQ(hero->releaseDelay, 0.2f);
    }
    // Relies on the kind 6 row being last in the table, which makes that hero the newest tower;
    // with another order the cast gives null.
    auto* random = dynamic_cast<HeroSpecialRandom*>(solver->towerList.back());
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(random->starSprite->isVisible());
    EXPECT_TRUE(shows(random->starSprite, "tower_hero/tower_s_random_star01.webp"));
}

}  // namespace
