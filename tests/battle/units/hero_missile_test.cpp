// The missile hero's shot: its launch curve, its hunt and its end.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/units/force_missile_bullet.h"
#include "kit/game_random.h"
#include "platform/engine/particle_system.h"
#include "tests/battle/units/hero_fixture.h"

namespace {

using hero_test::HeroTest;
using tower_test::ProbeEnemy;

// Fires a missile from a kind 7 hero and follows it through its flight: the first step picks a
// curve, the missile rides it for 1.5 s, then it is armed and hunts until it ends. launch builds
// the hero, forces the draw and takes that first step; afterwards step moves the missile alone,
// while the rest of the battle stands still. Step counts in the tests therefore come on top of the
// one already taken in launch. target holds only the latest enemy, so tests that launch repeatedly
// clear it away after each flight.
class HeroMissileTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        record(tower_kind_hero_7)->bullet.b_gravity = 0.1f;
        record(tower_kind_hero_7)->bullet.b_targettime = 2.0f;
    }

    // A missile fired at an enemy (dx, dy) from the tower with the given draw for its curve,
    // launched by its first step.
    ForceMissileBullet* launch(float dx, float dy, uint32_t draw) {
        target = enemyAt(dx, dy);
        triggerNow(buildAt(tower_kind_hero_7, 4, 4));
        // The newest projectile is the last in the list. The result is null if nothing was fired
        // or if it is of another class, so callers assert before using it.
        auto* missile = solver->bulletList.empty() ? nullptr : dynamic_cast<ForceMissileBullet*>(solver->bulletList.back());
        if (!missile) return nullptr;
        // Without a delay the single step below is enough to launch.
        missile->launchDelay = 0.0f;
        // Forced after the trigger and right before the step that picks the curve, so nothing
        // drawn during the trigger can use it up.
        vlutils::setNextForTesting(draw);
        missile->onTimer(StageSolver::kFixedStep);
        return missile;
    }

    static void step(Bullet* bullet, int steps) {
        for (int i = 0; i < steps; ++i) bullet->onTimer(StageSolver::kFixedStep);
    }

    ProbeEnemy* target = nullptr;
};

TEST_F(HeroMissileTest, TheCurveIsDrawnOnTheTargetsSide) {
    struct Case {
        int draw;
        bool left;
        int row;
    };
    // The expected rows fit the draw modulo 3, plus 3 on the left: 4 gives row 1 on the right, 5
    // gives 2 + 3 = row 5 on the left. A draw of -1 ends on row 0, not below it.
    const Case rows[] = {{0, false, 0}, {4, false, 1}, {5, true, 5}, {3, true, 3}, {-1, false, 0}};
    for (const Case& c : rows) EXPECT_EQ(ForceMissileBullet::launchRow(c.draw, c.left), c.row) << c.draw;

    struct Flight {
        float dx, dy;
        uint32_t draw;
        float endX, endY;  // the curve's end from the launch point: the row's last control point
    };
    const Flight flights[] = {
        {-40, 0, 1, 23, 164},  // left: row 4
        {40, 0, 2, 93, 85},    // right: row 2
        {0, 30, 0, 72, 134},   // straight above counts as the right: row 0
    };
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.dx);
        ForceMissileBullet* missile = launch(f.dx, f.dy, f.draw);
        ASSERT_NE(missile, nullptr);
        ASSERT_TRUE(missile->fired);
        // Points 3 and 4 are looked up below, so a short path has to stop the test here.
        ASSERT_GT(missile->path.size(), 10u);
        const engine::Vec3 last = missile->path.rbegin()->second;
        EXPECT_NEAR(last.x, missile->startPos.x + f.endX, 1.0f);
        EXPECT_NEAR(last.y, missile->startPos.y + f.endY, 1.0f);
        // About 10 px between points.
        const engine::Vec3 a = missile->path.at(3), b = missile->path.at(4);
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 10.0f, 2.0f);
        EXPECT_TRUE(missile->sprite->isVisible());
        EXPECT_TRUE(missile->smoke->isVisible());
        // The shots go first, while the enemy they point to still exists; then the enemy leaves
        // the solver's list before it is deleted.
        takeShots();
        solver->enemyList.remove(target);
        delete target;
    }
}

