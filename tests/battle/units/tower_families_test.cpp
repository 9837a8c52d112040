// The four basic tower families: their timings, figures and the effects of each shot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/units/archer_towers.h"
#include "battle/units/bomb_towers.h"
#include "battle/units/magic_towers.h"
#include "battle/units/slow_towers.h"
#include "platform/engine/touch.h"
#include "tests/battle/units/tower_fixture.h"

namespace {

using tower_test::ProbeEnemy;
using tower_test::TowerTest;

// Reading the rows: the animation takes the whole reload up to a cap, here 0.5 s for the musket
// (reload 2 s) and 0.6 s for the bomb (1.2 s). The release comes at half of it for archer and
// musket, a third for the bomb family (0.6 gives 0.2) and at its end for the magic and slow
// towers.
TEST_F(TowerTest, ShotTimingsByFamilyAndReload) {
    struct Case {
        int kind;
        float reload;
        float aniDuration;
        float releaseDelay;
    };
    const Case cases[] = {
        {tower_kind_archer, 0.3f, 0.3f, 0.15f},   {tower_kind_musket, 2.0f, 0.5f, 0.25f},
        {tower_kind_bomb, 1.2f, 0.6f, 0.2f},      {tower_kind_flame, 0.3f, 0.3f, 0.1f},
        {tower_kind_multibomb, 0.5f, 0.5f, 0.5f / 3}, {tower_kind_magician, 0.4f, 0.4f, 0.4f},
        {tower_kind_warlock, 1.0f, 0.5f, 0.5f},   {tower_kind_wizard, 0.45f, 0.45f, 0.45f},
        {tower_kind_cold, 0.8f, 0.5f, 0.5f},      {tower_kind_alchemist, 0.2f, 0.2f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Written before the build, because the two durations are read straight after it with no
        // tick in between.
        record(c.kind)->bullet.b_reloadtime = c.reload;
        Tower* tower = build(c.kind);
        EXPECT_FLOAT_EQ(tower->aniDuration, c.aniDuration);
        EXPECT_FLOAT_EQ(tower->releaseDelay, c.releaseDelay);
    }
}

TEST_F(TowerTest, EachKindLaunchesFromItsOwnPoint) {
    struct Case {
        int kind;
        float x, y;
    };
    const Case cases[] = {{tower_kind_archer, 19, 33},   {tower_kind_ranger, 19, 33},   {tower_kind_bomb, 0, 30},
                          {tower_kind_multibomb, 0, 30}, {tower_kind_flame, 0, -17},    {tower_kind_magician, 3, 48},
                          {tower_kind_mage, 3, 48},      {tower_kind_sorcerer, -1, 48}, {tower_kind_wizard, 0, 0},
                          {tower_kind_warlock, 0, 32},   {tower_kind_cold, 2, 48},      {tower_kind_ice, 2, 48},
                          {tower_kind_frozen, 1, 48},    {tower_kind_blizzard, 0, 48},  {tower_kind_alchemist, 0, 48}};
    // Up and to the right of the centre, so the shots below are fired into quarter 0; this one
    // enemy serves every kind.
    enemyAt(30, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Tower* tower = build(c.kind);
        // The fixture's records reload in 1 s, so one fixed step carries 0.99 past the limit and
        // fires.
        tower->reloadElapsed = 0.99f;
        tick(tower, 1);
        ASSERT_EQ(solver->bulletList.size(), 1u);
        if (c.kind == tower_kind_wizard) {
            // Its strike starts above the target, not at the tower: the launch point is its offsets.
            for (int dir = 0; dir < 4; ++dir) {
                EXPECT_FLOAT_EQ(tower->getOffsetX(dir), c.x);
                EXPECT_FLOAT_EQ(tower->getOffsetY(dir), c.y);
            }
        } else {
            // The centre is 17 + 4 * 35 = 157, so an archer's arrow starts at (176, 190) and the
            // flame at (157, 140).
            EXPECT_FLOAT_EQ(solver->bulletList.front()->startPos.x, kCentre + c.x);
            EXPECT_FLOAT_EQ(solver->bulletList.front()->startPos.y, kCentre + c.y);
        }
        // Empties the projectile list, or the next kind would fail the check for exactly one.
        takeShots();
        solver->removeAllTower();
    }
}

// Directions count the quarters from the upper right anticlockwise: 0 and 1 use the back view, 2
// and 3 the front view, and the two left quarters, 1 and 2, mirror it.
TEST_F(TowerTest, TheArcherFacesItsTargetMirroredOnceForTheLeft) {
    Tower* archer = build(tower_kind_bowman);
    engine::Sprite* figure = archer->figure;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getPosition(), engine::Vec2(48, 72));
    struct Step {
        int dir;
        bool mirrored;
        const char* frame;  // the first frame of the view played
    };
    // The order matters: 1 to 2 stays on the left, where a mirroring that toggles on each shot
    // would turn the figure back, and 3 to 2 mirrors it afresh after a plain view.
    const Step steps[] = {{0, false, "tower/bowman_b01.webp"}, {1, true, "tower/bowman_b01.webp"},
                          {2, true, "tower/bowman_f01.webp"},  {3, false, "tower/bowman_f01.webp"},
                          {2, true, "tower/bowman_f01.webp"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dir);
        archer->runAni(s.dir);
        run(0.02f);
        EXPECT_EQ(archer->flipped, s.mirrored ? 1 : 0);
        EXPECT_EQ(figure->isFlippedX(), s.mirrored);
        // Checked beside the flip flag, since a figure mirrored a second time could have the flag
        // set and still face right.
        EXPECT_FLOAT_EQ(figure->getScaleX(), s.mirrored ? -1.0f : 1.0f);
        EXPECT_TRUE(shows(figure, s.frame));
        run(0.6f);
    }

    // A target straight above is the upper left quarter: back view, mirrored.
    Tower* other = build(tower_kind_archer);
    // With dx = 0 the target lies on the border between the two upper quarters, the case where the
    // choice of side is least obvious.
    enemyAt(0, 40);
    other->reloadElapsed = 0.99f;
    tick(other, 1);
    EXPECT_EQ(other->flipped, 1);
    EXPECT_FLOAT_EQ(other->figure->getScaleX(), -1.0f);
}

TEST_F(TowerTest, TheMusketFlashesOnTheSideItFiresTo) {
    auto* musket = dynamic_cast<Musket*>(build(tower_kind_musket));
    // build returns null when the solver adds no tower, and the cast passes that null on, so this
    // one check covers both a failed build and a wrong class.
    ASSERT_NE(musket, nullptr);
    for (auto [dir, leftShown] : {std::pair{3, false}, {1, true}, {0, false}}) {
        SCOPED_TRACE(dir);
        musket->runAni(dir);
        // No engine time has passed since runAni, so the flash must be switched on by the call
        // itself and not by a later action.
        EXPECT_EQ(musket->fireLeft->isVisible(), leftShown);
        EXPECT_EQ(musket->fireRight->isVisible(), !leftShown);
        // A 0.1 s pause and three frames of 1/15 s.
        run(0.28f);
        EXPECT_TRUE((leftShown ? musket->fireLeft : musket->fireRight)->isVisible());
        // The sequence lasts 0.1 + 3 / 15 = 0.3 s: the flash is still up at 0.28 s and gone at
        // 0.32 s.
        run(0.04f);
        EXPECT_FALSE(musket->fireLeft->isVisible());
        EXPECT_FALSE(musket->fireRight->isVisible());
    }
    EXPECT_FLOAT_EQ(musket->fireLeft->getScaleX(), -1.0f);
}

// The second barrel needs both a shot count of two and a second target: two shots with one enemy,
// or one shot with three enemies, leave it dark.
TEST_F(TowerTest, TheMultiCannonShowsOneBarrelOrTwo) {
    for (auto [w, enemies, second] : {std::tuple{2, 2, true}, {2, 1, false}, {1, 3, false}}) {
        SCOPED_TRACE(::testing::Message() << w << " " << enemies);
        record(tower_kind_multibomb)->bullet.b_onwshotcnt = w;
        auto* cannon = dynamic_cast<Multibomb*>(build(tower_kind_multibomb));
        ASSERT_NE(cannon, nullptr);
        // The probes were made with new and the list holds that reference, so it is released
        // before the list is cleared. The projectiles aimed at them were already removed by
        // takeShots at the end of the previous pass.
        for (Enemy* enemy : solver->enemyList) enemy->release();
        solver->enemyList.clear();
        for (int i = 0; i < enemies; ++i) enemyAt(10.0f * static_cast<float>(i));
        cannon->reloadElapsed = 0.99f;
        tick(cannon, 1);
        EXPECT_TRUE(cannon->blast->isVisible());
        EXPECT_EQ(cannon->blast->getPosition(), engine::Vec2(32, 88));
        EXPECT_EQ(cannon->blast2->isVisible(), second);
        // The figure plays the two-shot row after a second shot: 8 frames of 0.075 s.
        run(0.1f);
        // At 0.1 s the two-shot row is in its second frame (0.075 to 0.15 s).
        EXPECT_TRUE(shows(cannon->figure, second ? "tower/tower_multi_cannon_twoshot_01.webp"
                                                 : "tower/tower_multi_cannon_oneshot_01.webp"));
        run(0.7f);
        EXPECT_FALSE(cannon->blast->isVisible());
        EXPECT_FALSE(cannon->blast2->isVisible());
        takeShots();
    }
}

TEST_F(TowerTest, TheCannonsBlastButTheFlameLeavesBelowWithout) {
    auto* bomb = dynamic_cast<BombBase*>(build(tower_kind_bigbomb));
    auto* flame = dynamic_cast<BombBase*>(build(tower_kind_flame));
    ASSERT_NE(bomb, nullptr);
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->blast, nullptr);
    ASSERT_NE(bomb->blast, nullptr);
    EXPECT_FALSE(bomb->blast->isVisible());
    ProbeEnemy* enemy = enemyAt(20);
    // The bomb is ticked first, so its shot is at the front of the projectile list and the flame's
    // at the back; the checks below depend on that order.
    for (Tower* tower : {static_cast<Tower*>(bomb), static_cast<Tower*>(flame)}) {
        tower->reloadElapsed = 0.99f;
        tick(tower, 1);
    }
    EXPECT_TRUE(bomb->blast->isVisible());
    ASSERT_EQ(solver->bulletList.size(), 2u);
    EXPECT_FLOAT_EQ(solver->bulletList.front()->startPos.y, kCentre + 30.0f);
    EXPECT_FLOAT_EQ(solver->bulletList.back()->startPos.y, kCentre - 17.0f);
    EXPECT_EQ(solver->bulletList.back()->target, enemy);
    run(0.75f);
    EXPECT_FALSE(bomb->blast->isVisible());
}

