// Player skills after the landing: the lasting phase and its effect ticks, the meteor's burning
// ground, the end animations at either game speed, and a skill removed before its end.

#include <gtest/gtest.h>

#include "battle/units/skill.h"
#include "platform/engine/sprite.h"
#include "tests/battle/units/skill_fixture.h"

namespace {

using skill_test::kFire;
using skill_test::kMeteo;
using skill_test::kSticky;
using skill_test::ProbeEnemy;
using skill_test::SkillTest;

TEST_F(SkillTest, ALastingSkillTicksSideEffectsOnlyUntilItsTimeIsOver) {
    struct Case {
        const char* what;
        int kind;
        int level;
        float maintainTime;
        int damages;      // direct damage, all of it at the landing
        int sideEffects;  // at the landing and at each tick of 0.5 s
    };
    const Case cases[] = {
        {"fire lasting", kFire, 0, 1.9f, 1, 1 + 3},
        {"fire without a lasting time", kFire, 0, 0.0f, 1, 1},
        {"meteor under level 10", kMeteo, 9, 1.9f, 1, 1},
        {"meteor at level 10 without a lasting time", kMeteo, 10, 0.0f, 1, 1},
        {"meteor burning", kMeteo, 10, 1.9f, 1, 1 + 3},
        {"sticky puddle", kSticky, 0, 1.9f, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRecord(c.kind, 0.5f, c.maintainTime, 0.5f);
        solver->skillLevel[c.kind] = c.level;
        ProbeEnemy* enemy = probeAt();
        Skill* skill = cast(c.kind);
        ASSERT_GE(runUntil([&] { return skill->landed; }), 0.0f);
        const float landedAt = battleTime;

        ASSERT_GE(runUntil([&] { return !skill->alive; }), 0.0f);
        if (c.sideEffects > 1) {
            EXPECT_NEAR(battleTime - landedAt, c.maintainTime, 0.07f);
        }
        ASSERT_GE(runUntil([&] { return ended(skill); }), 0.0f);
        run(1.0f);  // nothing more once the end animation has begun

        EXPECT_EQ(enemy->count(true), c.damages);
        EXPECT_EQ(enemy->count(false), c.sideEffects);
        for (const ProbeEnemy::Hit& hit : enemy->hits) {
            if (hit.damage) {
                EXPECT_NEAR(hit.at, landedAt, 0.05f);
            }
        }
        solver->removeAllEnemy();
        releaseHeld();
    }
}

TEST_F(SkillTest, TheBurningMeteorLiesOnTheGroundLayerAndItsFireReplacesTheExplosion) {
    setRecord(kMeteo, 0.5f, 3.0f, 1.0f);
    solver->skillLevel[kMeteo] = 10;
    Skill* skill = cast(kMeteo);
    ASSERT_GE(runUntil([&] { return skill->landed; }), 0.0f);
    EXPECT_EQ(skill->sprite->getParent(), scene->bulletLayer);
    EXPECT_FALSE(skill->childSprite->isVisible());

    // Two halves of three frames of 0.1 s each.
    run(0.7f);
    EXPECT_EQ(skill->sprite->getParent(), scene->groundLayer);
    EXPECT_EQ(skill->childSprite->getParent(), scene->groundLayer);
    EXPECT_FALSE(skill->sprite->isVisible());
    EXPECT_TRUE(skill->childSprite->isVisible());
    EXPECT_EQ(skill->childSprite->getPosition(), skill->sprite->getPosition());
    EXPECT_FLOAT_EQ(skill->childSprite->getScaleX(), 100.0f / 172);
    EXPECT_FLOAT_EQ(skill->childSprite->getScaleY(), 100.0f / 110 * 0.65f);
    EXPECT_TRUE(skill->alive);
}

TEST_F(SkillTest, EndAnimationsLastTheSameBattleTimeAtEitherSpeed) {
    struct Case {
        const char* what;
        int kind;
        float maintainTime;
        float endsAfterLanding;  // lasting time and end animation
    };
    const Case cases[] = {
        {"fire burst, 7 frames of 0.1 s", kFire, 0.0f, 0.7f},
        {"meteor explosion, 3 frames of 0.1 s", kMeteo, 0.0f, 0.3f},
        {"sticky drying, 9 frames of 0.25 s", kSticky, 1.0f, 1.0f + 2.25f},
    };
    for (const Case& c : cases) {
        for (int speed : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", speed " << speed);
            solver->speedIndex = speed;
            realTime = battleTime = 0;
            setRecord(c.kind, 0.5f, c.maintainTime, 0.5f);
            Skill* skill = cast(c.kind);
            ASSERT_GE(runUntil([&] { return skill->landed; }), 0.0f);
            // The end queues the skill and the sweep of the next step ends it; each is seen at a
            // battle timer, and frame times not divided by the speed would be half as long again.
            EXPECT_NEAR(runUntil([&] { return ended(skill); }), c.endsAfterLanding, 0.12f);
            releaseHeld();
        }
    }
}

TEST_F(SkillTest, TheFireBallSpinsOverItsFallTimeOfRealTimeAtEitherSpeed) {
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed);
        solver->speedIndex = speed;
        realTime = battleTime = 0;
        setRecord(kFire, 0.5f, 0.0f, 1.0f);
        Skill* skill = cast(kFire);
        for (int i = 0; i < 15; ++i) frame();  // 0.25 s of real time
        EXPECT_NEAR(skill->sprite->getRotation(), 135.0f, 1.0f);
        solver->removeAllSkill();
        releaseHeld();
    }
}