TEST_F(HeroMissileTest, TheWholeCurveTakesOneAndAHalfSeconds) {
    std::set<size_t> lengths;
    for (uint32_t draw : {1u, 2u}) {
        SCOPED_TRACE(draw);
        ForceMissileBullet* missile = launch(40, 0, draw);
        ASSERT_NE(missile, nullptr);
        // What remains of the flight time after the curve is the time for the hunt, so it must be
        // above zero.
        const float planned = missile->flightTime - ForceMissileBullet::kLaunchTime;
        EXPECT_GT(planned, 0.0f);
        const size_t n = missile->path.size();
        lengths.insert(n);
        // With steps of 1/60 s, launch's step and these 44 make 0.75 s. After the next 44 the
        // missile is at 1.483 s and still on its curve; three more bring it to 1.533 s.
        step(missile, 44);
        // Halfway through the time, halfway along the path.
        const engine::Vec3 half = missile->path.at(static_cast<int>(missile->elapsed * n / 1.5f));
        EXPECT_FLOAT_EQ(missile->curPos.x, half.x);
        EXPECT_FLOAT_EQ(missile->curPos.y, half.y);
        // Both sides come to n / 2 apart from the first key, so this holds only if the path's keys
        // start within 1 of zero, as the lookup by elapsed time needs.
        EXPECT_NEAR(static_cast<float>(missile->path.begin()->first + static_cast<int>(n / 2)),
                    static_cast<float>(static_cast<int>(0.75f * n / 1.5f)), 1.0f);
        step(missile, 44);
        EXPECT_FALSE(missile->armed);
        step(missile, 3);
        EXPECT_TRUE(missile->armed) << "the hunt starts after 1.5 s";
        EXPECT_TRUE(missile->alive);
        takeShots();
        solver->enemyList.remove(target);
        delete target;
    }
    // Different lengths covered in the same time show that the pace along the path adapts to its
    // number of points.
    EXPECT_EQ(lengths.size(), 2u) << "two curves of different lengths";
}

TEST_F(HeroMissileTest, TheHuntGrowsFivePercentEveryTenthOfASecond) {
    ForceMissileBullet* missile = launch(90, 0, 0);
    ASSERT_NE(missile, nullptr);
    step(missile, 91);
    ASSERT_TRUE(missile->armed);
    const int start = missile->speed;
    // Speed is a whole number and each growth is cut down: 19 * 1.05 = 19.95 stays 19 for good,
    // while 21 * 1.05 = 22.05 becomes 22.
    ASSERT_GT(start, 20) << "fast enough to grow by whole pixels";
    // Five steps are 0.083 s, too short for a growth; two more make 0.117 s, enough for exactly
    // one.
    step(missile, 5);
    EXPECT_EQ(missile->speed, start);
    step(missile, 2);
    EXPECT_EQ(missile->speed, static_cast<int>(start * 1.05f));
    int growths = 1;
    // Together with the seven steps before, this makes 60 steps or 1 s. The growth already seen is
    // counted in, and rounding of the clock decides between 9 and 10.
    for (int i = 0; i < 53; ++i) {
        const int before = missile->speed;
        missile->onTimer(StageSolver::kFixedStep);
        if (missile->speed != before) {
            ++growths;
            EXPECT_EQ(missile->speed, static_cast<int>(before * 1.05f));
        }
    }
    EXPECT_TRUE(missile->alive);
    EXPECT_GE(growths, 9);
    EXPECT_LE(growths, 10);
}

TEST_F(HeroMissileTest, AMissileWhoseTargetIsGoneFliesToWhereItLastSawIt) {
    record(tower_kind_hero_7)->bullet.b_enemyfollow = 1;
    ForceMissileBullet* missile = launch(95, 0, 2);
    ASSERT_NE(missile, nullptr);
    step(missile, 95);
    ASSERT_TRUE(missile->armed);
    const engine::Vec2 seen(kCentre + 100, kCentre + 20);
    target->sprite->setPosition(seen);
    step(missile, 1);
    EXPECT_FLOAT_EQ(missile->aimPoint.x, seen.x);
    EXPECT_FLOAT_EQ(missile->aimPoint.y, seen.y);
    EXPECT_FLOAT_EQ(missile->smoke->getPosition().x, missile->curPos.x);
    EXPECT_FLOAT_EQ(missile->smoke->getPosition().y, missile->curPos.y);
    // The enemy is queued for removal: the shot forgets it and flies on.
    missile->target = nullptr;
    // The sprite moves about 180 px away from the point last seen, so a missile still reading the
    // enemy would miss the landing check.
    target->sprite->setPosition(engine::Vec2(kCentre - 80, kCentre));
    int steps = 0;
    // The limit of 600 steps turns a missile that never ends into a failed assertion instead of an
    // endless loop.
    while (missile->alive && steps < 600) {
        missile->onTimer(StageSolver::kFixedStep);
        ++steps;
    }
    ASSERT_FALSE(missile->alive);
    // It ended on the ground there, before its give-up time.
    EXPECT_LE(std::hypot(missile->curPos.x - seen.x, missile->curPos.y - seen.y),
              missile->getCollideCheckWidth() / 2 + 5);
    EXPECT_LE(missile->elapsed, missile->flightTime);
    EXPECT_EQ(missile->endAnim, 1);
    // The sweep may drop the battle's reference to the ended missile, so the test keeps its own
    // until the last check.
    missile->retain();
    solver->checkBullet();
    EXPECT_FALSE(missile->smoke->isVisible());
    EXPECT_FALSE(missile->sprite->isVisible()) << "the explosion plays in its place";
    missile->release();
}

}  // namespace