// Opacity 0 hides the picture but must not switch off its touch handling: a tap has to select the
// tower and open the construction pop-up once.
TEST_F(TowerTest, ATransparentTowerPictureStillTakesTaps) {
    for (int kind : {int(tower_kind_bomb), int(tower_kind_sorcerer), int(tower_kind_ice), int(tower_kind_archer)}) {
        SCOPED_TRACE(kind);
        Tower* tower = build(kind);
        const bool transparent = kind != tower_kind_archer;
        EXPECT_EQ(tower->image->getOpacity(), transparent ? 0 : 255);
        // Touches are given in world coordinates, while the image's position is relative to its
        // parent.
        const engine::Vec2 world = tower->image->getParent()->convertToWorldSpace(tower->image->getPosition());
        engine::Touch touch;
        touch.setTouchInfo(0, world, world);
        const int shown = pop->shows;
        // The touch goes straight to this image, so the towers of earlier passes, standing on the
        // same cell, cannot take it.
        ASSERT_TRUE(tower->image->onTouchBegan(&touch, nullptr));
        tower->image->onTouchEnded(&touch, nullptr);
        EXPECT_EQ(pop->shows, shown + 1);
        EXPECT_EQ(solver->selectedTower, tower);
    }
}

TEST_F(TowerTest, EachWizardBallComesHomeWithItsOwnShot) {
    // Three shots from a tower with two balls; the count is set in the record before the build.
    record(tower_kind_wizard)->bullet.b_onwshotcnt = 3;
    auto* wizard = dynamic_cast<Wizard*>(build(tower_kind_wizard));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->ball1->getPosition(), engine::Vec2(25, 88));
    EXPECT_EQ(wizard->ball2->getPosition(), engine::Vec2(70, 88));
    EXPECT_TRUE(wizard->ball1->isVisible());
    for (int i = 0; i < 3; ++i) enemyAt(10.0f * static_cast<float>(i));
    wizard->reloadElapsed = 0.99f;
    tick(wizard, 1);
    EXPECT_EQ(solver->bulletList.size(), 3u);
    // Seven frames of 0.5 / 7 s: each ball blinks from the fourth frame and is gone after the sixth.
    run(0.2f);
    EXPECT_TRUE(wizard->ball1->isVisible());
    run(0.25f);
    // A frame is about 0.071 s, so blinking starts near 0.214 s and the balls vanish near 0.429 s;
    // the checks fall at 0.2 s and 0.45 s.
    EXPECT_FALSE(wizard->ball1->isVisible());
    EXPECT_FALSE(wizard->ball2->isVisible());

    // Moved far away first, so that the check below proves the position is restored and not merely
    // unchanged.
    wizard->ball2->setPosition(engine::Vec2(300, 300));
    wizard->setChildTowerPos(wizard->ball2);
    EXPECT_TRUE(wizard->ball2->isVisible());
    EXPECT_EQ(wizard->ball2->getPosition(), engine::Vec2(70, 88));
    EXPECT_FALSE(wizard->ball1->isVisible());
    run(0.3f);
    EXPECT_TRUE(shows(wizard->ball2, "tower/tower_wizard_ball02.webp"));
    engine::Sprite stranger;
    // A sprite that is neither ball, and null, must be ignored: ball1 stays hidden until it is
    // passed in itself.
    wizard->setChildTowerPos(&stranger);
    wizard->setChildTowerPos(nullptr);
    EXPECT_FALSE(wizard->ball1->isVisible());
    wizard->setChildTowerPos(wizard->ball1);
    EXPECT_TRUE(wizard->ball1->isVisible());
}

