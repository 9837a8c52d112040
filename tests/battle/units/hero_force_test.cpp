// The force heroes: targeting, launch points, sounds and their figures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/hero_force_towers.h"
#include "platform/engine/animation.h"
#include "tests/battle/units/hero_fixture.h"

namespace {

using hero_test::HeroTest;
using tower_test::ProbeEnemy;

// Builds heroes of kinds 7, 8 and 9 and checks which enemies one trigger shoots, where a shot
// starts, which sound it plays and how the pictures animate. A test places its enemies, builds a
// hero, fires it with triggerNow and compares the shots and sounds with exact lists. Those lists
// hold only what happened since they were last taken, so SetUp ends by emptying the sound log.
class HeroForceTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        forgetSounds();
        ASSERT_TRUE(manager->soundLoad());
        takeSounds();
    }
};

TEST_F(HeroForceTest, TheMissileHeroShootsTheStrongestFirst) {
    ProbeEnemy* weak = enemyAt(0);
    ProbeEnemy* strong = enemyAt(10);
    ProbeEnemy* middle = enemyAt(20);
    // By hit points the order is strong, middle, weak; the path indices below give exactly the
    // reverse, so the two rules cannot be confused.
    weak->hitPoints = 10, strong->hitPoints = 30, middle->hitPoints = 20;
    // The default order would pick the one furthest along its path.
    weak->totalPathIndex = 9, strong->totalPathIndex = 1, middle->totalPathIndex = 5;
    auto* hero = buildAt<HeroForceMissile>(tower_kind_hero_7, 4, 4);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->targetingMode, 5);
    EXPECT_FALSE(hero->cannonSprite->isVisible());
    triggerNow(hero);
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{strong}));
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"mfx/shoot_hero_6.wav"}));
    // The launch overlay plays its seven frames once and hides again.
    EXPECT_TRUE(hero->cannonSprite->isVisible());
    // The two runs bracket the overlay's end: still shown after 0.6 s, gone after 0.8 s.
    run(0.6f);
    EXPECT_TRUE(hero->cannonSprite->isVisible());
    run(0.2f);
    EXPECT_FALSE(hero->cannonSprite->isVisible());

    // Written before the second hero is built, which then shoots three enemies in one trigger,
    // from 30 hit points down to 10.
    record(tower_kind_hero_7)->bullet.b_onwshotcnt = 3;
    auto* volley = buildAt<HeroForceMissile>(tower_kind_hero_7, 4, 4);
    triggerNow(volley);
    EXPECT_EQ(takeShots(), (std::vector<Enemy*>{strong, middle, weak}));
}

TEST_F(HeroForceTest, LaunchPointsByDirection) {
    struct Case {
        int kind;
        int dir;
        float x, y;
    };
    // Hero 8 has a point for each direction from 0 to 3 and falls back to (0, 0) for 4 and -1.
    // Heroes 7 and 9 give (0, 48) even for direction 9.
    const Case cases[] = {
        {tower_kind_hero_8, 0, 33, 35},  {tower_kind_hero_8, 1, -32, 35}, {tower_kind_hero_8, 2, -29, -8},
        {tower_kind_hero_8, 3, 29, -8},  {tower_kind_hero_8, 4, 0, 0},    {tower_kind_hero_8, -1, 0, 0},
        {tower_kind_hero_7, 1, 0, 48},   {tower_kind_hero_7, 9, 0, 48},   {tower_kind_hero_9, 2, 0, 48},
        {tower_kind_hero_9, 9, 0, 48},
    };
    for (const Case& c : cases) {
        Tower* hero = buildAt(c.kind, 4, 4);
        EXPECT_FLOAT_EQ(hero->getOffsetX(c.dir), c.x) << c.kind << " " << c.dir;
        EXPECT_FLOAT_EQ(hero->getOffsetY(c.dir), c.y) << c.kind << " " << c.dir;
    }
    // A shot towards the lower left leaves hero 8 at (-29, -8) from its picture.
    enemyAt(-40, -20);
    Tower* rapid = buildAt(tower_kind_hero_8, 4, 4);
    triggerNow(rapid);
    ASSERT_EQ(solver->bulletList.size(), 1u);
    const engine::Vec3 start = solver->bulletList.front()->startPos;
    EXPECT_FLOAT_EQ(start.x, kCentre - 29);
    EXPECT_FLOAT_EQ(start.y, kCentre - 8);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"mfx/shoot_archer_4_hero_7.wav"}));
}

TEST_F(HeroForceTest, TheRapidAndMultiFiguresPlayOnceAShot) {
    struct Case {
        int kind;
        int frames;
        const char* sound;
    };
    const Case cases[] = {{tower_kind_hero_8, 2, "mfx/shoot_archer_4_hero_7.wav"},
                          {tower_kind_hero_9, 3, "mfx/shoot_hero_8.wav"}};
    // Set before the heroes are built; the frame delay expected below includes a division by 1.5,
    // so two frames give 0.2 / 2 / 1.5 = 0.067 s each.
    solver->speedIndex = 1;
    enemyAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Tower* hero = buildAt(c.kind, 4, 4);
        EXPECT_EQ(hero->image->getOpacity(), 0);
        EXPECT_EQ(hero->aniFrames, c.frames);
        EXPECT_EQ(hero->figure->getNumberOfRunningActions(), 0u) << "it stands still until a shot";
        // Only this hero is ticked, so the one from the earlier row, still standing, adds no
        // second sound.
        triggerNow(hero);
        EXPECT_EQ(takeSounds(), (std::vector<std::string>{c.sound}));
        EXPECT_EQ(hero->figure->getNumberOfRunningActions(), 1u);
        EXPECT_FLOAT_EQ(hero->getAnimation(0)->getDelayPerUnit(), 0.2f / c.frames / 1.5f);
        takeShots();
    }
}

}  // namespace