TEST_F(SkillTest, AStickyPuddleLoopsUntilItsLastingTimeIsOver) {
    setRecord(kSticky, 0.5f, 5.0f, 1.0f);
    Skill* skill = cast(kSticky);
    ASSERT_GE(runUntil([&] { return skill->landed; }), 0.0f);
    EXPECT_FALSE(skill->sprite->isVisible());
    EXPECT_TRUE(skill->childSprite->isVisible());
    EXPECT_EQ(skill->childSprite->getParent(), scene->groundLayer);
    EXPECT_EQ(skill->childSprite->getPosition(), engine::Vec2(300, 200));
    // Eleven frames of 0.5 s would end after 5.5 s; the puddle is still there after 4.5 s.
    run(4.5f);
    EXPECT_TRUE(skill->alive);
    EXPECT_TRUE(skill->childSprite->isVisible());
    EXPECT_GT(skill->childSprite->getNumberOfRunningActions(), 0u);
}

TEST_F(SkillTest, ARetryMidFallTakesEveryPictureAndTheRangeMarkerAway) {
    setRecord(kFire, 0.5f, 0.0f, 1.0f);
    setRecord(kMeteo, 1.0f, 0.0f, 1.0f);
    Skill* fire = cast(kFire);
    Skill* meteor = cast(kMeteo);
    engine::Sprite* markers[] = {fire->rangeMarker, meteor->rangeMarker};
    for (engine::Sprite* marker : markers) ASSERT_NE(marker, nullptr);
    run(0.2f);

    solver->removeAllSkill();

    EXPECT_TRUE(solver->skillList.empty());
    EXPECT_EQ(scene->groundLayer->getChildrenCount(), 0u);
    EXPECT_EQ(scene->bulletLayer->getChildrenCount(), 0u);
    for (Skill* skill : {fire, meteor}) {
        EXPECT_FALSE(skill->alive);
        EXPECT_EQ(skill->rangeMarker, nullptr);
    }
}

// The explosion's callbacks hold the meteor; a retry during the explosion must drop them, or
// they would move the pictures of a meteor the sweep has already ended.
TEST_F(SkillTest, ARetryDuringTheExplosionDropsItsPendingCallbacks) {
    setRecord(kMeteo, 0.5f, 3.0f, 1.0f);
    solver->skillLevel[kMeteo] = 10;
    Skill* skill = cast(kMeteo);
    ASSERT_GE(runUntil([&] { return skill->landed; }), 0.0f);
    frame();

    solver->removeAllSkill();
    run(1.0f);

    EXPECT_EQ(skill->sprite->getParent(), nullptr);
    EXPECT_EQ(skill->childSprite->getParent(), nullptr);
    EXPECT_EQ(scene->groundLayer->getChildrenCount(), 0u);
    EXPECT_EQ(skill->getReferenceCount(), 1u) << "only the test's own reference is left";
}

}  // namespace