TEST_F(TowerTest, TheWarlockTakesTheEdgeFirstUnlessTheMainTargetIsInRange) {
    Tower* warlock = build(tower_kind_warlock);
    EXPECT_EQ(warlock->targetingMode, 1);
    ProbeEnemy* deep = enemyAt(5);
    ProbeEnemy* edge = enemyAt(-90);
    ProbeEnemy* middle = enemyAt(50);
    // The enemy nearest the centre gets a path index of its own, yet the shot goes to the one 90
    // px out: distance from the centre decides here, not the path index.
    deep->totalPathIndex = 20;
    warlock->reloadElapsed = 0.99f;
    tick(warlock, 1);
    EXPECT_EQ(takeShots(), std::vector<Enemy*>{edge});
    // At 50 px this enemy is neither the nearest nor the farthest, so only its being selected can
    // explain the second shot.
    solver->selectedEnemy = middle;
    warlock->reloadElapsed = 0.99f;
    tick(warlock, 1);
    EXPECT_EQ(takeShots(), std::vector<Enemy*>{middle});
    solver->selectedEnemy = nullptr;
}

TEST_F(TowerTest, OrbsBlinkAsTheSpellLeavesAndTheWarlockBallIdlesAgain) {
    auto* magician = dynamic_cast<OrbMagicTower*>(build(tower_kind_magician));
    auto* warlock = dynamic_cast<Warlock*>(build(tower_kind_warlock));
    ASSERT_NE(magician, nullptr);
    ASSERT_NE(warlock, nullptr);
    EXPECT_TRUE(magician->orb->isVisible());
    EXPECT_TRUE(warlock->orb->isVisible());
    magician->runAni(0);
    warlock->runAni(0);
    // Magician: six frames of 0.5 / 6 s, the blink from the fourth; warlock: eight of 0.0625 s,
    // the blink from the sixth.
    run(0.3f);
    // The magician's fourth frame runs from 0.25 to 0.333 s, while the warlock's sixth starts at
    // 0.3125 s, so at 0.3 s just one of them blinks and at 0.33 s the other has joined.
    EXPECT_TRUE(shows(magician->orb, "tower/tower_warlock_blink01.webp"));
    EXPECT_FALSE(shows(warlock->orb, "tower/tower_warlock_blink01.webp"));
    run(0.03f);
    EXPECT_TRUE(shows(warlock->orb, "tower/tower_warlock_blink01.webp"));
    run(0.27f);
    EXPECT_TRUE(magician->orb->isVisible());
    EXPECT_TRUE(shows(magician->orb, "tower/magic_bullet.webp"));
    EXPECT_TRUE(warlock->orb->isVisible());
    // Exactly one action: the idle loop is back and the finished shot sequence has left nothing
    // running beside it.
    EXPECT_EQ(warlock->orb->getNumberOfRunningActions(), 1u);
    run(0.3f);
    EXPECT_TRUE(shows(warlock->orb, "tower/tower_warlock_ball02.webp"));
}

