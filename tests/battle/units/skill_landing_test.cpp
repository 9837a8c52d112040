// Player skills from the cast to the landing: where each picture starts and how fast it falls,
// when it lands, what the landing does, and the fall times that are not positive.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/units/skill.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/units/skill_fixture.h"

namespace {

using skill_test::kFire;
using skill_test::kMeteo;
using skill_test::kSticky;
using skill_test::ProbeEnemy;
using skill_test::SkillTest;

const char* const kLandingSounds[] = {"hit_skill_fire.wav", "hit_skill_meteo.wav", "hit_skill_sticky.wav"};

TEST_F(SkillTest, EachSkillFallsFromItsHeightAndLandsOnTime) {
    struct Case {
        int kind;
        float readyTime;
        float stagger;
        int speedIndex;
        float startHeight;  // above the cast point
        int fallSpeed;
        float landsAfter;  // seconds of battle time
    };
    // The fire rises 74 px and falls until its collide centre (24 px under the ball) is within
    // 10 px of the point: 188 px; the meteor falls 720 - 55 - 10 = 655 px. The landing is seen
    // at the next battle timer, up to 0.05 s of battle time later at the speed 1.5.
    const Case cases[] = {
        {kFire, 0.5f, 0.0f, 0, 74, 248, 188.0f / 248},  {kFire, 0.5f, 0.0f, 1, 74, 248, 188.0f / 248},
        {kFire, 0.5f, 0.5f, 0, 198, 248, 312.0f / 248}, {kMeteo, 1.0f, 0.0f, 0, 720, 665, 655.0f / 665},
        {kMeteo, 1.0f, 0.0f, 1, 720, 665, 655.0f / 665}, {kSticky, 0.5f, 0.0f, 0, 720, 1440, 0.5f},
        {kSticky, 0.5f, 0.5f, 1, 720, 720, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " stagger " << c.stagger << " speed "
                                          << c.speedIndex);
        solver->speedIndex = c.speedIndex;
        realTime = battleTime = 0;
        setRecord(c.kind, c.readyTime, 0.0f, 1.0f);
        ProbeEnemy* enemy = probeAt();
        audio::AudioEngine::getInstance()->clearCallLog();

        Skill* skill = cast(c.kind, engine::Vec2(300, 200), c.stagger);

        EXPECT_EQ(skill->fallSpeed, c.fallSpeed);
        ASSERT_NE(skill->sprite, nullptr);
        EXPECT_TRUE(skill->sprite->isVisible());
        EXPECT_EQ(skill->sprite->getParent(), c.kind == kSticky ? scene->groundLayer : scene->bulletLayer);
        EXPECT_FLOAT_EQ(skill->sprite->getPosition().y, 200 + c.startHeight);
        if (c.kind == kSticky) {
            EXPECT_EQ(skill->rangeMarker, nullptr);
        } else {
            // The range ellipse: the marker (128 x 84) scaled to the range, 0.65 as high.
            ASSERT_NE(skill->rangeMarker, nullptr);
            EXPECT_EQ(skill->rangeMarker->getParent(), scene->groundLayer);
            EXPECT_EQ(skill->rangeMarker->getPosition(), engine::Vec2(300, 200));
            EXPECT_FLOAT_EQ(skill->rangeMarker->getScaleX(), 100.0f / 128);
            EXPECT_FLOAT_EQ(skill->rangeMarker->getScaleY(), 100.0f / 84 * 0.65f);
        }
        engine::Sprite* marker = skill->rangeMarker;
        if (marker) marker->retain();

        const float landedAfter = runUntil([&] { return skill->landed; });
        EXPECT_NEAR(landedAfter, c.landsAfter, 0.07f);
        EXPECT_EQ(skill->rangeMarker, nullptr);
        if (marker) {
            EXPECT_EQ(marker->getParent(), nullptr);
            marker->release();
        }
        EXPECT_EQ(soundsPlayed(kLandingSounds[c.kind]), 1u);
        // Fire and meteor strike once on landing; the sticky drop only lays its puddle.
        EXPECT_EQ(enemy->count(true), c.kind == kSticky ? 0 : 1);
        EXPECT_EQ(enemy->count(false), c.kind == kSticky ? 0 : 1);

        EXPECT_GE(runUntil([&] { return ended(skill); }), 0.0f);
        solver->removeAllEnemy();
        releaseHeld();
    }
}

TEST_F(SkillTest, TheSecondBallOfADoubleFireStartsHalfItsFallSpeedHigher) {
    setRecord(kFire, 0.5f, 0.0f, 1.0f);
    solver->skillLevel[kFire] = 15;
    solver->skillCoolTimer[kFire] = solver->getSkillFullCoolTime(kFire);
    solver->stageData->setMana(solver->getSkillRequiredMana(kFire));
    ASSERT_TRUE(solver->runSkill(kFire, engine::Vec2(300, 200)));
    ASSERT_EQ(solver->skillList.size(), 2u);
    Skill* first = solver->skillList.front();
    Skill* second = solver->skillList.back();
    EXPECT_FLOAT_EQ(second->curPos.y - first->curPos.y, 0.5f * 248);
    first->retain();
    second->retain();
    held = {first, second};
    const float firstLanding = runUntil([&] { return first->landed; });
    const float secondLanding = runUntil([&] { return second->landed; });
    EXPECT_NEAR(firstLanding, 0.76f, 0.07f);
    EXPECT_NEAR(secondLanding, 0.5f, 0.07f);
}

// A fall time of 0 once divided by zero (an infinite speed converted to an integer) and a
// negative one sent the meteor up for ever with its range marker.
TEST_F(SkillTest, AFallTimeOfZeroOrBelowLandsTheSkillInItsFirstStep) {
    for (int kind : {kFire, kMeteo, kSticky}) {
        for (float readyTime : {0.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " fall time " << readyTime);
            setRecord(kind, readyTime, 0.0f, 1.0f);
            ProbeEnemy* enemy = probeAt();

            Skill* skill = cast(kind);

            EXPECT_EQ(skill->fallSpeed, 0);
            const float landedAfter = runUntil([&] { return skill->landed; }, 2.0f);
            EXPECT_GE(landedAfter, 0.0f);
            EXPECT_LE(landedAfter, 0.05f);
            EXPECT_EQ(skill->rangeMarker, nullptr);
            EXPECT_EQ(enemy->count(true), kind == kSticky ? 0 : 1);
            EXPECT_GE(runUntil([&] { return ended(skill); }, 5.0f), 0.0f);
            solver->removeAllEnemy();
            releaseHeld();
        }
    }
}

TEST_F(SkillTest, WithoutItsPicturesASkillStillLandsAndEnds) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    for (int kind : {kFire, kMeteo, kSticky}) {
        SCOPED_TRACE(kind);
        setRecord(kind, 0.5f, 1.0f, 0.5f);
        solver->skillLevel[kind] = 10;
        Skill* skill = cast(kind);
        EXPECT_GE(runUntil([&] { return skill->landed; }, 3.0f), 0.0f);
        EXPECT_GE(runUntil([&] { return ended(skill); }, 5.0f), 0.0f);
        releaseHeld();
    }
}

}  // namespace