TEST_F(TowerTest, TheColdShardSparksJustBeforeTheShot) {
    record(tower_kind_cold)->bullet.b_reloadtime = 0.8f;
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed);
        solver->speedIndex = speed;
        // Engine time is not scaled by the game speed, so each wait is divided by k and the same
        // moments of the sequence are checked at both speeds.
        const float k = speed ? 1.5f : 1.0f;
        auto* cold = dynamic_cast<SlowTowerKind*>(build(tower_kind_cold));
        ASSERT_NE(cold, nullptr);
        EXPECT_EQ(cold->figure->getLocalZOrder(), 0);
        enemyAt(20);
        cold->reloadElapsed = 0.799f;
        tick(cold, 1);
        // The second pass adds another enemy on the same spot; the record's shot count of 1 still
        // allows a single projectile.
        ASSERT_EQ(solver->bulletList.size(), 1u);
        EXPECT_FLOAT_EQ(solver->bulletList.front()->launchDelay, 0.5f / k);
        // f = 0.5 / 8 = 0.0625 s: shown after five frame times, sparks for two.
        run(0.30f / k);
        EXPECT_FALSE(cold->shard->isVisible());
        run(0.03f / k);
        EXPECT_TRUE(cold->shard->isVisible());
        // Now at 0.42 s, just before the shard would hide by itself at 7 * 0.0625 = 0.4375 s, so
        // the restart below catches it while it is showing.
        run(0.09f / k);
        EXPECT_TRUE(cold->shard->isVisible());
        // A new shot restarts the sequence and hides the shard at once.
        cold->runAni(0);
        EXPECT_FALSE(cold->shard->isVisible());
        run(0.33f / k);
        EXPECT_TRUE(cold->shard->isVisible());
        // 0.46 s after the restart, past the 0.4375 s at which the sparks end.
        run(0.13f / k);
        EXPECT_FALSE(cold->shard->isVisible());
        takeShots();
        solver->removeAllTower();
    }
    // The blizzard's figure has a higher z order than the cold tower's 0, so it is drawn over
    // siblings with a lower one.
    EXPECT_EQ(dynamic_cast<SlowTowerKind*>(build(tower_kind_blizzard))->figure->getLocalZOrder(), 30);
}

}  // namespace
